#pragma once
// Part lines summed in C++ where one read of the lines serves what grouped statements gave: each
// group adds its values in the order the statement's grouping added them (as the database's sum()
// of real values does) and is rounded as round(x,4) rounds it, so that the figures stay those of
// the statements. The parts that pass a report's part conditions are read from the catalogue once
// (or one by one when few). No widgets.
#include "platform/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <utility>
#include <vector>

namespace salesreports {

// round(v,4) of the database, as Fixed4: the nearest four-decimal value, worked out from the
// database's own decimal text of v where v lies within a hundredth of a unit of half a unit.
money::Fixed4 sqlRounded4(double v);

// Keys compared as NOCASE columns compare (ASCII letters folded), each with the texts it was read
// in: a group shows the text of its first line, and lines of one key may differ in case.
class FoldedKeys {
public:
    struct At {
        int key = -1;
        int text = 0; // which of the key's texts
    };
    // The key of utf8 and which of its texts it is (0: the first read); both made when new (keys
    // are numbered from 0 in the order they are made).
    At find(QByteArrayView utf8);
    // The key of utf8; -1 when none was made.
    int key(QByteArrayView utf8);
    QByteArrayView text(At at) const
    {
        return at.text == 0 ? QByteArrayView(m_first[std::size_t(at.key)]) : QByteArrayView(m_more[at.key][at.text - 1]);
    }
    int size() const { return int(m_first.size()); }

private:
    QHash<QByteArray, int> m_at;
    std::vector<QByteArray> m_first;       // per key
    QHash<int, QList<QByteArray>> m_more; // per key read in other cases, those texts
    QByteArray m_folded;
};

// The catalogue's rows of the parts that pass: one of P_ID, P_Name and P_NameShort contains text
// (blanks: any), P_Specifications is one of categories (empty: any). Columns P_ID, P_Name,
// P_Unit, P_Type, category name (twice where the category's node is named twice). all: every
// such part; one: the part whose code is bound after args.
struct PartsQuery {
    QString all, one;
    QVariantList args;
};
PartsQuery partsQuery(const QString& text, const QStringList& categories);

// A part's row of the catalogue: its texts as read (UTF-8).
struct CatalogueRow {
    QByteArrayView name, unit, type, note;
};

// Per key of a report's part codes, its catalogue rows that pass.
class CatalogueRows {
public:
    // Throws db::DbError.
    CatalogueRows(const QSqlDatabase& db, FoldedKeys& codes, const PartsQuery& q);
    bool has(int key) const { return count(key) > 0; }
    int count(int key) const { return m_of[std::size_t(key)].second; }
    // The key's i-th row; its views live as long as this.
    CatalogueRow row(int key, int i) const;

private:
    QByteArray m_text;                      // every row's texts, one after the other
    std::vector<std::array<int, 5>> m_rows; // per row, where its texts start and end
    std::vector<std::pair<int, int>> m_of;  // per key, its first row and count
};

} // namespace salesreports
