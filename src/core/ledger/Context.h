#pragma once
// What every ledger writer is handed: the connection, the operator, the clock and the
// parameters a posting runs with. A posting builds one per document; tests fix the clock.
#include "platform/Money.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <functional>

namespace ledger {

struct Params {
    std::int64_t jfje = 0; // points rule: an amount of jfje earns jfjf points
    std::int64_t jfjf = 0;
    money::Money purchasePriceTS; // price alarm above the last purchase price; 0: off
    bool fkc = false;             // goods may go out when stock is short
    bool ckts = false;            // ask before posting a line short of stock
};

struct Context {
    QSqlDatabase db;
    QString operatorName; // Users.U_Name, written into every row
    QString operatorCode; // the two-character code inside document numbers
    std::function<QDateTime()> clock; // empty: the system clock
    Params params;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

} // namespace ledger
