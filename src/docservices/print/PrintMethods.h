#pragma once
// The print family's methods as one table: what the windows name when they show a document
// again, and what the family fills for each. No widgets, no database.
#include "core/ledger/Outstanding.h"

#include <QList>
#include <QString>
#include <optional>

namespace docprint {

enum class Method { RK, TH, XS, XSTH, WXD, GJD, DBD, BSD, BYD, SKD, FKD };

struct MethodInfo {
    Method method;
    QString name;      // the method of the main window's family: "PrintRK"
    QString kind;      // the template it fills: "rkd"
    QString prefix;    // the two letters its documents' numbers start with: "RK"
    QList<int> kinds;  // the movement kinds (StockChange.Zt) of its documents; none for GJD, SKD, FKD
    // The kind its side's headers and journals give its documents (PJ_RK.Dj_zt and GhsFk.zt on
    // the supplier's side, PJ_CK.Dj_zt and KhFk.zt on the customer's); 0 for GJD, DBD, BSD, BYD.
    ledger::DocSide side = ledger::DocSide::Supplier;
    int docKind = 0;
};

// Every method, one row each, in the order of the enum.
const QList<MethodInfo>& methods();
// The row of a method; a value outside the enum throws std::invalid_argument.
const MethodInfo& info(Method method);
inline QString methodName(Method method) { return info(method).name; }

// The method that prints a StockChange kind: 1 and 2 the receipt, 3 the purchase return, 4 the
// sale, 5 the sales return, 6 the repair order, 7 and 8 the transfer, 9 the loss, 10 the
// overflow; none for other kinds.
std::optional<Method> methodForZt(int zt);
// The method of a side's document kind: the supplier's 1 the receipt, 2 the purchase return, 3
// the payment; the customer's 1 the sale, 2 the sales return, 3 the receipt, 4 the repair order;
// none for another kind.
std::optional<Method> methodForDocKind(ledger::DocSide side, int kind);
// The method whose documents' numbers start as id does ("RK…" the receipt, "CT…" the purchase
// return, …); none for another start.
std::optional<Method> methodForNumber(const QString& id);

} // namespace docprint
