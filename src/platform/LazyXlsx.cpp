/*
 * Forwards workbook-writing calls to libxlsxwriter through one shared table of function pointers.
 * Each wrapper gets the table from api(), and whichever is called first opens the library and
 * fills it. A caller starts with workbook_new and goes on only with a non-null result, because the
 * calls that take a workbook, sheet or format use their pointers untested.
 */
#include "platform/LazyXlsx.h"

#include "platform/LazyLibrary.h"

namespace lazyxlsx {

namespace {

// strerror below repeats this name in its text, so the two change together.
constexpr const char* kLibrary = "libxlsxwriter.so.4";

// Either every pointer is set or none is: openOnce copies its working table here only after the
// last symbol was found. The signatures must match the library's, since the compiler cannot check
// what dlsym returns.
struct Api {
    bool loaded = false;
    lxw_workbook* (*workbook_new)(const char*) = nullptr;
    lxw_worksheet* (*workbook_add_worksheet)(lxw_workbook*, const char*) = nullptr;
    lxw_format* (*workbook_add_format)(lxw_workbook*) = nullptr;
    lxw_error (*workbook_close)(lxw_workbook*) = nullptr;
    void (*format_set_bold)(lxw_format*) = nullptr;
    void (*format_set_align)(lxw_format*, uint8_t) = nullptr;
    void (*format_set_num_format)(lxw_format*, const char*) = nullptr;
    lxw_error (*worksheet_set_column)(lxw_worksheet*, lxw_col_t, lxw_col_t, double, lxw_format*) = nullptr;
    lxw_error (*worksheet_write_string)(lxw_worksheet*, lxw_row_t, lxw_col_t, const char*, lxw_format*) = nullptr;
    lxw_error (*worksheet_write_number)(lxw_worksheet*, lxw_row_t, lxw_col_t, double, lxw_format*) = nullptr;
    lxw_error (*worksheet_merge_range)(lxw_worksheet*, lxw_row_t, lxw_col_t, lxw_row_t, lxw_col_t, const char*,
                                       lxw_format*) = nullptr;
    char* (*strerror)(lxw_error) = nullptr;
};

const Api& api()
{
    // A failed open is not tried again in this process: the once flag is set by then.
    return lazylib::openOnce<Api>(kLibrary, [](void* lib, Api& r) {
        using lazylib::resolve;
        // The chain stops at the first missing symbol. A function added to Api needs its line
        // here, or its pointer stays null while loaded is true.
        return resolve(lib, r.workbook_new, "workbook_new")
               && resolve(lib, r.workbook_add_worksheet, "workbook_add_worksheet")
               && resolve(lib, r.workbook_add_format, "workbook_add_format")
               && resolve(lib, r.workbook_close, "workbook_close") && resolve(lib, r.format_set_bold, "format_set_bold")
               && resolve(lib, r.format_set_align, "format_set_align")
               && resolve(lib, r.format_set_num_format, "format_set_num_format")
               && resolve(lib, r.worksheet_set_column, "worksheet_set_column")
               && resolve(lib, r.worksheet_write_string, "worksheet_write_string")
               && resolve(lib, r.worksheet_write_number, "worksheet_write_number")
               && resolve(lib, r.worksheet_merge_range, "worksheet_merge_range")
               && resolve(lib, r.strerror, "lxw_strerror");
    });
}

} // namespace

bool available() { return api().loaded; }

// A workbook, worksheet or format exists only when the library was opened, so the calls that
// take one forward without a test.
lxw_workbook* workbook_new(const char* filename) { return api().loaded ? api().workbook_new(filename) : nullptr; }
lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* sheetname)
{
    return api().workbook_add_worksheet(workbook, sheetname);
}
lxw_format* workbook_add_format(lxw_workbook* workbook) { return api().workbook_add_format(workbook); }
// The library writes the file here and frees the workbook with its sheets and formats, so none of
// those pointers may be used afterwards.
lxw_error workbook_close(lxw_workbook* workbook) { return api().workbook_close(workbook); }
void format_set_bold(lxw_format* format) { api().format_set_bold(format); }
void format_set_align(lxw_format* format, uint8_t alignment) { api().format_set_align(format, alignment); }
void format_set_num_format(lxw_format* format, const char* code) { api().format_set_num_format(format, code); }
lxw_error worksheet_set_column(lxw_worksheet* sheet, lxw_col_t first, lxw_col_t last, double width, lxw_format* format)
{
    return api().worksheet_set_column(sheet, first, last, width, format);
}
lxw_error worksheet_write_string(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* text, lxw_format* format)
{
    return api().worksheet_write_string(sheet, row, col, text, format);
}
lxw_error worksheet_write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format)
{
    return api().worksheet_write_number(sheet, row, col, number, format);
}
// Rows and columns count from 0 and both corners are included: 0, 0, 0, 3 merges A1 to D1.
lxw_error worksheet_merge_range(lxw_worksheet* sheet, lxw_row_t firstRow, lxw_col_t firstCol, lxw_row_t lastRow,
                                lxw_col_t lastCol, const char* text, lxw_format* format)
{
    return api().worksheet_merge_range(sheet, firstRow, firstCol, lastRow, lastCol, text, format);
}
// Tests loaded because it is asked for the reason after workbook_new returned null, when no
// pointer is set.
const char* strerror(lxw_error error)
{
    return api().loaded ? api().strerror(error) : "libxlsxwriter.so.4 could not be loaded";
}

} // namespace lazyxlsx
