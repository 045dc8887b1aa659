#include "salesreports/SalesFold.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

namespace salesreports {

QList<FoldRow> foldSales(const QList<FoldGroup>& groups)
{
    QList<FoldRow> rows;
    rows.reserve(groups.size());
    QHash<QString, qsizetype> at; // folded key -> row; keys compare ignoring case, as the grouping does
    at.reserve(groups.size());
    for (const FoldGroup& g : groups) {
        if (g.zt != 4 && g.zt != 5 && g.zt != 6)
            continue;
        const QString key = g.key.toCaseFolded();
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, rows.size());
            FoldRow r;
            r.key = g.key;
            r.name = g.name;
            r.info = g.info;
            r.price = g.price;
            rows.append(std::move(r));
        }
        FoldRow& r = rows[*it];
        if (g.zt == 5) {
            r.thsl -= g.qty;
            r.thje -= g.amount;
        } else {
            r.xssl += g.qty;
            r.xsje += g.amount;
        }
        r.zsl += g.qty;
        r.zje += g.amount;
        r.cb += g.cost;
        r.lr += g.amount - g.cost;
    }
    // Positions are sorted, not the rows: tens of thousands of rows of texts would be moved at
    // every pass.
    std::vector<qsizetype> order(std::size_t(rows.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&rows](qsizetype i, qsizetype j) {
        return rows.at(i).zje > rows.at(j).zje;
    });
    QList<FoldRow> sorted;
    sorted.reserve(rows.size());
    for (qsizetype i : order)
        sorted.append(std::move(rows[i]));
    return sorted;
}

} // namespace salesreports
