#pragma once
// Count cards: selling a card (jcxm with its PJ_CK header), booking uses (jcxf), and the list
// of card names (the one jcmc row).
#include "customers/CustomerService.h"

#include <QDate>
#include <QStringList>

namespace customers {

struct TopUp {
    QString customerId;
    QString customerName;
    QString cardName;   // trimmed before use; required
    qint64 count = 0;   // the whole-number part of the count entered
    money::Money amount;
    QString amountText; // the amount as typed, for the header's sm
    QString remark;
};

// One transaction: the jcxm row and a kind-1 PJ_CK header numbered by its time stamp (a second
// later while that number is taken). No balance, payment, stock or points change. Refused
// before it, as the dialog refuses them: no card name, a count or amount its boxes do not read
// ("请输入正确的数字！"), a customer not on record.
Outcome topUpCard(const ledger::Context& ctx, const TopUp& topUp);

struct CardUse {
    qint64 cardId = 0; // jcxm.id
    qint64 used = 0;
};

// One transaction over the rows in order: a row with 0 used is skipped; a negative use or one
// exceeding the count left (checked by the update itself) refuses the whole booking with the
// card's name. Each use writes a jcxf row with the count left after it.
Outcome useCards(const ledger::Context& ctx, const QString& customerId, const QList<CardUse>& uses, const QString& remark);

// The card names, one per line of the jcmc text.
QStringList cardNames(const QSqlDatabase& db);
// Replaces the jcmc text in one transaction.
void saveCardNames(const QSqlDatabase& db, const QString& text);

// A customer's count cards for the list: jcmc, rq, cs, je, sycs, bz, u_name (none for an empty code).
SearchQuery customerCardsQuery(const QString& customerId);
void customerCards(db::RowSink& into, const QSqlDatabase& db, const QString& customerId);
// A customer's card for booking uses.
struct CardToUse {
    qint64 id = 0;       // jcxm.id
    QString name;        // jcmc
    QString date;        // rq
    int left = 0;        // sycs
    money::Money amount; // je
    QString remark;      // bz
};
// A customer's cards in the order they were bought.
QList<CardToUse> cardsToUse(const QSqlDatabase& db, const QString& customerId);
// The uses between two days inclusive, in the order booked; a non-empty text must occur in the
// customer's code, name, phone or the plate.
SearchQuery cardUsesQuery(const QDate& from, const QDate& to, const QString& text);
void cardUses(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text);

} // namespace customers
