#include "salesreports/PartAnalyses.h"

#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/grid/SideRead.h"
#include "salesreports/StoredTotals.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// A stored stamp "yyyy-mm-dd hh:mm:ss" as the number yyyymmddhhmmss (digits only), for ordering.
qint64 stampKey(QByteArrayView stamp)
{
    qint64 key = 0;
    for (const char c : stamp)
        if (c >= '0' && c <= '9')
            key = key * 10 + (c - '0');
    return key;
}

// The stamp key days later (the time of day kept); from itself when it holds no valid date.
qint64 daysLater(qint64 key, int days)
{
    const qint64 day = key / 1000000;
    const QDate d(int(day / 10000), int(day / 100 % 100), int(day % 100));
    if (!d.isValid())
        return key;
    const QDate later = d.addDays(days);
    return (qint64(later.year()) * 10000 + later.month() * 100 + later.day()) * 1000000 + key % 1000000;
}

// Texts kept in chunks that never move (no copy as they grow), each named by its chunk and place.
struct Span {
    quint32 at = 0, size = 0;
};

class Texts {
public:
    Span keep(QByteArrayView t)
    {
        const auto n = std::size_t(t.size());
        if (n == 0)
            return Span{};
        if (n > m_room) {
            const std::size_t size = std::max(n, kChunk);
            m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
            m_used = 0;
            m_room = size;
        }
        const Span s{quint32((m_chunks.size() - 1) << kPlaceBits | m_used), quint32(n)};
        std::memcpy(m_chunks.back().get() + m_used, t.data(), n);
        m_used += n;
        m_room -= n;
        return s;
    }
    QByteArrayView view(Span s) const
    {
        if (s.size == 0)
            return QByteArrayView("", 0);
        return QByteArrayView(m_chunks[s.at >> kPlaceBits].get() + (s.at & (kChunk - 1)), s.size);
    }

private:
    static constexpr int kPlaceBits = 20;
    static constexpr std::size_t kChunk = std::size_t(1) << kPlaceBits;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    std::size_t m_used = 0, m_room = 0;
};

// Items kept in chunks that never move: growing copies nothing and touches only the memory used.
template <class T>
class Chunked {
public:
    void push_back(const T& t)
    {
        if ((m_size & (kChunk - 1)) == 0)
            m_chunks.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        m_chunks.back()[m_size & (kChunk - 1)] = t;
        ++m_size;
    }
    const T& operator[](std::size_t i) const { return m_chunks[i >> kShift][i & (kChunk - 1)]; }
    std::size_t size() const { return m_size; }

private:
    static constexpr int kShift = 14;
    static constexpr std::size_t kChunk = std::size_t(1) << kShift;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

// FNV-1a over the bytes, ASCII letters folded when folded is set.
quint32 textHash(QByteArrayView t, bool folded)
{
    if (folded)
        return reports::foldedCodeHash(t);
    quint64 h = 14695981039346656037ull;
    for (const char c : t)
        h = (h ^ uchar(c)) * 1099511628211ull;
    return quint32(h ^ (h >> 32));
}

// Distinct texts, each given a number in the order first seen; found again by their bytes, or by
// their bytes with ASCII letters folded (as a NOCASE column compares them).
class TextIds {
public:
    explicit TextIds(bool folded) : m_folded(folded) { m_slots.assign(1024, -1); }

    // The number of t, -1 when it was never added.
    int find(QByteArrayView t) const
    {
        for (std::size_t i = textHash(t, m_folded) & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const int id = m_slots[i];
            if (id < 0 || same(m_texts.view(m_spans[std::size_t(id)]), t))
                return id;
        }
    }
    int add(QByteArrayView t)
    {
        if (const int id = find(t); id >= 0)
            return id;
        if ((m_spans.size() + 1) * 2 > m_slots.size())
            grow();
        const int id = int(m_spans.size());
        m_spans.push_back(m_texts.keep(t));
        place(id);
        return id;
    }
    QByteArrayView text(int id) const { return m_texts.view(m_spans[std::size_t(id)]); }
    int size() const { return int(m_spans.size()); }

private:
    bool same(QByteArrayView a, QByteArrayView b) const
    {
        return m_folded ? reports::compareCodes(a, b) == 0 : a == b;
    }
    void place(int id)
    {
        std::size_t i = textHash(text(id), m_folded) & (m_slots.size() - 1);
        while (m_slots[i] >= 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = id;
    }
    void grow()
    {
        m_slots.assign(m_slots.size() * 2, -1);
        for (int id = 0; id < size(); ++id)
            place(id);
    }

    bool m_folded;
    Texts m_texts;
    std::vector<Span> m_spans;
    std::vector<int> m_slots;
};

// The stocked parts' codes, each once (as the database groups them: ASCII letters without case),
// numbered in the order added; those of parts on record marked. A slot holds what decides most
// look-ups (the hash, the length, the first eight bytes folded, whether the code has capitals), so
// a look-up mostly reads one slot alone.
class Codes {
public:
    // A code found: its number (-1: none), and whether its bytes are the very ones added.
    struct Found {
        int number = -1;
        bool exact = false;
    };
    void add(QByteArrayView code) { m_spans.push_back(m_texts.keep(code)); }
    // Once every code is in: the table they are found through.
    void index()
    {
        std::size_t n = 1024; // at most three quarters full
        while (n * 3 < m_spans.size() * 4)
            n *= 2;
        m_slots.assign(n, Slot{});
        for (std::size_t id = 0; id < m_spans.size(); ++id) {
            const Slot s = slotOf(text(int(id)), quint32(id + 1));
            std::size_t i = start(s) & (n - 1);
            while (m_slots[i].id)
                i = (i + 1) & (n - 1);
            m_slots[i] = s;
        }
    }
    // Marks code's part as on record; its number, -1 when no code matches.
    int list(QByteArrayView code)
    {
        const Slot s = slotOf(code, 0);
        Slot* t = search(code, s);
        if (!t)
            return -1;
        t->id |= kListed;
        return int(t->id & kNumber) - 1;
    }
    // A code of a part on record (a null code matches none).
    Found find(QByteArrayView code) const
    {
        const Slot s = slotOf(code, 0);
        const Slot* t = const_cast<Codes*>(this)->search(code, s);
        if (!t || !(t->id & kListed))
            return {};
        const int n = int(t->id & kNumber) - 1;
        return {n, code.size() <= 8 && (s.id & t->id & kPlain) ? true : text(n) == code};
    }
    QByteArrayView text(int id) const { return m_texts.view(m_spans[std::size_t(id)]); }
    std::size_t size() const { return m_spans.size(); }

private:
    static constexpr quint32 kNumber = (quint32(1) << 30) - 1, kPlain = quint32(1) << 30, kListed = quint32(1) << 31;
    struct Slot {
        quint32 id = 0;  // the code's number + 1 (0: empty), kPlain when it has no capitals, kListed
        quint32 tag = 0; // the hash's high bits, the length (up to 255) in the low eight
        quint64 head = 0;
    };
    static Slot slotOf(QByteArrayView code, quint32 id)
    {
        const quint32 size = quint32(std::min<qsizetype>(code.size(), 255));
        const bool plain = std::none_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        return Slot{id | (plain ? kPlain : 0), (reports::foldedCodeHash(code) << 8) | size, reports::codePrefixOf(code)};
    }
    static std::size_t start(const Slot& s) { return s.tag >> 8; }
    Slot* search(QByteArrayView code, const Slot& s)
    {
        if (code.isNull() || m_slots.empty())
            return nullptr;
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = start(s) & mask;; i = (i + 1) & mask) {
            Slot& t = m_slots[i];
            if (!t.id)
                return nullptr;
            if (t.tag == s.tag && t.head == s.head
                && (code.size() <= 8 || reports::compareCodes(text(int(t.id & kNumber) - 1), code) == 0))
                return &t;
        }
    }
    Texts m_texts;
    Chunked<Span> m_spans;
    std::vector<Slot> m_slots;
};

// A stamp as read: its key alone when it reads "yyyy-mm-dd hh:mm:ss" (the key written out gives it
// back), else its text kept too.
struct Stamp {
    static constexpr quint32 kKeyOnly = ~quint32(0);
    qint64 key = 0;
    Span text{kKeyOnly, 0};
    bool kept() const { return text.at != kKeyOnly; }
};

// The key written out as "yyyy-mm-dd hh:mm:ss" (19 bytes).
void writeStamp(char* out, qint64 key)
{
    static constexpr int digit[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    std::memcpy(out, "0000-00-00 00:00:00", 19);
    for (int i = 13; i >= 0; --i, key /= 10)
        out[digit[i]] = char('0' + key % 10);
}

// Whether stamp reads "yyyy-mm-dd hh:mm:ss" (its key written out gives it back); its key either way.
bool readStamp(QByteArrayView stamp, qint64& key)
{
    static constexpr char kForm[] = "0000-00-00 00:00:00";
    if (stamp.size() == 19) {
        qint64 k = 0;
        int i = 0;
        for (; i < 19; ++i) {
            const char c = stamp[i];
            if (kForm[i] != '0') {
                if (c != kForm[i])
                    break;
            } else if (c >= '0' && c <= '9') {
                k = k * 10 + (c - '0');
            } else {
                break;
            }
        }
        if (i == 19) {
            key = k;
            return true;
        }
    }
    key = stampKey(stamp);
    return false;
}

Stamp keepStamp(Texts& texts, QByteArrayView stamp)
{
    Stamp s;
    if (!readStamp(stamp, s.key))
        s.text = texts.keep(stamp);
    return s;
}

// The stamp's text, written into buffer (19 bytes) when only its key is kept.
QByteArrayView textOf(const Texts& texts, const Stamp& s, char* buffer)
{
    if (s.kept())
        return texts.view(s.text);
    writeStamp(buffer, s.key);
    return QByteArrayView(buffer, 19);
}

// A stocked part (numbered as the codes of its stock rows, in code order): its catalogue texts,
// whether it was ever sold, its newest sale or repair sale.
struct StockedPart {
    Span name, spec, unit, remark;
    quint32 rows = 0; // where its rows start
    bool sold = false, repairedOrSold = false;
    Stamp lastRepairOrSale;
};

// A row: the line it shows, its purchase's stamp and the last moment a sale takes it away.
struct Row {
    qint64 since = 0, until = 0;
    quint32 line = 0;
    bool gone = false;
};

// A purchase line of a stocked part: the supplier's group (names equal ignoring ASCII case), the
// stamp, the supplier's name as stored, the code when it differs from the stock's.
struct Bought {
    Stamp stamp;
    Span code;
    int part, group, name;
    bool noStamp, ownCode;
};

// A read of the unsold parts, step by step (unsoldParts runs them in this order): the stocked
// parts, their catalogue texts, their purchases, the rows the newest purchases make, what the
// sales take away, the rows sent. Codes compare as the database does: ASCII letters ignoring
// case. Every part, sale and purchase is found by number; each text is kept once.
struct UnsoldRead : UnsoldRows {
    UnsoldRead(UnsoldRule r, int d) : rule(r), days(d) {}

    const UnsoldRule rule;
    const int days;
    Codes codes;
    Chunked<double> qty; // per part its stock
    std::vector<StockedPart> parts;
    Texts texts;
    Chunked<Bought> lines;
    TextIds names{false}, groups{true};
    std::vector<int> groupOf; // per name its group; a null name is name -1, group -1
    std::vector<Row> rows;

    void readStock(const QSqlDatabase& db);
    void readCatalogue(grid::RowsAhead& r);
    void readPurchases(grid::RowsAhead& r);
    void makeRows();
    void readSales(grid::RowsAhead& r);
    // The rows shown, in order: per part (a part never sold alone under the second rule) its rows
    // no sale took away.
    void keepShown();
    void line(std::size_t i, const std::function<void(const UnsoldLine&)>& use) const override;
    std::size_t size() const override { return shown.size(); }
    std::vector<std::pair<quint32, quint32>> shown; // part, row

private:
    std::vector<int> groupRanks() const;
    // Where part i's rows end.
    quint32 rowsEnd(std::size_t i) const { return i + 1 < parts.size() ? parts[i + 1].rows : quint32(rows.size()); }
};

// The stock per part in code order from its index alone, each part's quantities added in the order
// the index gives them, as sum() adds them, and rounded as round(x,4). A stock row without a code
// joins no part.
void UnsoldRead::readStock(const QSqlDatabase& db)
{
    db::Statement r(db, "select P_ID,Part_SL from Stock order by P_ID");
    double sum = 0;
    bool any = false, summed = false;
    const auto close = [&] {
        if (any)
            qty.push_back(summed ? db::sqlRounded4(sum).toDouble() : 0.0);
    };
    std::string lastCode;
    while (r.next()) {
        const QByteArrayView code = r.view(0);
        if (code.isNull())
            continue;
        if (!any || reports::compareCodes(code, QByteArrayView(lastCode)) != 0) {
            close();
            codes.add(code);
            lastCode.assign(code.data(), std::size_t(code.size()));
            any = true, sum = 0, summed = false;
        }
        if (!r.isNull(1))
            sum += r.real(1), summed = true;
    }
    close();
    codes.index();
    parts.resize(qty.size());
}

// The catalogue read once for the stocked parts' texts (a look-up per stocked part costs more). A
// part no longer in the catalogue drops out, as a join would drop it.
void UnsoldRead::readCatalogue(grid::RowsAhead& r)
{
    while (r.next()) {
        const int i = codes.list(r.view(0));
        if (i < 0)
            continue;
        StockedPart& p = parts[std::size_t(i)];
        p.name = texts.keep(r.view(1));
        p.spec = texts.keep(r.view(2));
        p.unit = texts.keep(r.view(3));
        p.remark = texts.keep(r.view(4));
    }
}

// The purchases read in the order of their index (stamp, code, supplier: the order in which max()
// meets them).
void UnsoldRead::readPurchases(grid::RowsAhead& r)
{
    // A document's lines follow each other: its supplier and stamp are met again at once.
    std::string lastName, lastStamp;
    int n = -1, g = -1;
    bool named = false, stamped = false;
    Stamp kept;
    while (r.next()) {
        const QByteArrayView code = r.view(0);
        const Codes::Found part = codes.find(code);
        const int i = part.number;
        if (i < 0)
            continue;
        const QByteArrayView name = r.view(1), stamp = r.view(2);
        if (name.isNull()) {
            n = -1, g = -1, named = false;
        } else if (!named || name != QByteArrayView(lastName)) {
            n = names.add(name);
            if (n == int(groupOf.size()))
                groupOf.push_back(groups.add(name));
            g = groupOf[std::size_t(n)];
            lastName.assign(name.data(), std::size_t(name.size()));
            named = true;
        }
        if (stamp.isNull() || !stamped || stamp != QByteArrayView(lastStamp)) {
            kept = keepStamp(texts, stamp);
            stamped = !stamp.isNull();
            if (stamped)
                lastStamp.assign(stamp.data(), std::size_t(stamp.size()));
        }
        const bool ownCode = !part.exact;
        lines.push_back(Bought{kept, ownCode ? texts.keep(code) : Span{}, i, g, n, stamp.isNull(), ownCode});
    }
}

// The groups' places in name order, a null name first.
std::vector<int> UnsoldRead::groupRanks() const
{
    std::vector<int> rank(std::size_t(groups.size()) + 1);
    std::vector<int> order(std::size_t(groups.size()));
    for (int g = 0; g < groups.size(); ++g)
        order[std::size_t(g)] = g;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return reports::compareCodes(groups.text(a), groups.text(b)) < 0; });
    rank[0] = 0;
    for (std::size_t k = 0; k < order.size(); ++k)
        rank[std::size_t(order[k]) + 1] = int(k) + 1;
    return rank;
}

// The purchases ordered by part and, within a part, by supplier, each part's and supplier's lines
// staying in the order read; per part its rows in the order shown: per supplier the newest line
// (its stamp, and its code and supplier as stored; of lines with equal stamps, the first; while
// every stamp is null, the last). Under the first rule a row goes when a sale or repair sale of its
// part falls from its purchase to days later.
void UnsoldRead::makeRows()
{
    const std::vector<int> rank = groupRanks();
    const auto placeOf = [&rank](const Bought& b) { return rank[std::size_t(b.group + 1)]; };
    std::vector<quint32> first(parts.size() + 1, 0); // per part where its lines start
    for (std::size_t k = 0; k < lines.size(); ++k)
        ++first[std::size_t(lines[k].part) + 1];
    for (std::size_t i = 1; i < first.size(); ++i)
        first[i] += first[i - 1];
    std::vector<quint32> byPart(lines.size());
    {
        std::vector<quint32> next(first.begin(), first.end() - 1);
        for (quint32 k = 0; k < quint32(lines.size()); ++k)
            byPart[next[std::size_t(lines[k].part)]++] = k;
    }
    rows.reserve(lines.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].rows = quint32(rows.size());
        const auto from = byPart.begin() + first[i], to = byPart.begin() + first[i + 1];
        std::sort(from, to, [&](quint32 a, quint32 b) {
            const int x = placeOf(lines[a]), y = placeOf(lines[b]);
            return x < y || (x == y && a < b);
        });
        for (auto run = from; run != to;) {
            quint32 newest = *run;
            auto end = run + 1;
            for (; end != to && lines[*end].group == lines[newest].group; ++end) {
                const Bought& b = lines[*end];
                const Bought& n = lines[newest];
                char x[19], y[19];
                if (n.noStamp || (!b.noStamp && reports::compareCodes(textOf(texts, b.stamp, x), textOf(texts, n.stamp, y)) > 0))
                    newest = *end;
            }
            const qint64 since = lines[newest].stamp.key;
            rows.push_back(Row{since, rule == UnsoldRule::NotSoldWithinDays ? daysLater(since, days) : 0, newest, false});
            run = end;
        }
    }
}

// One pass over the sales and repair sales, none of them kept: each part's newest, whether it was
// ever sold, the rows a sale takes away.
void UnsoldRead::readSales(grid::RowsAhead& r)
{
    while (r.next()) {
        const int i = codes.find(r.view(0)).number;
        if (i < 0)
            continue;
        StockedPart& p = parts[std::size_t(i)];
        const QByteArrayView stamp = r.view(2);
        qint64 key;
        const bool plain = readStamp(stamp, key);
        if (rule == UnsoldRule::NotSoldWithinDays) {
            for (quint32 k = p.rows, end = rowsEnd(std::size_t(i)); k < end; ++k)
                if (key >= rows[k].since && key <= rows[k].until)
                    rows[k].gone = true;
        }
        // Later as the stamps' bytes compare: by their keys while both read as written out.
        bool later;
        if (!p.repairedOrSold) {
            later = !stamp.isEmpty();
        } else if (plain && !p.lastRepairOrSale.kept()) {
            later = key > p.lastRepairOrSale.key;
        } else {
            char buffer[19];
            later = stamp > textOf(texts, p.lastRepairOrSale, buffer);
        }
        if (later) {
            p.lastRepairOrSale.key = key;
            p.lastRepairOrSale.text = plain ? Span{Stamp::kKeyOnly, 0} : texts.keep(stamp);
            p.repairedOrSold = true;
        }
        if (r.integer(1) == 4 && !stamp.isEmpty()) // a sale without a stamp is none
            p.sold = true;
    }
}

// The rows left, by part code and supplier.
void UnsoldRead::keepShown()
{
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (rule == UnsoldRule::NeverSold && parts[i].sold)
            continue;
        for (quint32 k = parts[i].rows, end = rowsEnd(i); k < end; ++k) {
            if (!rows[k].gone)
                shown.emplace_back(quint32(i), k);
        }
    }
}

void UnsoldRead::line(std::size_t at, const std::function<void(const UnsoldLine&)>& use) const
{
    const auto [i, k] = shown[at];
    const StockedPart& p = parts[i];
    const Bought& newest = lines[rows[k].line];
    char boughtText[19], shownText[19];
    const QByteArrayView bought = newest.noStamp ? QByteArrayView() : textOf(texts, newest.stamp, boughtText);
    QByteArrayView last;
    if (rule == UnsoldRule::NotSoldWithinDays && p.repairedOrSold)
        last = textOf(texts, p.lastRepairOrSale, shownText);
    use(UnsoldLine{newest.ownCode ? texts.view(newest.code) : codes.text(int(i)), texts.view(p.name), texts.view(p.unit),
                   texts.view(p.spec), qty[i], bought, last, newest.name < 0 ? QByteArrayView() : names.text(newest.name),
                   texts.view(p.remark)});
}

} // namespace

void unsoldRead(const QSqlDatabase& db, UnsoldRule rule, int days, const std::function<void(const UnsoldRows&)>& use)
{
    UnsoldRead read(rule, days);
    // The catalogue, the purchases and the sales are read alongside the stock.
    grid::RowsAhead catalogue(db, "select P_ID,P_Name,P_Type,P_Unit,P_BZ from PartBasic", "vvvvv");
    grid::RowsAhead purchases(db, "select P_ID,DW_Name,Date_Time from StockChange where Zt=2 order by Date_Time,P_ID,DW_Name",
                              "vvv");
    grid::RowsAhead sales(db, "select P_ID,Zt,Date_Time from StockChange where Zt in (4,6)", "viv");
    read.readStock(db);
    read.readCatalogue(catalogue);
    read.readPurchases(purchases);
    read.makeRows();
    read.readSales(sales);
    read.keepShown();
    use(read);
}

void unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days, const std::function<void(const UnsoldLine&)>& each)
{
    unsoldRead(db, rule, days, [&each](const UnsoldRows& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows.line(i, each);
    });
}

QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    QList<UnsoldRow> rows;
    unsoldParts(db, rule, days, [&rows](const UnsoldLine& l) {
        const auto text = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
        rows.append(UnsoldRow{text(l.p_id), text(l.p_name), text(l.dw), text(l.gg), Fixed4::fromDouble(l.kcsl), text(l.jhrq),
                              text(l.xsrq), text(l.dwname), text(l.bz)});
    });
    return rows;
}

Fixed4 turnoverRatio(const Fixed4& sold, const Fixed4& in)
{
    return in.isZero() ? Fixed4() : (sold * Fixed4::fromInt(100)) / in;
}

namespace {

// Two codes as the database orders them (ASCII letters without case, then bytewise).
int compareCodes(QByteArrayView x, QByteArrayView y)
{
    const auto fold = [](char c) { return std::uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = int(fold(x[i])) - int(fold(y[i])); d != 0)
            return d;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// A part's monthly totals of the goods kinds and its stock, by code in the database's order.
struct PartSums {
    qsizetype offset, length; // the code in the list's buffer
    double in = 0, sold = 0, qty = 0;
    qint64 inKeys = 0, soldKeys = 0;
    bool stocked = false;
};

class SumsByCode {
public:
    void add(QByteArrayView code, const PartSums& sums)
    {
        PartSums& s = m_parts.emplace_back(sums);
        s.offset = m_codes.size(), s.length = code.size();
        m_codes.append(code.data(), std::size_t(code.size()));
    }
    // The sums of code, null when the code has none. Looked for from the last one found: a
    // catalogue in code order walks the list once; any other order searches it.
    const PartSums* find(QByteArrayView code)
    {
        const auto less = [this](const PartSums& s, QByteArrayView c) { return compareCodes(codeOf(s), c) < 0; };
        auto from = m_parts.begin() + std::ptrdiff_t(std::min(m_next, m_parts.size()));
        if (from != m_parts.begin() && !less(*(from - 1), code))
            from = m_parts.begin();
        auto at = from;
        for (int step = 0; at != m_parts.end() && step < 4 && less(*at, code); ++step)
            ++at;
        if (at != m_parts.end() && less(*at, code))
            at = std::lower_bound(at, m_parts.end(), code, less);
        m_next = std::size_t(at - m_parts.begin());
        if (at == m_parts.end() || compareCodes(codeOf(*at), code) != 0)
            return nullptr;
        ++m_next;
        return &*at;
    }

private:
    QByteArrayView codeOf(const PartSums& s) const { return QByteArrayView(m_codes.data() + s.offset, s.length); }
    std::vector<PartSums> m_parts;
    std::string m_codes;
    std::size_t m_next = 0;
};

// The monthly totals of the goods kinds per part, in code order: the rows read along the part
// index (a part's rows in the index's order) and summed here as total() and count() over a group
// of them would sum them, codes equal as NOCASE; a part without a code is passed over. Grouping
// in the statement costs twice the reading.
class PartTotals {
public:
    PartTotals(const QSqlDatabase& db, const QString& sql, const QVariantList& args) : m_q(db, sql, args)
    {
        m_more = m_q.next();
    }
    // Steps to the next part's totals; false after the last.
    bool next()
    {
        while (m_more && m_q.isNull(0))
            m_more = m_q.next();
        if (!m_more)
            return false;
        const QByteArrayView first = m_q.view(0);
        m_code.assign(first.data(), std::size_t(first.size()));
        m_in = m_sold = 0, m_inKeys = m_soldKeys = 0;
        do {
            const bool in = m_q.integer(1) <= 3;
            if (!m_q.isNull(2))
                (in ? m_in : m_sold) += m_q.real(2);
            ++(in ? m_inKeys : m_soldKeys);
        } while ((m_more = m_q.next()) && compareCodes(m_q.view(0), code()) == 0);
        return true;
    }
    QByteArrayView code() const { return QByteArrayView(m_code.data(), qsizetype(m_code.size())); }
    double in() const { return m_in; }
    double sold() const { return m_sold; }
    qint64 inKeys() const { return m_inKeys; }
    qint64 soldKeys() const { return m_soldKeys; }

private:
    db::Statement m_q;
    bool m_more = false;
    std::string m_code;
    double m_in = 0, m_sold = 0;
    qint64 m_inKeys = 0, m_soldKeys = 0;
};

} // namespace

void slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text,
                     const std::function<void(const SlowLine&)>& each)
{
    // Per part: net in (kinds 1-3), net sold (kinds 4-6 but labour) and stock, from the monthly
    // totals; the rows the totals count differently (none on sets the ledger wrote) correct the
    // parts they belong to.
    struct Correction {
        double in = 0, sold = 0;
        qint64 inKeys = 0;
        bool offSold = false; // rows in the totals that are no part sold
    };
    QHash<QByteArray, Correction> corrections;
    QByteArray key;
    const QVariantList place = warehouse.isNull() ? QVariantList() : QVariantList{warehouse};
    const QByteArray inPlace = warehouse.isNull() ? QByteArray() : QByteArrayLiteral(" and W_Name=:v0");
    // The stock and, for every part, the catalogue's codes are read alongside the corrections and
    // the totals.
    SearchQuery k{QString(), {}};
    Where stockPlace(k);
    if (!warehouse.isNull())
        stockPlace.equals(QStringLiteral("W_Name"), warehouse);
    grid::RowsAhead stockRows(db, QStringLiteral("select P_ID,total(Part_SL) from Stock") + stockPlace.whereClause()
                                      + QStringLiteral(" group by P_ID order by P_ID"),
                              k.args, "vr");
    const bool everyPart = text.trimmed().isEmpty();
    std::optional<grid::RowsAhead> unnamed, named;
    if (everyPart) {
        named.emplace(db, "select rowid,P_ID,P_Name,P_Unit from PartBasic where P_ID<>'' order by P_ID", "ivvv");
        unnamed.emplace(db, "select rowid,P_ID,P_Name,P_Unit from PartBasic where P_ID=''", "ivvv"); // the few: where taken when no reader is free
    }
    {
        const QByteArray sql = QByteArrayLiteral("select P_ID,Zt,Sl from") + kOffTotalsRows + inPlace;
        db::Statement r(db, sql.constData());
        bindArgs(r, place);
        while (r.next()) {
            Correction& c = slot(corrections, codeKey(key, r.view(0)));
            if (r.integer(1) <= 3)
                c.in += r.real(2), ++c.inKeys; // a labour line of a goods-in kind: counted here only
            else
                c.sold -= r.real(2), c.offSold = true; // in the totals, but not a part sold
        }
    }
    // Whether a part with such rows has any part sold at all.
    const QByteArray soldSql = "select 1 from StockChange where Zt in (4,5,6) and wx_zt=0" + inPlace + " and P_ID=:v"
        + QByteArray::number(place.size()) + " limit 1";

    // The totals per part (read from the part index alone; a key stands for at least one row) and
    // the stock per part, both in code order, merged into one list; the catalogue then finds its
    // parts there, in its own order.
    SumsByCode sums;
    {
        SearchQuery t{QString(), {}};
        Where totals(t);
        if (!warehouse.isNull())
            totals.equals(QStringLiteral("W_Name"), warehouse);
        PartTotals m(db,
                     QStringLiteral("select P_ID,Zt,sl from StockMonth where Zt between 1 and 6") + totals.andClause()
                         + QStringLiteral(" order by P_ID"),
                     t.args);
        grid::RowsAhead& s = stockRows;
        // A stock row without a code joins no part.
        const auto nextCoded = [](grid::RowsAhead& st) {
            while (st.next())
                if (!st.isNull(0))
                    return true;
            return false;
        };
        bool inTotals = m.next(), inStock = nextCoded(s);
        while (inTotals || inStock) {
            const int c = !inTotals ? 1 : !inStock ? -1 : compareCodes(m.code(), s.view(0));
            PartSums p{};
            if (c <= 0)
                p.in = m.in(), p.sold = m.sold(), p.inKeys = m.inKeys(), p.soldKeys = m.soldKeys();
            if (c >= 0)
                p.qty = s.real(1), p.stocked = true;
            sums.add(c <= 0 ? m.code() : s.view(0), p);
            if (c <= 0)
                inTotals = m.next();
            if (c >= 0)
                inStock = nextCoded(s);
        }
    }

    // A part's line, when it has goods in or sold or stock.
    const auto lineOf = [&](QByteArrayView code, QByteArrayView name, QByteArrayView unit) -> std::optional<SlowLine> {
        const PartSums* p = sums.find(code);
        const Correction* c = nullptr;
        if (!corrections.isEmpty()) {
            const auto found = corrections.constFind(codeKey(key, code));
            if (found != corrections.constEnd())
                c = &*found;
        }
        if (!p && !c)
            return std::nullopt;
        double in = p ? p->in : 0, sold = p ? p->sold : 0;
        qint64 inKeys = p ? p->inKeys : 0, soldKeys = p ? p->soldKeys : 0;
        const bool stocked = p && p->stocked;
        if (c) {
            in += c->in, sold += c->sold, inKeys += c->inKeys;
            if (c->offSold) {
                db::Statement any(db, soldSql.constData());
                bindArgs(any, place);
                any.bind(int(place.size()) + 1, QString::fromUtf8(code));
                soldKeys = any.next() ? 1 : 0;
            }
        }
        if (inKeys <= 0 && soldKeys <= 0 && !stocked)
            return std::nullopt;
        SlowLine line{code, name, unit, Fixed4::fromDouble(in), Fixed4::fromDouble(sold), Fixed4::fromDouble(p ? p->qty : 0), {}};
        line.bl = turnoverRatio(line.xssl, line.jhsl);
        return line;
    };

    if (everyPart) {
        // Every part: the codes and names from their index in code order (a quarter of the
        // catalogue's pages, walked along the totals' order; the index leaves out the empty code,
        // read by itself), the lines then sent in the catalogue's own order.
        struct Kept {
            qint64 rowid;
            quint32 code, name, unit; // in texts
            SlowLine line;
        };
        reports::PrefixedTexts texts;
        std::vector<Kept> kept;
        for (grid::RowsAhead* ahead : {&*unnamed, &*named}) {
            grid::RowsAhead& r = *ahead;
            while (r.next())
                if (const std::optional<SlowLine> line = lineOf(r.view(1), r.view(2), r.view(3)))
                    kept.push_back({r.integer(0), texts.keep(r.view(1)), texts.keep(r.view(2)), texts.keep(r.view(3)), *line});
        }
        std::sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.rowid < b.rowid; });
        for (Kept& k : kept) {
            k.line.p_id = texts.at(k.code), k.line.p_name = texts.at(k.name), k.line.P_Unit = texts.at(k.unit);
            each(k.line);
        }
        return;
    }
    SearchQuery q{QStringLiteral("select p.P_ID,p.P_Name,p.P_Unit from PartBasic p"), {}};
    Where parts(q);
    parts.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    q.sql += parts.whereClause();
    db::Statement r(db, q.sql, q.args);
    while (r.next())
        if (const std::optional<SlowLine> line = lineOf(r.view(0), r.view(1), r.view(2)))
            each(*line);
}

QList<SlowRow> slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QList<SlowRow> rows;
    slowMovingParts(db, warehouse, text, [&rows](const SlowLine& l) {
        rows.append(SlowRow{QString::fromUtf8(l.p_id), QString::fromUtf8(l.p_name), QString::fromUtf8(l.P_Unit), l.jhsl, l.xssl, l.kcsl, l.bl});
    });
    return rows;
}

} // namespace salesreports
