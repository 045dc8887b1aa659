#include "salesreports/LineSums.h"

#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace salesreports {

namespace {

// Below this many parts each is read by its row; from it the catalogue is read once.
constexpr int kPartsReadOneByOne = 2000;
// Row ids up to this are found in a list, beyond it in a hash.
constexpr qint64 kListedIds = qint64(1) << 22;

constexpr char kCatalogue[] = "select rowid,P_Name,P_Unit,P_Type,P_Specifications from PartBasic";
constexpr char kCataloguePart[] = "select rowid,P_Name,P_Unit,P_Type,P_Specifications from PartBasic where rowid=?1";
// The categories' names per node, in the order of ix_Part_Class_node (node, then name), as a
// part's left join on the node finds them.
constexpr char kCategories[] = "select Child_Num,coalesce(NoteName,'') from Part_Class where Child_Num is not null "
                               "order by Child_Num,NoteName";

} // namespace

int FoldedKeys::find(QByteArrayView utf8)
{
    codeKey(m_folded, utf8);
    auto it = m_at.constFind(m_folded);
    if (it != m_at.constEnd())
        return *it;
    const int key = int(m_first.size());
    m_at.insert(QByteArray(m_folded.constData(), m_folded.size()), key);
    m_first.push_back(utf8.toByteArray());
    return key;
}

int PartsMet::find(qint64 id)
{
    int* at = nullptr;
    if (id >= 0 && id < kListedIds) {
        if (std::size_t(id) >= m_at.size())
            m_at.resize(std::size_t(id) + 1 + m_at.size() / 2, 0);
        at = &m_at[std::size_t(id)];
    } else {
        at = &m_far[id];
    }
    if (*at == 0) {
        m_id.push_back(id);
        *at = int(m_id.size());
    }
    return *at - 1;
}

CatalogueRows::CatalogueRows(const QSqlDatabase& db, const PartsMet& parts)
    : m_of(std::size_t(parts.size()), {0, 0})
{
    if (parts.size() == 0)
        return;
    // The few categories first: a part's rows are one per name of its node (NOCASE), or one with
    // an empty name.
    Texts names;
    QHash<QByteArray, std::pair<int, int>> namesOf; // per folded node, its first name and count
    QByteArray key;
    {
        db::Statement r(db, kCategories);
        while (r.next()) {
            auto& [first, count] = namesOf[codeKey(key, r.view(0))];
            if (count++ == 0)
                first = names.add(r.view(1));
            else
                names.add(r.view(1));
        }
    }
    int rows = 0;
    const auto take = [&](const db::Statement& r, int part) {
        auto& [first, count] = m_of[std::size_t(part)];
        if (count == 0)
            first = rows;
        std::pair<int, int> of{0, 0};
        if (!r.isNull(4))
            of = namesOf.value(codeKey(key, r.view(4)), {0, 0});
        for (int i = 0; i < std::max(of.second, 1); ++i) {
            ++count, ++rows;
            for (int c = 1; c <= 3; ++c)
                m_texts.add(r.view(c));
            m_texts.add(of.second == 0 ? QByteArrayView("") : names.at(of.first + i));
        }
    };
    if (parts.size() < kPartsReadOneByOne) {
        db::Statement r(db, kCataloguePart);
        for (int part = 0; part < parts.size(); ++part) {
            r.bind(1, parts.id(part));
            while (r.next())
                take(r, part);
            r.reset();
        }
        return;
    }
    // Every part's row once; a part is found by its row id.
    std::vector<int> partOf;
    QHash<qint64, int> far;
    for (int part = 0; part < parts.size(); ++part) {
        const qint64 id = parts.id(part);
        if (id >= 0 && id < kListedIds) {
            if (std::size_t(id) >= partOf.size())
                partOf.resize(std::size_t(id) + 1, -1);
            partOf[std::size_t(id)] = part;
        } else {
            far.insert(id, part);
        }
    }
    db::Statement r(db, kCatalogue);
    while (r.next()) {
        const qint64 id = r.integer(0);
        const int part = id >= 0 && id < qint64(partOf.size()) ? partOf[std::size_t(id)] : far.value(id, -1);
        if (part >= 0)
            take(r, part);
    }
}

CatalogueRow CatalogueRows::row(int part, int i) const
{
    const int at = 4 * (m_of[std::size_t(part)].first + i);
    return {m_texts.at(at), m_texts.at(at + 1), m_texts.at(at + 2), m_texts.at(at + 3)};
}

} // namespace salesreports
