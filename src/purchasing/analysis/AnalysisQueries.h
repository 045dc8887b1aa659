#pragma once
// The supplier analyses: supplier events (PJ_RK headers of receipts, returns and payments),
// purchase prices (receipt lines, StockChange Zt 2) and this year's incoming goods per part and
// month (Zt 1 opening stock, 2 receipts, 3 returns). Every value is a bound parameter; date
// filters are ranges on the full date text.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <array>
#include <functional>

namespace purchasing {

using money::Fixed4;
using reports::SearchQuery;

// "所有事件", "进货事件", "退货事件", "付款事件": 0 is no condition, else Dj_zt.
struct SupplierEventFilter {
    QDate from;
    QDate to;
    int kind = 0;
    QString supplier; // null: any; else Provide_Name must equal it
};
// The headers with sjlx ("采购进货", "采购退货", "我方付款", else empty) and
// qk = YF_je - SF_je - YH_je - yfk_je, newest first; a payment's SF_je counts the cash it gave to
// receipts since reversed (ledger::heldSql).
SearchQuery supplierEvents(const SupplierEventFilter& f);

struct PriceFilter {
    QDate from;
    QDate to;
    QString text;           // blanks: none; else in the part code, name, short name or document number
    QStringList categories; // empty: any; else P_Specifications is one of them
};
// The receipt lines with zje = Dj × Sl; no order imposed.
SearchQuery purchasePriceLines(const PriceFilter& f);
// The lines the list shows (its ten columns), texts UTF-8 as stored and valid during the call
// only; Dj and Sl as stored, zje rounded to four decimals; NULL numbers as 0. Unfiltered, the
// lines come by date in the order they were written, and each finds its part in the catalogue
// read once (a look-up per line costs more than the lines); filtered, as purchasePriceLines
// gives them. Throws db::DbError.
struct PriceLine {
    QByteArrayView id, Date_Time, DW_Name, W_Name, P_ID, P_Name, P_Unit;
    double Dj, Sl, zje;
};
void purchasePriceRows(const QSqlDatabase& db, const PriceFilter& f, const std::function<void(const PriceLine&)>& each);

struct MonthlyFilter {
    int year = 0;
    QStringList categories; // empty: any
    QString warehouse;      // null: any
    QString supplier;       // null: any; else DW_Name must equal it
    QString text;           // blanks: none; else in the part code, name or short name
};
// Groups per part and month (mon = "yyyy-mm"): sl = sum Sl, je = sum Sl × Dj.
SearchQuery monthlyPurchaseGroups(const MonthlyFilter& f);

struct MonthlyRow {
    QString spid, spmc, dw, gg;
    Fixed4 zsl, zje;
    std::array<Fixed4, 12> sl{}, je{};
};
struct MonthlyGroup {
    QString spid, spmc, dw, gg;
    int month = 0; // 1..12
    Fixed4 qty, amount;
};
// Folds the groups in the order given: a part met first starts a row; each group sets its
// month and adds to the year's totals.
QList<MonthlyRow> foldMonths(const QList<MonthlyGroup>& groups);
// The groups of a statement giving spid, spmc, dw, gg, the date, quantity and amount, folded.
// Throws db::DbError.
QList<MonthlyRow> monthlyRows(const QSqlDatabase& db, const SearchQuery& q);
// The query and the fold. Throws db::DbError.
QList<MonthlyRow> monthlyPurchases(const QSqlDatabase& db, const MonthlyFilter& f);

} // namespace purchasing
