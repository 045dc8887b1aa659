#pragma once
// Rows found by part code as the database compares codes (NOCASE: ASCII letters folded), for
// services that read a table in one pass and merge another into it in memory. No widgets.
#include "docservices/reports/CodeOrder.h"
#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include <string>
#include <string_view>
#include <unordered_map>

namespace inventory::detail {

inline QString foldCode(QString code)
{
    for (QChar& c : code)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return code;
}

// A code's UTF-8 bytes folded into out; two codes the database takes as equal fold alike, and
// folded codes compare bytewise in the database's order.
inline void foldCode(QByteArrayView code, std::string& out)
{
    out.clear();
    reports::appendFolded(out, code);
}

// Code to row position; a code seen twice keeps its first row. find() remembers its last answer,
// so grouped rows of one part cost one lookup. An open-addressing table over the folded codes,
// kept end to end in one buffer: a lookup touches a slot and the code it holds, where a node-based
// map of a catalogue's codes missed the cache several times a row.
class PartIndex {
public:
    void reserve(std::size_t n)
    {
        if (n * 2 > m_slots.size())
            rehash(n * 2);
        m_codes.reserve(n * 12);
    }
    // The position of code, added at `at` when new.
    int add(QByteArrayView code, int at)
    {
        m_hasLast = false;
        if ((m_count + 1) * 2 > m_slots.size())
            rehash(std::max<std::size_t>(m_slots.size() * 2, 1024));
        Slot& s = slotOf(fold(code));
        if (s.at >= 0)
            return s.at;
        s = Slot{m_hash, std::uint32_t(m_codes.size()), std::uint32_t(m_key.size()), at};
        m_codes += m_key;
        ++m_count;
        return at;
    }
    int find(QByteArrayView code)
    {
        const std::string_view raw(code.data(), std::size_t(code.size()));
        if (m_hasLast && raw == m_lastCode)
            return m_last;
        m_hasLast = true;
        m_lastCode.assign(raw);
        m_last = m_count ? slotOf(fold(code)).at : (fold(code), -1);
        return m_last;
    }
    // The folded form of the code last added or looked up.
    const std::string& lastKey() const { return m_key; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t offset = 0, length = 0; // the folded code in m_codes
        int at = -1;                          // -1: empty
    };

    // Folds code into m_key and hashes it (FNV-1a, its bits spread); returns the hash.
    std::uint64_t fold(QByteArrayView code)
    {
        foldCode(code, m_key);
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : m_key)
            h = (h ^ std::uint8_t(c)) * 1099511628211ull;
        h ^= h >> 32;
        h *= 0x9E3779B97F4A7C15ull;
        return m_hash = h ^ (h >> 29);
    }
    // The slot holding m_key, or the empty one where it would go.
    Slot& slotOf(std::uint64_t hash)
    {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = m_slots[i];
            if (s.at < 0
                || (s.hash == hash && s.length == m_key.size() && std::memcmp(m_codes.data() + s.offset, m_key.data(), s.length) == 0))
                return s;
        }
    }
    void rehash(std::size_t atLeast)
    {
        std::size_t size = 1024;
        while (size < atLeast)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        const std::size_t mask = size - 1;
        for (const Slot& s : old) {
            if (s.at < 0)
                continue;
            std::size_t i = s.hash & mask;
            while (m_slots[i].at >= 0)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    std::string m_codes; // the folded codes end to end
    std::size_t m_count = 0;
    std::uint64_t m_hash = 0;
    std::string m_key, m_lastCode;
    int m_last = -1;
    bool m_hasLast = false;
};

// Codes kept in the database's order (folded, bytewise), each with its row position, for rows
// read along a part index: a lookup walks on from the last one, so rows that come in code order
// touch the list in sequence, where a hash table missed the cache on every part. Rows in any
// other order are found by binary search. Add codes with rising rows, in code order where the
// list comes so (finish() sorts the rest in); a code added twice keeps its first row.
class SortedCodes {
public:
    void reserve(std::size_t n)
    {
        m_entries.reserve(n);
        m_codes.reserve(n * 12);
    }
    // Adds code for row `at`; returns the row it is kept for (the earlier one of a repeated code
    // added right after it).
    int add(QByteArrayView code, int at)
    {
        m_hasLast = false;
        const std::size_t offset = m_codes.size();
        m_codes.append(code.data(), std::size_t(code.size()));
        for (std::size_t i = offset; i < m_codes.size(); ++i)
            if (m_codes[i] >= 'A' && m_codes[i] <= 'Z')
                m_codes[i] = char(m_codes[i] + ('a' - 'A'));
        const Entry e{std::uint32_t(offset), std::uint32_t(code.size()), at};
        if (!m_entries.empty()) {
            const int c = codeOf(m_entries.back()).compare(codeOf(e));
            if (c == 0) {
                m_codes.resize(offset);
                return m_entries.back().at;
            }
            if (c > 0)
                m_sorted = false;
        }
        m_entries.push_back(e);
        return at;
    }
    // Puts codes added out of order in order, the first row of a repeated code kept. The codes
    // that broke the order are sorted alone and merged in: a list nearly in order costs a pass.
    void finish()
    {
        m_hasLast = false;
        if (m_sorted)
            return;
        const auto less = [this](const Entry& x, const Entry& y) { return codeOf(x) < codeOf(y); };
        std::vector<Entry> inOrder, rest;
        inOrder.reserve(m_entries.size());
        for (const Entry& e : m_entries)
            (inOrder.empty() || !less(e, inOrder.back()) ? inOrder : rest).push_back(e);
        std::stable_sort(rest.begin(), rest.end(), less);
        m_entries.clear();
        std::merge(inOrder.begin(), inOrder.end(), rest.begin(), rest.end(), std::back_inserter(m_entries), less);
        // Of a repeated code, the row added first.
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (out > 0 && codeOf(m_entries[out - 1]) == codeOf(m_entries[i]))
                m_entries[out - 1].at = std::min(m_entries[out - 1].at, m_entries[i].at);
            else
                m_entries[out++] = m_entries[i];
        }
        m_entries.resize(out);
        m_sorted = true;
    }
    std::size_t size() const { return m_entries.size(); }
    // Whether every code came in order so far.
    bool inOrder() const { return m_sorted; }
    // The row of code, -1 when it is not listed.
    int find(QByteArrayView code)
    {
        const int k = position(code);
        return k < 0 ? -1 : m_entries[std::size_t(k)].at;
    }
    // The place of code in the order, -1 when it is not listed.
    int position(QByteArrayView code)
    {
        const std::string_view raw(code.data(), std::size_t(code.size()));
        // Rows in code order: the part of the row before, or the next one.
        const std::size_t n = m_entries.size();
        if (m_finger < n && m_last == int(m_finger) && sameFolded(raw, codeOf(m_entries[m_finger])))
            return m_last;
        if (m_finger + 1 < n && m_last == int(m_finger) && sameFolded(raw, codeOf(m_entries[m_finger + 1]))) {
            m_hasLast = false;
            return m_last = int(++m_finger);
        }
        if (m_hasLast && raw == m_lastCode)
            return m_last;
        m_lastCode.assign(raw);
        m_hasLast = true;
        m_key.assign(raw);
        for (char& c : m_key)
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        const std::string_view key(m_key);
        // From the last place: a step or a few ahead for rows in order, else a binary search.
        std::size_t lo = 0, hi = n; // the code is in [lo, hi) if listed
        if (m_finger < n) {
            const int c = codeOf(m_entries[m_finger]).compare(key);
            if (c == 0)
                return m_last = int(m_finger);
            if (c < 0) {
                lo = m_finger + 1;
                std::size_t step = 1;
                while (lo + step <= n && codeOf(m_entries[lo + step - 1]).compare(key) < 0) {
                    lo += step;
                    step *= 2;
                }
                hi = std::min(n, lo + step);
            } else {
                hi = m_finger;
            }
        }
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (codeOf(m_entries[mid]).compare(key) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        m_finger = std::min(lo, n ? n - 1 : 0);
        m_last = lo < n && codeOf(m_entries[lo]) == key ? int(lo) : -1;
        return m_last;
    }
    // The row at a place of the order.
    int rowAt(std::size_t k) const { return m_entries[k].at; }

private:
    struct Entry {
        std::uint32_t offset, length; // the folded code in m_codes
        int at;
    };
    std::string_view codeOf(const Entry& e) const { return std::string_view(m_codes).substr(e.offset, e.length); }
    // Whether raw folds to the folded code f.
    static bool sameFolded(std::string_view raw, std::string_view f)
    {
        if (raw.size() != f.size())
            return false;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const char c = raw[i] >= 'A' && raw[i] <= 'Z' ? char(raw[i] + ('a' - 'A')) : raw[i];
            if (c != f[i])
                return false;
        }
        return true;
    }

    std::vector<Entry> m_entries;
    std::string m_codes;
    std::string m_key, m_lastCode;
    std::size_t m_finger = 0;
    int m_last = -1;
    bool m_hasLast = false, m_sorted = true;
};

// Room for a row per part of the catalogue, for a list of them that is searched by nothing: its
// rows are large, and a list grown a row at a time copies them over and over.
inline qsizetype catalogueSize(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select count(*) from PartBasic"));
    return q.next() ? q.value(0).toLongLong() : 0;
}
template <typename Row> void reserveForCatalogue(const QSqlDatabase& db, QList<Row>& rows) { rows.reserve(catalogueSize(db)); }
template <typename T> void reserveForCatalogue(const QSqlDatabase& db, std::vector<T>& v) { v.reserve(std::size_t(catalogueSize(db))); }

// Texts that repeat from row to row (units, names, places), made once: a value seen before shares
// its QString. Past a bound it only looks up, for a column that hardly repeats.
class SharedTexts {
public:
    QString operator()(QByteArrayView utf8)
    {
        if (utf8.isNull())
            return {};
        const QByteArray probe = QByteArray::fromRawData(utf8.data(), utf8.size());
        if (const auto it = m_texts.constFind(probe); it != m_texts.constEnd())
            return *it;
        QString text = QString::fromUtf8(utf8);
        if (m_texts.size() < kBound)
            m_texts.insert(utf8.toByteArray(), text);
        return text;
    }

private:
    static constexpr qsizetype kBound = 8192;
    QHash<QByteArray, QString> m_texts;
};

// Puts rows in the order of their keys, in place (rows are swapped, never copied).
template <typename Row, typename Key> void sortByKeys(QList<Row>& rows, const std::vector<Key>& keys)
{
    std::vector<int> order(keys.size(), 0);
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&keys](int x, int y) { return keys[std::size_t(x)] < keys[std::size_t(y)]; });
    // Position i takes the row at order[i]: each cycle of the permutation is walked once.
    std::vector<bool> done(order.size(), false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (done[i])
            continue;
        std::size_t at = i;
        while (!done[std::size_t(order[at])] && std::size_t(order[at]) != i) {
            std::swap(rows[qsizetype(at)], rows[qsizetype(order[at])]);
            done[at] = true;
            at = std::size_t(order[at]);
        }
        done[at] = true;
    }
}

} // namespace inventory::detail
