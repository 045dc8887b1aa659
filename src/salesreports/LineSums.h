#pragma once
// Part lines summed in C++ where one read of the lines serves what grouped statements gave: each
// group adds its values in the order the statement's grouping added them (as the database's sum()
// of real values does) and is rounded as round(x,4) rounds it, so that the figures stay those of
// the statements. A line comes with its part's row in the catalogue (the lines are joined to the
// catalogue where a report's part conditions apply, else its code is found there once), so parts
// are told apart by number, and the catalogue's columns are read once for the parts met (or part
// by part when few). No widgets.
#include "docservices/reports/CodeOrder.h"
#include "platform/Money.h"
#include "platform/grid/SideRead.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlDatabase>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace db {
class Statement;
}

namespace salesreports {

// Keys compared as NOCASE columns compare (ASCII letters folded), each shown as first read.
class FoldedKeys {
public:
    // The key of utf8, made when new (keys are numbered from 0 in the order they are made).
    int find(QByteArrayView utf8);
    QByteArrayView text(int key) const { return m_first[std::size_t(key)]; }
    int size() const { return int(m_first.size()); }

private:
    QHash<QByteArray, int> m_at;
    std::vector<QByteArray> m_first; // per key
    QByteArray m_folded;
    // The last text asked for, byte for byte, and its key: a document's lines name the same one.
    QByteArray m_last;
    int m_lastKey = -1;
};

// Keys 0 to n - 1 in the order of the texts they are shown by (text(key), compared as NOCASE
// compares; no two alike).
template <class Text>
std::vector<int> inCodeOrder(int n, Text text)
{
    // The first eight bytes folded, as one number, decide most comparisons.
    std::vector<std::pair<quint64, int>> keyed(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        keyed[std::size_t(i)] = {reports::codePrefixOf(text(i)), i};
    std::sort(keyed.begin(), keyed.end(), [&text](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return reports::compareCodes(text(a.second), text(b.second)) < 0;
    });
    std::vector<int> out(std::size_t(n), 0);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        out[i] = keyed[i].second;
    return out;
}

// Parts met in the lines, by their row in the catalogue, numbered from 0 as first met.
class PartsMet {
public:
    // The part of the catalogue's row id, made when new.
    int find(qint64 id);
    int size() const { return int(m_id.size()); }
    qint64 id(int part) const { return m_id[std::size_t(part)]; }

private:
    std::vector<int> m_at; // per row id, its part + 1 (0: none); ids past it in m_far
    QHash<qint64, int> m_far;
    std::vector<qint64> m_id;
};

// The catalogue's row of a part code as a join on P_ID finds it (ASCII letters folded, as P_ID's
// NOCASE compares): while few codes are met each is looked up through the code's index, then the
// catalogue's codes are read once (read ahead, alongside the look-ups, once half as many are
// met); every code is found once (a join looks it up per line).
class CatalogueIds {
public:
    explicit CatalogueIds(const QSqlDatabase& db);
    ~CatalogueIds();
    // The row id of code's part, or -1 when the catalogue has none (a null code has none).
    // Throws db::DbError.
    qint64 find(QByteArrayView code);
    // Starts the read of every code alongside now (a read that will meet many).
    void readAhead();

private:
    // A code known: what decides most look-ups in its slot (the hash's high bits with the length,
    // up to 255, in the low eight; the first eight bytes folded, as one number; the row id), the
    // rest of a longer code's bytes in m_codes.
    struct Slot {
        quint32 tag = 0, code = 0; // code: its number + 1 (0: an empty slot)
        quint64 head = 0;
        qint64 id = 0;
    };
    struct Rest {
        quint32 at, size; // the bytes past the first eight
        quint32 hash;
    };
    qint64* slotOf(QByteArrayView folded, quint32 hash);
    void add(QByteArrayView folded, quint32 hash, qint64 id);
    void readAll();

    QSqlDatabase m_db;
    std::unique_ptr<db::Statement> m_lookUp; // prepared on the first look-up
    std::optional<grid::RowsAhead> m_ahead;  // every code with its row id, read ahead
    std::string m_codes;
    std::string m_folded;
    std::vector<Rest> m_known; // per code
    std::vector<Slot> m_slots; // at most half full
    bool m_all = false;        // every code of the catalogue known: one not known has no part
};

// The day that halves the days from the first to the last of a kind's part lines (Zt 4 to 6,
// wx_zt 0) stamped within the range, as "yyyy-MM-dd": a read of them split there reads the same
// lines in the same order. Empty when they are on one day or there are none.
QString middleDay(const QSqlDatabase& db, int kind, const QDate& from, const QDate& to);

// Texts kept one after the other, each found by its number.
class Texts {
public:
    int add(QByteArrayView utf8)
    {
        m_end.push_back(int(m_text.size()) + int(utf8.size()));
        m_text.append(utf8);
        return int(m_end.size()) - 1;
    }
    QByteArrayView at(int i) const
    {
        const int from = i == 0 ? 0 : m_end[std::size_t(i) - 1];
        return QByteArrayView(m_text).sliced(from, m_end[std::size_t(i)] - from);
    }
    void clear() { m_text.clear(), m_end.clear(); }

private:
    QByteArray m_text;
    std::vector<int> m_end;
};

// A part's row of the catalogue: its texts as read (UTF-8).
struct CatalogueRow {
    QByteArrayView name, unit, type, note;
};

// The catalogue's rows of the parts met: P_Name, P_Unit, P_Type and the category's name (a part
// has two rows where its category's node is named twice).
class CatalogueRows {
public:
    // Its statements read ahead while the parts are met, once as many are met as make the
    // catalogue read whole. Made before the lines are read.
    class Ahead {
    public:
        explicit Ahead(const QSqlDatabase& db);
        // parts met so far (called as each new one is met).
        void met(int parts)
        {
            if (parts == kReadWhole)
                startCatalogue();
        }

    private:
        friend class CatalogueRows;
        static constexpr int kReadWhole = 2000; // from this many parts the catalogue is read once
        void startCatalogue();
        QSqlDatabase m_db;
        std::optional<grid::RowsAhead> m_categories, m_catalogue;
    };
    // Throws db::DbError.
    CatalogueRows(const QSqlDatabase& db, const PartsMet& parts, Ahead* ahead = nullptr);
    int count(int part) const { return m_of[std::size_t(part)].second; }
    // The part's i-th row; its views live as long as this.
    CatalogueRow row(int part, int i) const;

private:
    Texts m_texts;                         // four per row
    std::vector<std::pair<int, int>> m_of; // per part, its first row and count
};

} // namespace salesreports
