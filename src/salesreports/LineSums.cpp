/*
 * Looks up and collects, in memory, what a read of part lines needs from the catalogue. FoldedKeys
 * numbers texts, CatalogueIds turns a line's part code into a row id, PartsMet turns row ids into
 * dense part numbers, and CatalogueRows then loads the texts of the parts met. CatalogueRows sizes
 * its tables from PartsMet when it is constructed, so every line must have been met before then.
 * Both catalogue readers start with single look-ups or row reads and change to one whole read when
 * the numbers grow. middleDay stands apart: it picks a day at which a range can be split.
 */
#include "salesreports/LineSums.h"

#include "platform/DateText.h"
#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace salesreports {

namespace {

// Row ids up to this are found in a list, beyond it in a hash.
constexpr qint64 kListedIds = qint64(1) << 22;

constexpr char kCodes[] = "select rowid,P_ID from PartBasic";
constexpr char kCatalogue[] = "select rowid,P_Name,P_Unit,P_Type,P_Specifications from PartBasic";
// Gives the same columns in the same order as kCatalogue, so one routine can take rows from
// either.
constexpr char kCataloguePart[] = "select rowid,P_Name,P_Unit,P_Type,P_Specifications from PartBasic where rowid=?1";
// The categories' names per node, in the order of ix_Part_Class_node (node, then name), as a
// part's left join on the node finds them.
constexpr char kCategories[] = "select Child_Num,coalesce(NoteName,'') from Part_Class where Child_Num is not null "
                               "order by Child_Num,NoteName";

} // namespace

// Numbers are handed out from the count of first texts, so a key is also its index there. Texts
// differing only in ASCII case share a key and keep the spelling met first.
int FoldedKeys::find(QByteArrayView utf8)
{
    // Compared unfolded: the same text in another case misses here but still gets its key from the
    // hash below.
    if (m_lastKey >= 0 && QByteArrayView(m_last) == utf8)
        return m_lastKey;
    m_last.resize(utf8.size());
    if (!utf8.isEmpty())
        std::memcpy(m_last.data(), utf8.data(), std::size_t(utf8.size()));
    codeKey(m_folded, utf8);
    auto it = m_at.constFind(m_folded);
    if (it != m_at.constEnd())
        return m_lastKey = *it;
    const int key = int(m_first.size());
    // The hash gets its own copy of the bytes, so the folding buffer is not shared with it and can
    // be reused.
    m_at.insert(QByteArray(m_folded.constData(), m_folded.size()), key);
    m_first.push_back(utf8.toByteArray());
    return m_lastKey = key;
}

namespace {

// Codes looked up one by one up to this many; past it the catalogue's codes are read once.
constexpr std::size_t kCodesLookedUp = 2000;

// FNV-1a in 64 bits, the upper half then mixed into the lower.
quint32 hashOf(QByteArrayView folded)
{
    quint64 h = 14695981039346656037ull;
    for (const char c : folded)
        h = (h ^ uchar(c)) * 1099511628211ull;
    return quint32(h ^ (h >> 32));
}

void fold(std::string& out, QByteArrayView code)
{
    out.resize(std::size_t(code.size()));
    for (qsizetype i = 0; i < code.size(); ++i) {
        const char c = code[i];
        out[std::size_t(i)] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
    }
}

// The first eight bytes of a folded code as one number (zero bytes past its end).
quint64 headOf(QByteArrayView folded)
{
    quint64 n = 0;
    // The number depends on the machine's byte order, so it serves for equality only, not for
    // sorting.
    std::memcpy(&n, folded.data(), std::size_t(std::min<qsizetype>(folded.size(), 8)));
    return n;
}

} // namespace

CatalogueIds::CatalogueIds(const QSqlDatabase& db) : m_db(db) {}
CatalogueIds::~CatalogueIds() = default;

// Linear probing from the hash's low bits. It ends at an empty slot, which exists because add
// keeps the table at most half full. The pointer holds only until the next add or readAll.
qint64* CatalogueIds::slotOf(QByteArrayView folded, quint32 hash)
{
    if (m_slots.empty())
        return nullptr;
    // For example, hash 0x12345678 and an eleven-byte code give the tag 0x1234560b.
    const quint32 tag = (hash & ~quint32(0xff)) | quint32(std::min<qsizetype>(folded.size(), 255));
    const quint64 head = headOf(folded);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& s = m_slots[i];
        if (s.code == 0)
            return nullptr;
        if (s.tag != tag || s.head != head)
            continue;
        // The tag holds the length and the head holds every byte, so a short code needs no further
        // comparison.
        if (folded.size() <= 8)
            return &s.id;
        const Rest& r = m_known[s.code - 1];
        if (r.size == quint32(folded.size() - 8) && std::memcmp(m_codes.data() + r.at, folded.data() + 8, r.size) == 0)
            return &s.id;
    }
}

// Does not check whether the code is known already; find calls it only after slotOf found nothing.
void CatalogueIds::add(QByteArrayView folded, quint32 hash, qint64 id)
{
    // 1024 slots take 512 codes; the 513th doubles the table.
    if ((m_known.size() + 1) * 2 > m_slots.size()) {
        std::vector<Slot> table(std::max<std::size_t>(1024, m_slots.size() * 2));
        const std::size_t mask = table.size() - 1;
        for (const Slot& s : m_slots) {
            if (s.code == 0)
                continue;
            // The full hash comes from m_known, since the slot's tag has lost the low eight bits
            // that choose the place.
            std::size_t i = m_known[s.code - 1].hash & mask;
            while (table[i].code)
                i = (i + 1) & mask;
            table[i] = s;
        }
        m_slots = std::move(table);
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].code)
        i = (i + 1) & mask;
    const qsizetype rest = std::max<qsizetype>(folded.size() - 8, 0);
    m_known.push_back({quint32(m_codes.size()), quint32(rest), hash});
    if (rest > 0)
        m_codes.append(folded.data() + 8, std::size_t(rest));
    // m_known already counts this code, so its size is the number + 1 and 0 stays free to mean an
    // empty slot.
    m_slots[i] = Slot{(hash & ~quint32(0xff)) | quint32(std::min<qsizetype>(folded.size(), 255)), quint32(m_known.size()),
                      headOf(folded), id};
}

void CatalogueIds::readAll()
{
    // What was looked up so far is found again among the catalogue's codes.
    m_known.clear();
    m_codes.clear();
    m_slots.clear();
    const auto take = [this](auto& r) {
        while (r.next()) {
            fold(m_folded, r.view(1));
            add(m_folded, hashOf(m_folded), r.integer(0));
        }
    };
    if (m_ahead) {
        take(*m_ahead);
        m_ahead.reset();
    } else {
        db::Statement r(m_db, kCodes);
        take(r);
    }
    // Codes remembered as having no part were cleared too; with this set, their absence from the
    // table gives the same -1.
    m_all = true;
}

// Misses are remembered as -1 and count towards the limit like codes found, so a code repeated on
// many lines costs one statement.
qint64 CatalogueIds::find(QByteArrayView code)
{
    if (code.isNull())
        return -1;
    fold(m_folded, code);
    const quint32 hash = hashOf(m_folded);
    if (const qint64* id = slotOf(m_folded, hash))
        return *id;
    if (m_all)
        return -1;
    if (m_known.size() >= kCodesLookedUp) {
        readAll();
        // readAll folds the catalogue's codes into the same buffer, so the code must be folded
        // again; its hash still stands.
        fold(m_folded, code);
        const qint64* id = slotOf(m_folded, hash);
        return id ? *id : -1;
    }
    if (!m_lookUp)
        m_lookUp = std::make_unique<db::Statement>(m_db, "select rowid from PartBasic where P_ID=?1");
    db::Statement& r = *m_lookUp;
    r.bind(1, code.toByteArray());
    const qint64 id = r.next() ? r.integer(0) : -1;
    r.reset();
    add(m_folded, hash, id);
    // At 1000 codes the background read starts, to be used if the count reaches 2000.
    if (m_known.size() == kCodesLookedUp / 2)
        readAhead();
    return id;
}

void CatalogueIds::readAhead()
{
    if (!m_ahead && !m_all)
        m_ahead.emplace(m_db, kCodes, "iv");
}

int PartsMet::find(qint64 id)
{
    int* at = nullptr;
    if (id >= 0 && id < kListedIds) {
        // Grows by half the old size beyond what is needed: with 100 entries, id 120 gives 171.
        if (std::size_t(id) >= m_at.size())
            m_at.resize(std::size_t(id) + 1 + m_at.size() / 2, 0);
        at = &m_at[std::size_t(id)];
    } else {
        at = &m_far[id];
    }
    // Zero means not met yet, both in the list's new entries and in a hash entry just created,
    // hence the part is stored + 1.
    if (*at == 0) {
        m_id.push_back(id);
        *at = int(m_id.size());
    }
    return *at - 1;
}

CatalogueRows::Ahead::Ahead(const QSqlDatabase& db) : m_db(db) {}

void CatalogueRows::Ahead::startCatalogue()
{
    if (m_catalogue)
        return;
    m_catalogue.emplace(m_db, kCatalogue, "ivvvv");
    m_categories.emplace(m_db, kCategories, "vv");
}

// Parts missing from the catalogue keep a count of 0. Whichever way the rows are read, they pass
// through take, which stores four texts per row.
CatalogueRows::CatalogueRows(const QSqlDatabase& db, const PartsMet& parts, Ahead* ahead)
    : m_of(std::size_t(parts.size()), {0, 0})
{
    if (parts.size() == 0)
        return;
    constexpr int kReadWhole = Ahead::kReadWhole; // below it each part is read by its row
    // The few categories first: a part's rows are one per name of its node (NOCASE), or one with
    // an empty name.
    Texts names;
    QHash<QByteArray, std::pair<int, int>> namesOf; // per folded node, its first name and count
    QByteArray key;
    const auto category = [&](auto& r) {
        while (r.next()) {
            // A first number and a count describe a node only while its names arrive in one run,
            // which is why the statement orders by Child_Num.
            auto& [first, count] = namesOf[codeKey(key, r.view(0))];
            if (count++ == 0)
                first = names.add(r.view(1));
            else
                names.add(r.view(1));
        }
    };
    if (ahead && ahead->m_categories) {
        category(*ahead->m_categories);
    } else {
        db::Statement r(db, kCategories);
        category(r);
    }
    int rows = 0;
    const auto take = [&](const auto& r, int part) {
        auto& [first, count] = m_of[std::size_t(part)];
        if (count == 0)
            first = rows;
        std::pair<int, int> of{0, 0};
        if (!r.isNull(4))
            of = namesOf.value(codeKey(key, r.view(4)), {0, 0});
        // A node with two names starting at number 5 makes two rows, with names 5 and 6; a part
        // without a known node still makes one.
        for (int i = 0; i < std::max(of.second, 1); ++i) {
            ++count, ++rows;
            for (int c = 1; c <= 3; ++c)
                m_texts.add(r.view(c));
            m_texts.add(of.second == 0 ? QByteArrayView("") : names.at(of.first + i));
        }
    };
    if (parts.size() < kReadWhole) {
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
            // Row ids without a part met hold -1, so their catalogue rows are skipped.
            if (std::size_t(id) >= partOf.size())
                partOf.resize(std::size_t(id) + 1, -1);
            partOf[std::size_t(id)] = part;
        } else {
            far.insert(id, part);
        }
    }
    const auto all = [&](auto& r) {
        while (r.next()) {
            const qint64 id = r.integer(0);
            const int part = id >= 0 && id < qint64(partOf.size()) ? partOf[std::size_t(id)] : far.value(id, -1);
            if (part >= 0)
                take(r, part);
        }
    };
    if (ahead && ahead->m_catalogue) {
        all(*ahead->m_catalogue);
    } else {
        db::Statement r(db, kCatalogue);
        all(r);
    }
}

// A kind outside 4 to 6 matches no line and gives an empty text. The two ends are found
// separately, as the smallest and largest stamp cut to their date.
QString middleDay(const QSqlDatabase& db, int kind, const QDate& from, const QDate& to)
{
    QDate ends[2];
    for (int i = 0; i < 2; ++i) {
        db::Statement r(db,
                        QStringLiteral("select substr(%1(Date_Time),1,10) from StockChange indexed by ix_StockChange_part_lines"
                                       " where Zt=:v0 and wx_zt=0 and Zt between 4 and 6 and Date_Time>=:v1 and Date_Time<:v2")
                            .arg(i == 0 ? QStringLiteral("min") : QStringLiteral("max")),
                        {kind, datetext::toText(from), datetext::rangeEnd(datetext::toText(to))});
        if (r.next())
            ends[i] = QDate::fromString(QString::fromUtf8(r.view(0)), Qt::ISODate);
    }
    if (!ends[0].isValid() || !ends[1].isValid() || ends[1] <= ends[0])
        return {};
    // Rounding up keeps the result after the first day. Lines from the 1st to the 10th split at
    // the 6th, five days each side; lines on the 1st and 2nd split at the 2nd.
    return ends[0].addDays((ends[0].daysTo(ends[1]) + 1) / 2).toString(QStringLiteral("yyyy-MM-dd"));
}

// i must be below count(part); nothing checks it here. With the part's first row at 3, i = 1 reads
// texts 16 to 19.
CatalogueRow CatalogueRows::row(int part, int i) const
{
    const int at = 4 * (m_of[std::size_t(part)].first + i);
    return {m_texts.at(at), m_texts.at(at + 1), m_texts.at(at + 2), m_texts.at(at + 3)};
}

} // namespace salesreports
