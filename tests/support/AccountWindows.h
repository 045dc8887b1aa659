#pragma once
// The balances the accounts windows and the payment and receipt dialogs show, against the
// balances stored with the suppliers and customers. Links the payment and receipt services.
#include "platform/Db.h"
#include "platform/Money.h"
#include "purchasing/payment/PaymentPosting.h"
#include "purchasing/payment/SupplierAccounts.h"
#include "sales/receipt/CustomerAccounts.h"
#include "sales/receipt/ReceiptPosting.h"

#include <QHash>
#include <QStringList>

namespace testing {

// The balance "付款账务" / "收款账务" shows per supplier / customer over all accounts (summed over
// its rows, should it have several names).
inline QHash<QString, money::Money> summaryBalances(const QSqlDatabase& db, bool supplier)
{
    settle::AccountsFilter all;
    all.allAccounts = true;
    const settle::SearchQuery summary = supplier ? payment::supplierSummary(all) : receipt::customerSummary(all);
    QHash<QString, money::Money> out;
    QSqlQuery q = db::exec(db, summary.sql, summary.args);
    while (q.next())
        out[q.value(0).toString()] += money::Money::fromVariant(q.value(supplier ? QStringLiteral("qk") : QStringLiteral("je")));
    return out;
}

// The balance the same window's list of the counterpart's documents adds up to: each document's
// 欠款金额, less 客户预付, plus 预付款扣除 on the customer side.
inline money::Money documentsBalance(const QSqlDatabase& db, bool supplier, const QString& id)
{
    settle::AccountsFilter all;
    all.allAccounts = true;
    const settle::SearchQuery docs = supplier ? payment::supplierDocuments(all, id) : receipt::customerDocuments(all, id);
    money::Money out;
    QSqlQuery q = db::exec(db, docs.sql, docs.args);
    while (q.next()) {
        const auto v = [&q](const char* name) { return money::Money::fromVariant(q.value(QString::fromLatin1(name))); };
        out += supplier ? v("qk") : v("qk") - v("yf") + v("yfk_je");
    }
    return out;
}

// The balance the payment / receipt dialog's box shows for the counterpart (negative: paid ahead).
inline money::Money dialogBalance(const QSqlDatabase& db, bool supplier, const QString& id)
{
    const settle::Side& side = supplier ? payment::supplierSide() : receipt::customerSide();
    return side.balance(settle::counterpartTotals(db, side, id));
}

// One line per supplier or customer whose balance the accounts window, its documents or the
// dialog show otherwise than its stored Provide_Money / C_Money; empty when all agree.
inline QStringList accountWindowBreaches(const QSqlDatabase& db)
{
    QStringList out;
    for (const bool supplier : {true, false}) {
        const QHash<QString, money::Money> summary = summaryBalances(db, supplier);
        QSqlQuery q = db::exec(db, supplier ? QStringLiteral("select Provide_id,Provide_Money from ProvideBasic")
                                            : QStringLiteral("select C_ID,C_Money from CustomerBasic"));
        while (q.next()) {
            const QString id = q.value(0).toString();
            const money::Money stored = money::Money::fromVariant(q.value(1));
            const money::Money window = summary.value(id), documents = documentsBalance(db, supplier, id),
                               dialog = dialogBalance(db, supplier, id);
            if (window != stored || documents != stored || dialog != stored)
                out << QStringLiteral("%1 %2: balance %3, accounts window %4, its documents %5, dialog %6")
                           .arg(supplier ? QStringLiteral("supplier") : QStringLiteral("customer"), id, stored.toString(4),
                                window.toString(4), documents.toString(4), dialog.toString(4));
        }
    }
    return out;
}

} // namespace testing
