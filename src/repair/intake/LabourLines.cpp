/*
 * Keeps the labour lines of a sheet in m_lines and builds the searches behind the item and
 * mechanic pickers. A line's amount is stored with it and worked out again when its numbers
 * change, so the totals only add up stored values. Adding and editing answer with a message when
 * the input is refused and with an empty text otherwise.
 */
#include "repair/intake/LabourLines.h"

#include "platform/NumberText.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairItems.h"

namespace repairintake {

using money::Fixed4;
using money::Money;

// A rate of 0 or below is refused, one above 1 is held to 1: 1.2 becomes 1, 0.85 stays. Callers
// must test ok() before using the rate.
RateReading labourRate(Money rate)
{
    if (rate <= Fixed4())
        return {rate, QStringLiteral("折扣率必须大于0，请重新输入！")};
    if (rate > Fixed4::fromInt(1))
        return {Fixed4::fromInt(1), {}};
    return {rate, {}};
}

QString LabourLines::add(const QString& code, const QString& name, Money fee, money::Qty hours, Money rate)
{
    const RateReading r = labourRate(rate);
    if (!r.ok())
        return r.problem;
    LabourLine l;
    l.p_id = code;
    l.r_name = name;
    l.dj = fee;
    l.sl = hours;
    l.dzl = r.rate;
    // The amount is computed before the line is appended, so an overflow leaves the list as it
    // was.
    try {
        l.ze = lineAmount(l.dj, l.sl, l.dzl);
    } catch (const money::OutOfRange&) {
        return QStringLiteral("工时费超出范围，请重新输入！");
    }
    m_lines << l;
    return {};
}

QString LabourLines::edit(int row, Column column, const QString& text)
{
    if (row < 0 || row >= m_lines.size())
        return {};
    LabourLine& l = m_lines[row];
    if (column == Remark) {
        l.bz = text;
        return {};
    }
    // The text is typed into a copy of the three numbers, so a refused entry leaves the line
    // untouched.
    TypedNumbers n{l.dj, l.sl, l.dzl};
    const QString field = column == Fee ? QStringLiteral("dj") : column == Hours ? QStringLiteral("sl") : QStringLiteral("dzl");
    if (QString problem = typeNumber(n, field, text, true, RateRule::HeldToOne); !problem.isEmpty())
        return problem;
    l.dj = n.price;
    l.sl = n.qty;
    l.dzl = n.rate;
    l.ze = lineAmount(l.dj, l.sl, l.dzl);
    return {};
}

void LabourLines::remove(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_lines.removeAt(row);
}

// The order lists old row indexes in their new sequence: {2, 0, 1} puts the third line first. It
// must name each row once; if the count of valid indexes differs from the lines, nothing changes.
void LabourLines::reorder(const QList<int>& order)
{
    QList<LabourLine> lines;
    for (const int i : order)
        if (i >= 0 && i < m_lines.size())
            lines << m_lines.at(i);
    if (lines.size() == m_lines.size())
        m_lines = lines;
}

money::Qty LabourLines::totalHours() const
{
    money::Qty sum;
    for (const LabourLine& l : m_lines)
        sum += l.sl;
    return sum;
}

// Adds the amounts without rounding to the cent.
Money LabourLines::totalAmount() const
{
    Money sum;
    for (const LabourLine& l : m_lines)
        sum += l.ze;
    return sum;
}

masterdata::SearchQuery itemPickerSearch(const QString& text) { return repairItemSearch(text); }

masterdata::SearchQuery mechanicSearch(const QString& text, bool repairOnly)
{
    masterdata::SearchQuery q;
    // A null stop mark counts as not stopped, whereas a null repair mark below counts as not a
    // repairer.
    q.sql = QStringLiteral("select Personnel_id,Personnel_Name,Personnel_NameShort,Personnel_Section,Personnel_Stop,"
                           "Personnel_Repair,Personnel_Group,Personnel_BZ from PersonnelBasic where coalesce(Personnel_Stop,0)=0");
    if (repairOnly)
        q.sql += QStringLiteral(" and coalesce(Personnel_Repair,0)<>0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (Personnel_id like :v0 escape '\\' or Personnel_Name like :v1 escape '\\'"
                                " or Personnel_NameShort like :v2 escape '\\')");
        const QString p = masterdata::containsPattern(t);
        // One pattern per placeholder, :v0 to :v2; another searched column needs another entry
        // here.
        q.args = {p, p, p};
    }
    return q;
}

void itemPickerList(db::RowSink& into, const QSqlDatabase& db, const QString& text)
{
    masterdata::fill(into, db, itemPickerSearch(text));
}

void mechanicList(db::RowSink& into, const QSqlDatabase& db, const QString& text, bool repairOnly)
{
    masterdata::fill(into, db, mechanicSearch(text, repairOnly));
}

} // namespace repairintake
