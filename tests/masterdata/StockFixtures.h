#pragma once
// Stock fixtures of the master-data tests: a receipt movement through the stock ledger and an
// injected failure.
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"

namespace testing {

// Two of partId received into warehouse at 10 (document "RK1"), in its own transaction.
inline void purchase(const ledger::Context& ctx, const QString& partId, const QString& warehouse)
{
    db::Transaction tx(ctx.db);
    ledger::StockLine l;
    l.docNo = QStringLiteral("RK1");
    l.kind = ledger::MoveKind::Purchase;
    l.partId = partId;
    l.warehouse = warehouse;
    l.qty = money::Fixed4::fromInt(2);
    l.price = money::Fixed4::fromInt(10);
    ledger::postStockLine(ctx, l);
    tx.commit();
}

// A trigger that makes the statement on the row fail.
inline void failOn(const QSqlDatabase& db, const QString& event, const QString& table, const QString& when)
{
    db::exec(db, QStringLiteral("create temp trigger fail_it before %1 on %2 when %3 begin select raise(abort,'injected'); end")
                     .arg(event, table, when));
}

} // namespace testing
