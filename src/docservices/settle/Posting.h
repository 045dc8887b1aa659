#pragma once
// A payment to a supplier or a receipt from a customer: what the dialog reads (the
// counterpart, its totals, its open documents), the checks, and the posting in one
// transaction. A Side describes the counterpart kind; the code is the same for both. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/Outstanding.h"
#include "docservices/settle/Allocation.h"

#include <QDate>
#include <optional>
#include <stdexcept>

namespace settle {

struct Counterpart {
    QString id;
    QString name;
    QString tel;
    QString linkman;
};

// Sums over every document of the counterpart (every kind); settled counts what its payments or
// receipts hold of the cash they gave to documents since reversed.
struct Totals {
    Money due, settled, discount, prepayment;
};

// A journal row of the posting (GhsFk / KhFk, zt 3).
struct JournalRow {
    QString number;   // Fk_ID: the paying document
    QString paidId;   // FkTo_ID
    QString dateTime;
    QString counterpartId;
    QString counterpartName;
    QString handler;
    QString settlement;
    Money cash;
    Money discount;
};

// What differs between the supplier and the customer side. The statements are fixed texts of
// our own; every value is bound.
struct Side {
    QString findSql;    // id, name, tel, linkman where id=:v0
    QString totalsSql;  // total due, settled (with what its payments or receipts hold, see
                        // ledger::heldSql), discount, prepayment where id=:v0
    QString openSql;    // the open documents of :v0 by date then number: id, Date_Time, due,
                        // settled, discount, prepayment, kind, W_Name, InvoiceNO, handler,
                        // Settlement, bz
    QString settleSql;  // a ticked document: settled :v0, discount :v1, id :v2
    QString headerSql;  // the header: id, Date_Time, counterpart id and name, settled, discount,
                        // handler, bz, Settlement, amount, Sm, discount, operator
    QString prefix;         // "FK" / "SK"
    QString noCounterpart;  // "请选择供货商！"
    QString amountCaption;  // "付款金额"
    QString smHead;         // "付款:[" settlement
    QString smTo;           // "]付款给[" name "]"
    QString logKind;        // "采购付款"
    // The counterpart's balance shown beside the totals (negative: prepaid).
    Money (*balance)(const Totals& t) = nullptr;
    void (*changeBalance)(const ledger::Context& ctx, const QString& id, Money delta) = nullptr;
    void (*writeJournal)(const ledger::Context& ctx, const JournalRow& row) = nullptr;
};

std::optional<Counterpart> findCounterpart(const QSqlDatabase& db, const Side& side, const QString& id);
Totals counterpartTotals(const QSqlDatabase& db, const Side& side, const QString& id);
// The counterpart's documents that still owe something, by date then number.
QList<OpenDocument> openDocuments(const QSqlDatabase& db, const Side& side, const QString& id);

// A paid document's header as its payment history shows it.
struct HistoryHeader {
    QString counterpart, dateTime, id, remark;
    Money due, settled, discount, outstanding; // outstanding: as the open documents count it
};
// The supplier's (PJ_RK) or the customer's (PJ_CK) document docNo; none when there is no such
// document.
std::optional<HistoryHeader> historyHeader(const QSqlDatabase& db, ledger::DocSide side, const QString& docNo);

struct Document {
    QString counterpartId;
    QDate date;
    Money amount;   // 付款金额 / 收款金额
    Money discount; // 优惠金额
    QString settlement;
    QString handler;
    QString remark;     // 附加内容
    QStringList ticked; // documents ticked, by number
};

enum class Field { None, Counterpart, Settlement, Handler, Amount, Discount, Date };

struct Problem {
    Field field = Field::None;
    QString message;
    bool ok() const { return field == Field::None; }
};

// The checks before the confirmation, in the dialog's order; then what its boxes cannot hold
// (an amount beyond what they take, a date the date box does not offer).
Problem check(const QSqlDatabase& db, const Side& side, const Document& doc);

// A posting refused inside the transaction (the checks, a ticked document that owes nothing any
// more); nothing was written.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

struct Posted {
    QString number;   // prefix + yyyyMMddhhmmss
    QString dateTime; // the header's Date_Time
    QString counterpartName;
    Allocation allocation; // as booked
};

// Posts in one BEGIN IMMEDIATE transaction: the open documents are read afresh and the
// allocation recomputed in list order over the ticked ones; the journal rows, the documents'
// settled and discount amounts, the header, the counterpart's balance (lowered by amount +
// discount), the remainder row and the log line. Throws Refused or db::DbError; nothing is
// written then.
Posted post(const ledger::Context& ctx, const Side& side, const Document& doc);

} // namespace settle
