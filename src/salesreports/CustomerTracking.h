#pragma once
// Customer sales tracking: every customer with its type, contact data and salesperson, the
// stamp of its last parts sale, the total billed and the debt, read once and then narrowed by
// one condition at a time. No widgets.
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

namespace salesreports {

using money::Fixed4;

struct TrackedCustomer {
    QString c_id, c_name, khlx, lxr, lxdh, ywy;
    QString xsrq; // the newest sale stamp as stored, or empty
    Fixed4 xsje;  // Σ YS_je
    Fixed4 qkje;  // Σ (YS_je − SS_je − YH_je − YFK_JE), less what receipts hold (ledger::heldSql)
    QString lxdz;
};

} // namespace salesreports
Q_DECLARE_TYPEINFO(salesreports::TrackedCustomer, Q_RELOCATABLE_TYPE);
namespace salesreports {

// Every customer (stopped ones too), left-joined to its customer type, in the order the
// database gives them. The last sale is the newest sales line (Zt 4, number "CK…"): repair and
// returns do not count. The money sums every header kind whose remark is not "POS销售"
// (headers without a remark count); the cash a receipt gave to documents since reversed is paid
// ahead. Throws db::DbError.
QList<TrackedCustomer> loadCustomerTracking(const QSqlDatabase& db);

// "=", ">", "<", "<>".
enum class Compare { Equal, Greater, Less, NotEqual };
bool compares(const Fixed4& value, Compare op, const Fixed4& amount);

struct TrackingCondition {
    enum Kind {
        NotSinceDays, // no sale after today − days (the last sale on that day itself is after it)
        NeverBought,
        Billed,       // xsje compared with amount
        Owing,        // qkje compared with amount
        NoDebt,       // qkje <= 0
    };
    Kind kind = NotSinceDays;
    int days = 0;
    Compare op = Compare::Equal;
    Fixed4 amount;
};

// Whether a row passes the condition; today is the day the days are counted back from.
bool passes(const TrackedCustomer& row, const TrackingCondition& c, const QDate& today);

} // namespace salesreports
