#pragma once
// What every Excel import shares, without widgets: the field-to-column map filled from the
// titles of row 1, the data rows as a row importer sees them, and the runner that hands them
// over one by one with progress, cancel between rows and a log of every row.
//
// Use: read the workbook (excel::Workbook), wrap its cells in a Cells function, give a
// ColumnMap the titles from readTitles() (it maps matching field titles itself), let the
// operator change it, then runImport() with a RowImport that writes one row in a transaction
// of its own. The windows in ImportForms.h put this on screen.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>

namespace imports {

// True when a cell holds an error value of its sheet as the workbook reader gives it: Excel's
// ("#DIV/0!", "#N/A", "#VALUE!", ...; "#NUM!" also for a number that is not finite) and
// LibreOffice's ("Err:502").
bool isErrorValue(const QString& cell);

// Why a number field's cell refuses its row: an error value ("<field>是错误值：#DIV/0!"), a text
// that is no number ("<field>不是数字：12abc") or a number beyond what an entry may hold
// ("<field>超出范围：<text>"). Empty for a number and for an empty cell.
QString numberCellRefusal(const QString& cell, const QString& field);

// The first character of text that no name, code or phone number may hold: a control character
// (U+0000 to U+001F: a NUL a writer left in a text, a tab, a line break) or U+FFFD (what stands
// for bytes that could not be read as text); -1 when it holds none.
qsizetype badCharacterAt(const QString& text);
// The text with each such character shown by its code ("刹车[U+0000]片"), for a log line.
QString shownText(const QString& text);

// Rows after this one are never read; the import says how many data rows it left.
inline constexpr int kLastRow = 65535;
// How far right the titles of row 1 are read.
inline constexpr int kTitleColumns = 50;

// A cell of the first worksheet, rows and columns counted from 1; "" when empty.
using Cells = std::function<QString(int row, int col)>;

// The titles of row 1 from column 1 rightwards, at most maxColumns, ending before the first
// empty cell; title k is column k.
QStringList readTitles(const Cells& cells, int maxColumns = kTitleColumns);

// For each field of an import the Excel column that feeds it (0: not mapped).
class ColumnMap {
public:
    explicit ColumnMap(const QStringList& fields = {});

    const QStringList& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // The workbook's titles; title k (from 1) is column k.
    const QStringList& titles() const { return m_titles; }

    // Takes the titles of a newly read workbook: each field whose title equals one of them
    // exactly is mapped to that column (the leftmost), every other field is unmapped.
    void setTitles(const QStringList& titles);
    // Maps field to column (0 or a column without a title unmaps it).
    void map(int field, int column);
    int column(int field) const;
    bool isMapped(int field) const { return column(field) > 0; }
    // The title of the mapped column, "" when not mapped.
    QString mappedTitle(int field) const;

private:
    QStringList m_fields;
    QStringList m_titles;
    QList<int> m_columns;
};

// One data row as a row importer sees it.
class Row {
public:
    Row(const Cells& cells, const ColumnMap& map, int number) : m_cells(cells), m_map(map), m_number(number) {}
    int number() const { return m_number; } // the sheet row
    bool isMapped(int field) const { return m_map.isMapped(field); }
    // The cell of the field's column as read (not trimmed); "" when the field is not mapped.
    QString text(int field) const;
    // The field's title ("配件名称").
    QString fieldName(int field) const { return m_map.fields().value(field); }

private:
    const Cells& m_cells;
    const ColumnMap& m_map;
    int m_number;
};

// What a row importer reports: the name the log gives the row, and why it failed (empty when
// it was imported).
struct RowResult {
    QString name;
    QString failure;
};
// Imports one row in a transaction of its own. An exception counts as a failure of that row
// (its text the reason) and the import goes on.
using RowImport = std::function<RowResult(const Row&)>;

struct LogEntry {
    int row = 0;
    QString name;
    bool ok = false;
    QString reason;
};

struct Summary {
    int total = 0; // data rows found
    int unread = 0; // data rows after kLastRow, not read
    int imported = 0;
    int failed = 0;
    bool cancelled = false;
    QList<LogEntry> log;
};

// "超出65535行的N行未读入" when data rows went on past kLastRow, else empty.
QString unreadText(const Summary& s);
// "导入成功N个，导入失败M个", the totals the import windows and log lines end with; followed by
// "，" and unreadText() when rows were left.
QString totalsText(const Summary& s);

// Called before each row and after the last: rows done of rows. Returning false stops the
// import before the next row; rows already imported stay.
using Progress = std::function<bool(int done, int total)>;

// The data rows: from row 2 to the row before the first whose key cell, trimmed, is empty,
// and not beyond kLastRow. 0 when the key field is not mapped.
int dataRows(const Cells& cells, const ColumnMap& map, int keyField);
// The last row of a worksheet.
inline constexpr int kSheetRows = 1048576;
// The data rows that go on after kLastRow (to the first empty key cell, at most to kSheetRows).
int rowsPastLimit(const Cells& cells, const ColumnMap& map, int keyField);

// Why a row cannot be imported whatever its importer makes of it: a mapped cell that is a
// formula without a result (excel::kNoResult), named by its row and column title. Empty
// otherwise.
QString noResultRefusal(const Row& row, const ColumnMap& map);

// Why a row whose name, code or phone number holds a character badCharacterAt() finds cannot be
// imported: "第5行的配件名称含有控制字符（U+0000），不能导入" for the first of fields (their cells
// as read) that holds one. Empty when none does.
QString badTextRefusal(const Row& row, std::initializer_list<int> fields);

// Hands each data row to import; a row that noResultRefusal() refuses fails without it (the
// log names it by its key cell). The log shows a name through shownText().
Summary runImport(const Cells& cells, const ColumnMap& map, int keyField, const RowImport& import,
                  const Progress& progress = {});
// After an import that brought rows in, also a cancelled one: the set's statistics are kept fresh.
void keepStatisticsAfter(const QSqlDatabase& db, const Summary& s);

} // namespace imports
