#pragma once
// The transfer ("库存调拔单"), loss ("报损单") and overflow ("报溢单") as one posting service: the
// save checks in the forms' order, the shortfall list with its policy (refuse, ask or pass by
// Fkc and CK_TS; none for the overflow), and the posting in one BEGIN IMMEDIATE transaction
// through the posting shell, the shortfall refusal checked again inside it. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/Shortfalls.h"
#include "core/ledger/StockLedger.h"
#include "platform/Money.h"
#include "posting/StockDocuments.h"

#include <QDate>
#include <QList>
#include <QString>

namespace inventory {

using money::Money;
using money::Qty;
using posting::StockDocLine;
using posting::StockDocument;
using posting::StockKind;

// The save checks in the order the form asks them; the form puts the focus by the problem.
enum class Problem {
    None,
    NoLines,       // "请选择配件信息！"
    NoWarehouse,   // "请选择发货仓库！" / "请选择报损仓库！" / "请选择报溢仓库！"
    NoReceiver,    // "请选择收货仓库！"
    SameWarehouse, // "发货仓库与收货仓库不能相同！"
    NoHandler,     // "请选择经办人！"
    BadQty,        // a line quantity not above 0
    NegativePrice, // a line's price below 0
    OutOfRange,    // a line's price, quantity or amount, or the total, beyond what the books hold
    UnknownPart,   // a part the catalogue does not hold
    UnknownWarehouse, // a warehouse (or the receiver) not on record
    BadDate,       // a date the date box does not offer
    Shortfall,     // short of stock while goods may not go out short (posting only)
};

using Policy = ledger::ShortPolicy;

struct Check {
    Problem problem = Problem::None;
    QString text;     // the refusal, shown under "系统信息"
    QString question; // posting only: asked under "系统提示", default No; empty when none
    QList<ledger::Shortfall> shortfalls;
    Policy policy = Policy::Pass;
    bool ok() const { return problem == Problem::None; }
};

// The save checks (the lines' by posting::checkStockLines) and, when posting, the shortfall of the
// sending (loss) warehouse: the lines summed per part against its Stock row there (none counts
// as 0). Reads only.
Check check(const ledger::Context& ctx, const StockDocument& doc, bool posting);

// Posts in one BEGIN IMMEDIATE transaction: the checks again (a refusal throws), the number
// drawn, per line in order the stock rows through the ledger, the work rows deleted. Asks
// nothing: check()'s question comes first. Throws db::DbError (rolled back).
posting::Posted post(const ledger::Context& ctx, const StockDocument& doc);

// The number the next document of the kind gets for date ("DB…-0001", "BS…", "BY…").
QString nextNumber(const ledger::Context& ctx, StockKind kind, const QDate& date);
// The number post() stores for a document of the kind and day shown under shown: shown while no
// document carries it, otherwise the next free one.
QString numberToPost(const ledger::Context& ctx, StockKind kind, const QDate& date, const QString& shown);

// The document's lines from its work rows (T_Table), in the order they were added.
QList<StockDocLine> workRowLines(const QSqlDatabase& db, const QString& number);

// The form's words by kind.
struct Words {
    QString title;         // "库存调拔单", "报损单", "报溢单"
    QString caption;       // "库存调拔", "报损单", "报溢单"
    QString formName;      // "F_KC_Change", "F_Bsd", "F_Byd"
    QString warehouse;     // "发货仓库：", "报损仓库：", "报溢仓库："
    QString noWarehouse;   // the refusal when the warehouse is missing
    QString pickQty;       // the picker's quantity label
    QString closeQuestion; // closing with lines
    QString templateKind;  // "dbd", "bsd", "byd"
};
const Words& words(StockKind kind);

} // namespace inventory

namespace inventory {

// A line's quantity and remark changed in the line editor. A quantity not above 0 is not written
// and its refusal returned; empty on success.
QString setWorkLine(const QSqlDatabase& db, qint64 autoId, Qty qty, const QString& remark);
// A line's quantity typed in the grid, refused as the line editor refuses it.
QString setWorkQty(const QSqlDatabase& db, qint64 autoId, Qty qty);

} // namespace inventory
