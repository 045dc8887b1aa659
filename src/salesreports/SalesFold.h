#pragma once
// The fold of the sales analyses: grouped movement rows of sales (Zt 4), sales returns (Zt 5,
// quantities stored negative) and repair sales (Zt 6) turned into one row per key with the
// sold, returned and net figures, cost and profit. No database, no widgets.
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace salesreports {

using money::Fixed4;

// One group of the query: the movements of one key and kind.
struct FoldGroup {
    QString key;      // what rows are found by (a code or a name); compared ignoring case
    QString name;     // what the row shows
    QStringList info; // further texts of the row (unit, 规格, ...), from its first group
    int zt = 0;
    Fixed4 qty;       // Σ sl, signed
    Fixed4 amount;    // Σ sl × dj
    Fixed4 cost;      // Σ sl × cb
    Fixed4 price;     // the group's average price (the part page's "平均单价")
};

struct FoldRow {
    QString key, name;
    QStringList info;
    Fixed4 price;      // of the key's first group
    Fixed4 xssl, xsje; // sold (sales and repair sales)
    Fixed4 thsl, thje; // returned, positive
    Fixed4 zsl, zje;   // net
    Fixed4 cb, lr;     // net cost, net profit
    bool operator==(const FoldRow&) const = default;
};

// Folds the groups in the order given: a key met first starts a row (name, info and price of
// that group); kinds 4 and 6 add to the sold figures, kind 5 to the returned ones (as positive
// numbers); every group of these kinds adds its quantity, amount, cost and amount − cost to the
// net figures; a group of any other kind is skipped. The rows come ordered by net amount,
// largest first, rows of equal amount in the order they were started.
QList<FoldRow> foldSales(const QList<FoldGroup>& groups);

} // namespace salesreports
