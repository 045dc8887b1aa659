#include "salesreports/LineSums.h"

#include "docservices/reports/ReportSql.h"
#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>

namespace salesreports {

namespace {

// Below this many parts each is found by its code; from it the catalogue is read once.
constexpr int kPartsFoundOneByOne = 2000;

} // namespace

money::Fixed4 sqlRounded4(double v)
{
    const double scaled = v * double(money::Fixed4::kScale);
    if (std::fabs(scaled) < 1e10) {
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        if (std::fabs(fraction - 0.5) > 0.01)
            return money::Fixed4::fromUnits(std::llround(scaled));
    }
    // Near half a unit: the database's own text of the value decides, as round() reads it back.
    char* text = sqlite3_mprintf("%.*f", 4, v);
    const double r = text ? std::strtod(text, nullptr) : v;
    sqlite3_free(text);
    return money::Fixed4::fromDouble(r);
}

int FoldedKeys::key(QByteArrayView utf8)
{
    codeKey(m_folded, utf8);
    return m_at.value(m_folded, -1);
}

FoldedKeys::At FoldedKeys::find(QByteArrayView utf8)
{
    codeKey(m_folded, utf8);
    auto it = m_at.constFind(m_folded);
    if (it == m_at.constEnd()) {
        const int key = int(m_first.size());
        m_at.insert(QByteArray(m_folded.constData(), m_folded.size()), key);
        m_first.push_back(utf8.toByteArray());
        return {key, 0};
    }
    const int key = *it;
    if (utf8 == QByteArrayView(m_first[std::size_t(key)]))
        return {key, 0};
    QList<QByteArray>& more = m_more[key];
    for (qsizetype i = 0; i < more.size(); ++i)
        if (more[i] == utf8)
            return {key, int(i) + 1};
    more.append(utf8.toByteArray());
    return {key, int(more.size())};
}

PartsQuery partsQuery(const QString& text, const QStringList& categories)
{
    PartsQuery q;
    const QString parts = QStringLiteral("select PartBasic.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                         "coalesce(Part_Class.NoteName,'') from PartBasic left join Part_Class "
                                         "on Part_Class.Child_Num=PartBasic.P_Specifications");
    reports::Where w(q.args);
    w.contains({QStringLiteral("PartBasic.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), categories);
    q.all = parts + w.whereClause();
    w.add(QStringLiteral("PartBasic.P_ID=:v%1").arg(q.args.size()));
    q.one = parts + w.whereClause();
    return q;
}

CatalogueRows::CatalogueRows(const QSqlDatabase& db, FoldedKeys& codes, const PartsQuery& q)
    : m_of(std::size_t(codes.size()), {0, 0})
{
    // A part's rows come one after the other.
    const auto take = [&](db::Statement& r) {
        while (r.next()) {
            const int key = codes.key(r.view(0));
            if (key < 0)
                continue;
            auto& [first, count] = m_of[std::size_t(key)];
            if (count++ == 0)
                first = int(m_rows.size());
            std::array<int, 5>& at = m_rows.emplace_back();
            for (int c = 0; c < 4; ++c) {
                at[std::size_t(c)] = int(m_text.size());
                m_text.append(r.view(c + 1));
            }
            at[4] = int(m_text.size());
        }
    };
    if (codes.size() == 0)
        return;
    if (codes.size() < kPartsFoundOneByOne) {
        db::Statement r(db, q.one);
        r.bindArgs(q.args);
        for (int key = 0; key < codes.size(); ++key) {
            r.bind(int(q.args.size()) + 1, codes.text({key, 0}).toByteArray());
            take(r);
            r.reset();
        }
    } else {
        db::Statement r(db, q.all, q.args);
        take(r);
    }
}

CatalogueRow CatalogueRows::row(int key, int i) const
{
    const std::array<int, 5>& at = m_rows[std::size_t(m_of[std::size_t(key)].first + i)];
    const auto text = [&](int c) {
        return QByteArrayView(m_text).sliced(at[std::size_t(c)], at[std::size_t(c) + 1] - at[std::size_t(c)]);
    };
    return {text(0), text(1), text(2), text(3)};
}

} // namespace salesreports
