#pragma once
// Sales ("配件销售") and sales returns ("销售退货"): the money box of the entry form, the document
// value a form or a test builds, the checks and questions asked before the transaction, and the
// posting itself in one write transaction through the ledger. No widgets.
#include "core/ledger/Context.h"
#include "platform/Money.h"
#include "posting/GoodsPosting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace sales {

using money::Money;
using money::Qty;

// --- The money box: receivable R, received S, discount D, deduction from the prepayment X,
// debt Q, and the prepayment P the customer holds.
struct MoneyBox {
    Money due;        // R
    Money paid;       // S
    Money discount;   // D
    Money deduction;  // X
    Money debt;       // Q
    Money prepayment; // P
    bool deductEnabled = false; // the customer holds a prepayment
    bool deductTicked = false;
    bool ticked() const { return deductEnabled && deductTicked; }
};

enum class BoxEvent {
    DueChanged,  // R set to box.due (a line stored, deleted, the lines emptied)
    PaidChanged, // S or D typed (box.paid / box.discount hold the new values)
    Tick,
    Untick,
};

// The box after the event, every rule applied in the order the form applies them.
MoneyBox applyMoneyBox(MoneyBox box, BoxEvent event);

enum class DocKind { Sale, Return };

struct SaleLine {
    QString partId;
    QString partName;
    Money price;                            // dj
    Qty qty;                                // sl, positive, decimals kept
    Money rate = Money::fromInt(1);         // dzl
    QString remark;
    // zje = dj × sl × dzl.
    Money amount() const;
};

struct SaleDoc {
    DocKind kind = DocKind::Sale;
    QString number;       // the number shown
    QDate date;
    QString customerId;   // CustomerId
    QString customerName; // the customer box
    QString warehouse;
    QString handler;
    QString settlement;
    QString invoiceNo;
    QString remark;
    Money paid;           // S
    Money discount;       // D
    bool deductEnabled = false;
    bool deductTicked = false;
    Money deduction;      // X
    bool repayDateOn = false;
    QDate repayDate;
    QString draftId;
    QString fromSale;     // a return made from this posted sale
    QList<SaleLine> lines;

    Money due() const; // R
    // X when the box is enabled and ticked; a return has no deduction.
    Money deductionTaken() const { return kind == DocKind::Sale && deductEnabled && deductTicked ? deduction : Money(); }
    Money debt() const { return due() - paid - discount - deductionTaken(); } // Q
    Qty totalQty() const;
};

enum class Problem {
    None,
    NoLines,          // "请选择配件信息！"
    BadQty,           // a line quantity not positive
    NegativePrice,
    UnknownPart,      // a part not on record
    NoCustomer,       // "请选择客户！"
    NameMismatch,     // posting only: a customer name given that its code's customer does not bear
    NoWarehouse,      // "请选择出货仓库！"
    UnknownWarehouse, // a warehouse not on record
    NoHandler,        // "请选择经办人！"
    NoSettlement,     // "请选择付款方式！"
    NegativePaid,     // "本单实收金额不能为负数…" (a return: 实付)
    NegativeDiscount, // "本单优惠金额不能为负数…"
    PrepaidDebt,      // "该客户有预付款，不能有欠款！"
    NegativeDebt,     // "欠款金额不能为负数，请调整后再保存！"
    BadDate,          // a document or repayment date the date boxes do not offer
    Shortfall,        // posting only: stock short while goods may not go out short
    OutOfRange,       // a figure beyond what the books hold, named in the text
};

struct Check {
    Problem problem = Problem::None;
    QString text;         // the refusal, shown under "系统信息"
    QString customerName; // C_Name on record
    QString question;     // posting only: asked under "系统提示", default No; empty when none
    QStringList questions; // posting only: asked in turn after question; a No to any stops
    bool ok() const { return problem == Problem::None; }
};

// The save checks and, when posting, the stock refusal or questions (sale) or the question
// about taking back more than the sale sold (return from a posted sale). Reads only.
Check check(const ledger::Context& ctx, const SaleDoc& doc, bool posting);

// The number stored, the time stamp, due, paid, discount, debt, whether the draft is used up.
struct PostResult : posting::Posted {
    Money deduction;
    Money cost; // XS_CB
    std::int64_t points = 0;
};

// Posts in one BEGIN IMMEDIATE transaction: the PJ_CK header, the customer's balance, the KhFk
// row, the points, per line the stock check, Stock and StockChange and khxsje, the cost, the
// draft's remainder, the work rows, the log line. Asks nothing. Throws db::DbError (rolled
// back) on a refusal or any database error.
PostResult post(const ledger::Context& ctx, const SaleDoc& doc);

QString prefix(DocKind kind); // "CK", "XT"
QString nextNumber(const ledger::Context& ctx, DocKind kind, const QDate& date);
// The number post() stores for a document of the kind and day shown under shown: shown while no
// document carries it, otherwise the next free one.
QString numberToPost(const ledger::Context& ctx, DocKind kind, const QDate& date, const QString& shown);

// The draft save, one transaction; returns the draft number. Throws db::DbError, also with the
// save checks' refusal (nothing written then).
QString saveDraft(const ledger::Context& ctx, const SaleDoc& doc);

// What the customer's last price was (khxsje.je), 0 when none.
Money lastPrice(const QSqlDatabase& db, const QString& customerId, const QString& partId);

// Whole points amount: R − D rounded to a whole number, halves to the even number.
std::int64_t pointsAmount(Money due, Money discount);

QString plainNumber(Money v);

} // namespace sales
