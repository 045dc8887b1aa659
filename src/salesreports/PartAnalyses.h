#pragma once
// The part analyses over all history: parts bought and then not sold (unsold parts), and each
// part's net quantity in against its net quantity sold and its stock (slow-moving parts). No
// widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>

#include <cstddef>
#include <functional>

namespace salesreports {

using money::Fixed4;
using reports::SearchQuery;

// "显示最后一次进货后 N 天内未销售的商品" / "进货后一直未销售的商品".
enum class UnsoldRule { NotSoldWithinDays, NeverSold };

struct UnsoldRow {
    QString p_id, p_name, dw, gg;
    Fixed4 kcsl;        // the part's stock over every warehouse
    QString jhrq;       // the newest purchase from that supplier, as stored
    QString xsrq;       // the part's last sale as stored, empty when none
    QString dwname, bz; // the supplier; the part's remark
};

} // namespace salesreports
Q_DECLARE_TYPEINFO(salesreports::UnsoldRow, Q_RELOCATABLE_TYPE);
namespace salesreports {

// One row per part and supplier it was bought from (purchase receipts; opening stock is no
// purchase), for parts with a stock row. NotSoldWithinDays lists a row when no sale or repair
// sale of the part falls from its last purchase to that moment plus days; NeverSold lists the
// parts without any sale (repair sales do not count). Rows by part code and supplier. Throws
// db::DbError.
QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days);

// The same rows as they are read: the texts as stored (UTF-8), valid during the call only.
struct UnsoldLine {
    QByteArrayView p_id, p_name, dw, gg;
    double kcsl; // rounded to four decimals
    QByteArrayView jhrq, xsrq, dwname, bz;
};
void unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days, const std::function<void(const UnsoldLine&)>& each);
// The same rows, each by its number: any of them, from any thread, while use runs.
class UnsoldRows {
public:
    virtual ~UnsoldRows() = default;
    virtual std::size_t size() const = 0;
    // Gives row i to use (its texts valid during the call only).
    virtual void line(std::size_t i, const std::function<void(const UnsoldLine&)>& use) const = 0;
};
void unsoldRead(const QSqlDatabase& db, UnsoldRule rule, int days, const std::function<void(const UnsoldRows&)>& use);

struct SlowRow {
    QString p_id, p_name, P_Unit;
    Fixed4 jhsl; // opening stock, purchases and purchase returns
    Fixed4 xssl; // sales, sales returns and repair part lines
    Fixed4 kcsl; // stock on hand
    Fixed4 bl;   // xssl ÷ jhsl × 100, 0 when jhsl is 0
};

} // namespace salesreports
Q_DECLARE_TYPEINFO(salesreports::SlowRow, Q_RELOCATABLE_TYPE);
namespace salesreports {

Fixed4 turnoverRatio(const Fixed4& sold, const Fixed4& in);
// Per part with movements of those kinds or a stock row, in catalogue order: the monthly totals
// of every month (and the rows they count differently), the stock, the ratio. warehouse null:
// every warehouse; text blanks: every part, else contained in the code, name or short name.
// Throws db::DbError.
QList<SlowRow> slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text);

// The same rows as they are read: the texts as stored (UTF-8), valid during the call only.
struct SlowLine {
    QByteArrayView p_id, p_name, P_Unit;
    Fixed4 jhsl, xssl, kcsl, bl;
};
void slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text,
                     const std::function<void(const SlowLine&)>& each);

} // namespace salesreports
