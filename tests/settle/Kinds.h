#pragma once
// The two kinds the settlement tests run for: the supplier payment and the customer receipt,
// each with its seed, its open documents by letter and the tables the checks read.
#include "core/ledger/Outstanding.h"
#include "purchasing/payment/PaymentPosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "settle/Seed.h"

#include <QtTest>

namespace settletest {

struct Kind {
    QString tag; // "supplier" / "customer"
    const settle::Side& side;
    void (*seed)(const QSqlDatabase& db);
    QString counterpart, other, unknown;
    // The three open documents of the seed: A owes 100, B is the oldest and owes 50, C owes
    // 30.8333 and shares A's time stamp.
    QString a, b, c;
    QString docTable, journalTable, balanceTable;
    QString balanceSql;  // the counterpart's balance by :v0
    QString outstanding; // a document's outstanding amount over docTable's columns
    QString idColumn;
    QString prefix;

    QString letter(QString id) const
    {
        return id.replace(a, QStringLiteral("A")).replace(b, QStringLiteral("B")).replace(c, QStringLiteral("C"));
    }
    QStringList ids(const QString& letters) const
    {
        QStringList out;
        for (const QChar l : letters)
            out << (l == u'A' ? a : l == u'B' ? b : c);
        return out;
    }
};

inline const Kind& supplier()
{
    static const Kind k{QStringLiteral("supplier"),
                        payment::supplierSide(),
                        &paytest::seed,
                        paytest::kSupplier,
                        QStringLiteral("G2"),
                        QStringLiteral("G9"),
                        paytest::kR1,
                        paytest::kR2,
                        paytest::kR3,
                        QStringLiteral("PJ_RK"),
                        QStringLiteral("GhsFk"),
                        QStringLiteral("ProvideBasic"),
                        QStringLiteral("select Provide_Money from ProvideBasic where Provide_id=:v0"),
                        ledger::outstandingSql(ledger::DocSide::Supplier),
                        QStringLiteral("Provide_id"),
                        QStringLiteral("FK")};
    return k;
}

inline const Kind& customer()
{
    static const Kind k{QStringLiteral("customer"),
                        receipt::customerSide(),
                        &receipttest::seed,
                        receipttest::kCustomer,
                        QStringLiteral("K2"),
                        QStringLiteral("K9"),
                        receipttest::kS1,
                        receipttest::kW2,
                        receipttest::kS3,
                        QStringLiteral("PJ_CK"),
                        QStringLiteral("KhFk"),
                        QStringLiteral("CustomerBasic"),
                        QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"),
                        ledger::outstandingSql(ledger::DocSide::Customer),
                        QStringLiteral("C_id"),
                        QStringLiteral("SK")};
    return k;
}

// The kinds by index, for a data column "kind".
inline const Kind& kind(int i) { return i == 0 ? supplier() : customer(); }
inline const char* kindTag(int i) { return i == 0 ? "supplier" : "customer"; }

// A row of a kind, "supplier: name" or "customer: name" (the kind alone without a name), with
// the kind's index first.
inline QTestData& row(int k, const char* name)
{
    return (*name ? QTest::addRow("%s: %s", kindTag(k), name) : QTest::addRow("%s", kindTag(k))) << k;
}

} // namespace settletest
