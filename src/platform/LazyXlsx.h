#pragma once
// libxlsxwriter, opened on the first call rather than by the loader at start: the program starts
// without it. Each call forwards to the library's function of the same name; when the library
// cannot be opened, workbook_new returns null (as on a file it cannot create) and strerror says
// why.
#include <xlsxwriter.h>

namespace lazyxlsx {

// Whether the library is there (opens it on the first call).
bool available();

lxw_workbook* workbook_new(const char* filename);
lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname);
lxw_format* workbook_add_format(lxw_workbook* workbook);
lxw_error workbook_close(lxw_workbook* workbook);
void format_set_bold(lxw_format* format);
void format_set_align(lxw_format* format, uint8_t alignment);
void format_set_num_format(lxw_format* format, const char* code);
lxw_error worksheet_set_column(lxw_worksheet* sheet, lxw_col_t first, lxw_col_t last, double width, lxw_format* format);
lxw_error worksheet_write_string(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format);
lxw_error worksheet_write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format);
lxw_error worksheet_merge_range(lxw_worksheet* sheet, lxw_row_t firstRow, lxw_col_t firstCol, lxw_row_t lastRow,
                                lxw_col_t lastCol, const char* text, lxw_format* format);
const char* strerror(lxw_error error);

} // namespace lazyxlsx
