#include "salesreports/SalesFold.h"

#include <QHash>
#include <algorithm>

namespace salesreports {

QList<FoldRow> foldSales(const QList<FoldGroup>& groups)
{
    QList<FoldRow> rows;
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
    std::stable_sort(rows.begin(), rows.end(), [](const FoldRow& a, const FoldRow& b) { return a.zje > b.zje; });
    return rows;
}

} // namespace salesreports
