#include "masterdata/ImportRunner.h"

#include "platform/Db.h"
#include "platform/NumberText.h"

#include <QRegularExpression>
#include <exception>

namespace imports {

bool isErrorValue(const QString& cell)
{
    static const QRegularExpression excelError(QStringLiteral("^#[A-Z][A-Z0-9_/]*[!?]?$"));
    static const QRegularExpression calcError(QStringLiteral("^Err:[0-9]+$"));
    const QString t = cell.trimmed();
    return excelError.match(t).hasMatch() || calcError.match(t).hasMatch();
}

QString numberCellRefusal(const QString& cell, const QString& field)
{
    const QString t = cell.trimmed();
    if (isErrorValue(t))
        return field + QStringLiteral("是错误值：") + t;
    if (money::readNumber(t).problem == money::NumberProblem::OutOfRange)
        return money::numberProblemText(money::NumberProblem::OutOfRange, field, t);
    return {};
}

QStringList readTitles(const Cells& cells, int maxColumns)
{
    QStringList titles;
    for (int col = 1; col <= maxColumns; ++col) {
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
    int row = 2;
    while (row <= kLastRow && !cells(row, key).trimmed().isEmpty())
        ++row;
    return row - 2;
}

QString totalsText(const Summary& s) { return QStringLiteral("导入成功%1个，导入失败%2个").arg(s.imported).arg(s.failed); }

Summary runImport(const Cells& cells, const ColumnMap& map, int keyField, const RowImport& import, const Progress& progress)
{
    Summary s;
    s.total = dataRows(cells, map, keyField);
    for (int i = 0; i < s.total; ++i) {
        if (progress && !progress(i, s.total)) {
            s.cancelled = true;
            return s;
        }
        const Row row(cells, map, i + 2);
        LogEntry e;
        e.row = row.number();
        try {
            const RowResult r = import(row);
            e.name = r.name;
            e.ok = r.failure.isEmpty();
            e.reason = r.failure;
        } catch (const db::DbError& err) {
            e.reason = err.text();
        } catch (const std::exception& err) {
            e.reason = QString::fromUtf8(err.what());
        }
        if (!e.ok && e.name.isEmpty())
            e.name = cells(row.number(), map.column(keyField)).trimmed();
        if (!e.ok && e.reason.isEmpty())
            e.reason = QStringLiteral("未知错误");
        ++(e.ok ? s.imported : s.failed);
        s.log << e;
    }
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
