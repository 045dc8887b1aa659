#pragma once
// Posting of purchase receipts ("配件入库单") and purchase returns ("配件退货"): the document
// value a form or a test builds, the checks and questions asked before the transaction, and
// the posting itself in one write transaction through the ledger. No widgets.
#include "core/ledger/Context.h"
#include "platform/Money.h"
#include "posting/GoodsPosting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace purchasing {

using money::Money;
using money::Qty;

enum class DocKind { Receipt, Return };

struct PurchaseLine {
    QString partId;
    Money price; // dj
    Qty qty;     // sl, as entered (positive)
    QString remark;
    // zje = dj × sl.
    Money amount() const { return price.mul(qty, money::Rounding::HalfAwayFromZero); }
};

struct PurchaseDoc {
    DocKind kind = DocKind::Receipt;
    QString number;     // the number shown; the work rows are kept under it
    QDate date;         // document date
    QString supplierId; // SupplierId
    QString warehouse;
    QString handler;    // Personnel_Name
    QString settlement; // payment method
    QString invoiceNo;
    QString remark;     // document remark
    Money paid;         // paid now (received now on a return)
    Money discount;
    QString draftId;    // the draft this document was reopened from
    QList<PurchaseLine> lines;

    // Amount due: the sum of the line amounts.
    Money due() const;
    // What is left owing: due − paid − discount.
    Money debt() const { return due() - paid - discount; }
    Qty totalQty() const;
};

// The save checks, in the order the form asks them; the form puts the focus by the problem.
enum class Problem {
    None,
    NoLines,          // "请选择配件信息！"
    NegativeQty,
    UnknownPart,      // a part not on record
    NoSupplier,       // "请选择供货商！"
    NoWarehouse,      // "请选择出货仓库！"
    UnknownWarehouse, // a warehouse not on record
    NoHandler,        // "请选择经办人！"
    NoSettlement,     // "请选择付款方式！"
    NegativePaid,
    NegativeDiscount,
    NegativeDebt,     // "欠款金额不能为负数，请调整后再保存！"
    BadDate,          // a document date the date box does not offer
    Shortfall,        // a return short of stock while goods may not go out short (posting only)
    OutOfRange,       // a figure beyond what the books hold, named in the text
};

struct Check {
    Problem problem = Problem::None;
    QString text;         // the refusal, shown under "系统信息"
    QString supplierName; // Provide_Name on record for the document's supplier
    QString question;     // posting only: asked under "系统提示", default No; empty when none
    bool ok() const { return problem == Problem::None; }
};

// The save checks and, when posting, the posting's own refusal and question (receipt: the price
// alarm; return: the shortfall). Reads only.
Check check(const ledger::Context& ctx, const PurchaseDoc& doc, bool posting);

// The number stored, the time stamp, due, paid, discount, debt, whether the draft is used up.
struct PostResult : posting::Posted {
    Qty totalQty;
};

// Posts the document in one BEGIN IMMEDIATE transaction: the PJ_RK header, the supplier's
// balance, the GhsFk row, per line the Stock row and its StockChange row (and the part's last
// purchase price on a receipt), the draft's remainder, the work rows deleted, the log line.
// Asks nothing: the questions of check() come first. Throws db::DbError (rolled back) on a
// save refusal or any database error.
PostResult post(const ledger::Context& ctx, const PurchaseDoc& doc);

// The number the next document of the kind gets for date ("RK…-0001", "CT…-0001").
QString nextNumber(const ledger::Context& ctx, DocKind kind, const QDate& date);
// The number post() stores for a document of the kind and day shown under shown: shown while no
// document carries it, otherwise the next free one.
QString numberToPost(const ledger::Context& ctx, DocKind kind, const QDate& date, const QString& shown);
QString prefix(DocKind kind);

// The draft save ("临时保存"), one transaction: the draft under doc.draftId (a new "T-" number
// when empty) with the supplier's name on record, and the work rows deleted. Returns the
// draft number. Throws db::DbError, also with the save checks' refusal (nothing written then).
QString saveDraft(const ledger::Context& ctx, const PurchaseDoc& doc);

// The work rows follow a new document number (a new date), in one transaction. Throws
// db::DbError and leaves them under the old number.
void renumber(const QSqlDatabase& db, const QString& oldNo, const QString& newNo);

// A line's price and quantity changed in the line panel.
void setWorkRow(const QSqlDatabase& db, qint64 autoId, Money price, Qty qty);

// The document's lines read from its work rows, in the order they were added.
QList<PurchaseLine> workRowLines(const QSqlDatabase& db, const QString& number);

// Takes the chosen lines of a reopened draft (T_OpenTempSP rows of the operator, ticked, with a
// quantity) into the work rows of number, replacing those there, in one transaction. Returns
// the lines taken. Throws db::DbError.
int takeOverDraftLines(const ledger::Context& ctx, const QString& number, const QString& draftId);
// The same for a return made from a posted receipt: each line's remark gets the receipt's
// number and ";" appended.
int takeOverReceiptLines(const ledger::Context& ctx, const QString& number, const QString& receiptNo);

// A quantity or amount in its shortest decimal form ("3", "2.5").
QString plainNumber(Money v);

} // namespace purchasing
