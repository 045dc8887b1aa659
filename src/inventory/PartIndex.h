#pragma once
// Rows found by part code as the database compares codes (NOCASE: ASCII letters folded), for
// services that read a table in one pass and merge another into it in memory. No widgets.
#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <algorithm>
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
    out.assign(code.data(), std::size_t(code.size()));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
}

// Code to row position; a code seen twice keeps its first row. find() remembers its last answer,
// so grouped rows of one part cost one lookup.
class PartIndex {
public:
    void reserve(std::size_t n) { m_at.reserve(n); }
    // The position of code, added at `at` when new.
    int add(QByteArrayView code, int at)
    {
        foldCode(code, m_key);
        return m_at.try_emplace(m_key, at).first->second;
    }
    int find(QByteArrayView code)
    {
        const std::string_view raw(code.data(), std::size_t(code.size()));
        if (m_hasLast && raw == m_lastCode)
            return m_last;
        m_hasLast = true;
        m_lastCode.assign(raw);
        foldCode(code, m_key);
        const auto it = m_at.find(m_key);
        m_last = it == m_at.end() ? -1 : it->second;
        return m_last;
    }
    // The folded form of the code last added or looked up.
    const std::string& lastKey() const { return m_key; }

private:
    std::unordered_map<std::string, int> m_at;
    std::string m_key, m_lastCode;
    int m_last = -1;
    bool m_hasLast = false;
};

// Room for a row per part of the catalogue, for a list of them that is searched by nothing: its
// rows are large, and a list grown a row at a time copies them over and over.
template <typename Row> void reserveForCatalogue(const QSqlDatabase& db, QList<Row>& rows)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select count(*) from PartBasic"));
    if (q.next())
        rows.reserve(q.value(0).toLongLong());
}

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
template <typename Row> void sortByKeys(QList<Row>& rows, const std::vector<std::string>& keys)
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
