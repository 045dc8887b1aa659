/*
 * Runs an import over the cells of a sheet, independent of any window: a ColumnMap ties fields to
 * columns, dataRows counts the rows to import, and runImport passes them one by one to the
 * caller's importer and collects a Summary. Rows and columns count from 1, row 1 holds the titles,
 * and column 0 means that a field is unmapped. A failing row becomes a log entry with its reason
 * and does not stop the rows after it. The text checks near the top are for importers to call on
 * their own cells.
 */
#include "masterdata/ImportRunner.h"

#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/excel/CellMarks.h"

#include <QRegularExpression>
#include <exception>

namespace imports {

bool isErrorValue(const QString& cell)
{
    // Matches such texts as #N/A, #DIV/0! and #NAME?, and in the second pattern Err:502. A #
    // followed by a digit, as in #12, is ordinary text.
    static const QRegularExpression excelError(QStringLiteral("^#[A-Z][A-Z0-9_/]*[!?]?$"));
    static const QRegularExpression calcError(QStringLiteral("^Err:[0-9]+$"));
    const QString t = cell.trimmed();
    return excelError.match(t).hasMatch() || calcError.match(t).hasMatch();
}

QString numberCellRefusal(const QString& cell, const QString& field)
{
    const QString t = cell.trimmed();
    // Tested before the number is read, so that #N/A is reported as an error value and not as a
    // malformed number. A blank cell gives no refusal; whether a value is required is left to the
    // caller.
    if (isErrorValue(t))
        return field + QStringLiteral("是错误值：") + t;
    const money::NumberProblem problem = money::readNumber(t).problem;
    return problem == money::NumberProblem::Empty ? QString() : money::numberProblemText(problem, field, t);
}

namespace {

// Tabs and line breaks lie below 0x20 and count as bad; U+FFFD is the replacement character that
// decoders put in place of bytes they cannot read.
bool isBad(QChar c) { return c.unicode() < 0x20 || c.unicode() == 0xFFFD; }

QString codeOf(QChar c) { return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper(); }

} // namespace

qsizetype badCharacterAt(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isBad(text.at(i)))
            return i;
    return -1;
}

QString shownText(const QString& text)
{
    if (badCharacterAt(text) < 0)
        return text;
    QString shown;
    // An A, a tab and a B come out as A[U+0009]B.
    for (const QChar c : text)
        shown += isBad(c) ? u'[' + codeOf(c) + u']' : QString(c);
    return shown;
}

QString badTextRefusal(const Row& row, std::initializer_list<int> fields)
{
    for (const int f : fields) {
        const QString t = row.text(f);
        const qsizetype at = badCharacterAt(t);
        if (at < 0)
            continue;
        const QChar c = t.at(at);
        const QString what = c.unicode() == 0xFFFD ? QStringLiteral("无法识别的字符") : QStringLiteral("控制字符");
        return QStringLiteral("第%1行的%2含有%3（%4），不能导入").arg(row.number()).arg(row.fieldName(f), what, codeOf(c));
    }
    return {};
}

QStringList readTitles(const Cells& cells, int maxColumns)
{
    QStringList titles;
    for (int col = 1; col <= maxColumns; ++col) {
        // The first empty title ends the list: with titles in columns 1, 2 and 4, only 1 and 2 can
        // be mapped.
        const QString t = cells(1, col);
        if (t.isEmpty())
            break;
        titles << t;
    }
    return titles;
}

ColumnMap::ColumnMap(const QStringList& fields) : m_fields(fields), m_columns(fields.size(), 0) {}

void ColumnMap::setTitles(const QStringList& titles)
{
    m_titles = titles;
    // A title found at index 2 becomes column 3, and the -1 for a missing one becomes 0, unmapped.
    // The match is exact, blanks and case included, and of two equal titles the first is taken.
    for (int f = 0; f < fieldCount(); ++f)
        m_columns[f] = int(m_titles.indexOf(m_fields.at(f))) + 1;
}

void ColumnMap::map(int field, int column)
{
    if (field < 0 || field >= fieldCount())
        return;
    m_columns[field] = column >= 1 && column <= m_titles.size() ? column : 0;
}

int ColumnMap::column(int field) const { return field >= 0 && field < fieldCount() ? m_columns.at(field) : 0; }

QString ColumnMap::mappedTitle(int field) const
{
    const int c = column(field);
    return c > 0 ? m_titles.at(c - 1) : QString();
}

QString Row::text(int field) const
{
    const int c = m_map.column(field);
    return c > 0 ? m_cells(m_number, c) : QString();
}

int dataRows(const Cells& cells, const ColumnMap& map, int keyField)
{
    const int key = map.column(keyField);
    if (key == 0)
        return 0;
    // Keys in rows 2 to 4 and a blank one in row 5 give 5 - 2 = 3. Rows below the first blank key
    // are not imported, even if they are filled.
    int row = 2;
    while (row <= kLastRow && !cells(row, key).trimmed().isEmpty())
        ++row;
    return row - 2;
}

int rowsPastLimit(const Cells& cells, const ColumnMap& map, int keyField)
{
    const int key = map.column(keyField);
    // kLastRow - 1 is the count when rows 2 to kLastRow all have a key; a smaller one means that a
    // blank key ended the data before the limit.
    if (key == 0 || dataRows(cells, map, keyField) < kLastRow - 1)
        return 0;
    int row = kLastRow + 1;
    while (row <= kSheetRows && !cells(row, key).trimmed().isEmpty())
        ++row;
    // If the first blank key is in row kLastRow + 4, three rows were left unread.
    return row - kLastRow - 1;
}

QString noResultRefusal(const Row& row, const ColumnMap& map)
{
    // One such cell in a mapped column refuses the whole row, before the importer sees it.
    for (int f = 0; f < map.fieldCount(); ++f)
        if (row.isMapped(f) && excel::isNoResult(row.text(f)))
            return QStringLiteral("第%1行“%2”列是没有计算结果的公式，请在电子表格程序中重新计算并保存后再导入")
                .arg(row.number())
                .arg(map.mappedTitle(f));
    return {};
}

QString unreadText(const Summary& s)
{
    return s.unread > 0 ? QStringLiteral("超出%1行的%2行未读入").arg(kLastRow).arg(s.unread) : QString();
}

QString totalsText(const Summary& s)
{
    const QString totals = QStringLiteral("导入成功%1个，导入失败%2个").arg(s.imported).arg(s.failed);
    return s.unread > 0 ? totals + QStringLiteral("，") + unreadText(s) : totals;
}

Summary runImport(const Cells& cells, const ColumnMap& map, int keyField, const RowImport& import, const Progress& progress)
{
    Summary s;
    s.total = dataRows(cells, map, keyField);
    s.unread = rowsPastLimit(cells, map, keyField);
    for (int i = 0; i < s.total; ++i) {
        // Asked before each row with the number of rows done. On a cancel the summary holds the
        // rows logged so far, while total keeps the full count.
        if (progress && !progress(i, s.total)) {
            s.cancelled = true;
            return s;
        }
        const Row row(cells, map, i + 2);
        LogEntry e;
        e.row = row.number();
        // An exception fails this row alone and the loop goes on. Handlers are tried in order, so
        // the general std::exception stands last.
        try {
            e.reason = noResultRefusal(row, map);
            if (e.reason.isEmpty()) {
                const RowResult r = import(row);
                e.name = r.name;
                e.ok = r.failure.isEmpty();
                e.reason = r.failure;
            }
        } catch (const db::DbError& err) {
            e.reason = err.text();
        } catch (const money::OutOfRange&) {
            e.reason = money::OutOfRange::text();
        } catch (const std::exception& err) {
            e.reason = QString::fromUtf8(err.what());
        }
        // A refusal or an exception before the importer returned leaves no name, so the key cell
        // identifies the row. The key column is mapped at this point, as total would otherwise be
        // 0.
        if (!e.ok && e.name.isEmpty()) {
            e.name = cells(row.number(), map.column(keyField)).trimmed();
            if (excel::isNoResult(e.name))
                e.name.clear();
        }
        // A line break inside the name would otherwise split its log line.
        e.name = shownText(e.name);
        // Reached when a caught exception carried an empty text.
        if (!e.ok && e.reason.isEmpty())
            e.reason = QStringLiteral("未知错误");
        ++(e.ok ? s.imported : s.failed);
        s.log << e;
    }
    // Reports the full count at the end; the answer is ignored, as no row is left to stop.
    if (progress)
        progress(s.total, s.total);
    return s;
}

void keepStatisticsAfter(const QSqlDatabase& db, const Summary& s)
{
    if (s.imported > 0)
        db::keepStatistics(db);
}

} // namespace imports
