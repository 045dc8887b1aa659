#pragma once
// The saving of the repair job's first documents, without widgets: the estimate (Quotations), the
// work dispatch sheet (Pgd) and the parts-issue sheet (Lld). Each takes a document value; check()
// reads only and returns the refusal or the question the form asks; save() runs one
// BEGIN IMMEDIATE transaction that draws the number, re-tests the refusals and writes (a date the
// date boxes do not offer is refused: ledger::documentDay). No stock, money or log changes here.
#include "core/ledger/Context.h"
#include "platform/Money.h"
#include "repair/intake/LabourLines.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace repairintake {

using money::Money;
using money::Qty;

// Number prefixes.
inline const QString kEstimatePrefix = QStringLiteral("GJ");
inline const QString kDispatchPrefix = QStringLiteral("PG");
inline const QString kIssuePrefix = QStringLiteral("LL");

// The number a new sheet of that prefix ("GJ", "PG", "LL") would get on date: one more than the
// day's largest sequence of the prefix (all operators), skipping any number a repair document
// still names. Nothing is reserved; save() draws it again inside its transaction.
QString proposeSheetNumber(const ledger::Context& ctx, const QString& prefix, const QDate& date);
// The same with middle in the operator code's place (the reverse settlement puts the clock's
// second there); inside a transaction it is the number to write.
QString drawSheetNumber(const ledger::Context& ctx, const QString& prefix, const QDate& date, const QString& middle);

// The common answer of the checks: a refusal (shown under "系统信息") or a question (asked under
// "系统提示", default No) before saving.
// The box a refusal names, for the form to focus (Lines: the lines, one of them or their total).
enum class SheetField { None, Lines, Customer, Handler, Category, Plate, Warehouse };
struct SheetCheck {
    QString refusal;
    QString question;
    SheetField field = SheetField::None;
    bool ok() const { return refusal.isEmpty(); }
};

// What a save stored.
struct SheetSaved {
    QString number;
    QString timeStamp; // Date_Time of every row
    int rows = 0;
};

// ---- Estimate ----------------------------------------------------------------------------------

struct EstimatePartLine {
    QString p_id;
    QString p_name;
    QString unit;
    Money dj;
    Qty sl;
    Money dzl = Money::fromInt(1);
    Money zje; // as the form computed it
    QString bz;
    bool imported = false; // P_Import, shown and printed only
};

struct EstimateDoc {
    QDate date;
    QString customerId;
    QString customerName, linkman, tel;
    QString plate; // trimmed once by the service
    QString model, handler, category, remark, faults;
    QString fuel, senderTel, engineNo, frameNo;
    int mileage = 0;
    QDateTime arrival, promised;
    Money other;
    QList<EstimatePartLine> parts;
    QList<LabourLine> labour;
};

// "配件估价：" and "工时估价：" as the form shows them and the save stores them (PJ_je, WX_je).
Money estimatePartsFee(const QList<EstimatePartLine>& parts);
Money estimateLabourFee(const QList<LabourLine>& labour);

// Refusals in the form's order (the customer when no name is given, or when its code names a
// customer on record under another name: one typed by hand and not on record is saved as typed),
// then a figure beyond what the books hold; the question about an unregistered plate.
SheetCheck checkEstimate(const QSqlDatabase& db, const EstimateDoc& doc);
// One row per line (parts first), the header repeated, XS_ZT 0; c_yl and c_lcs onto the vehicle
// of the plate. Throws db::DbError (rolled back) on a refusal or any database error.
SheetSaved saveEstimate(const ledger::Context& ctx, const EstimateDoc& doc);

// ---- Work dispatch sheet -----------------------------------------------------------------------

struct DispatchLine {
    QString p_id; // repair item code
    QString name;
    Money dj;  // fee per hour
    Qty sl;    // standard hours
    Money dzl = Money::fromInt(1);
    QString mechanic;
    QString bz;
};

struct DispatchDoc {
    QDate date;
    QString customerId;
    QString linkman, tel;
    QString plate; // trimmed once by the service
    QString model, engineNo, frameNo, handler, remark, fuel;
    int mileage = 0;
    QDateTime completion;
    QString estimateId; // empty: no estimate linked
    QList<DispatchLine> lines;
};

// "工时费合计：" as the sheet shows it and the save stores it on every row (WX_je).
Money dispatchFee(const QList<DispatchLine>& lines);

// Refusals in the form's order, then each line as the settlement refuses it (hours not above 0,
// a negative fee) and a figure beyond what the books hold.
SheetCheck checkDispatch(const QSqlDatabase& db, const DispatchDoc& doc);
// Replaces every open Pgd row of the plate by the sheet's lines (customer name as on record,
// fee = dj × sl × dzl), sets the linked estimate to XS_ZT 1 with fuel, mileage and completion,
// and registers the plate when no vehicle has it. Throws db::DbError (rolled back).
SheetSaved saveDispatch(const ledger::Context& ctx, const DispatchDoc& doc);

// ---- Parts-issue sheet -------------------------------------------------------------------------

struct IssueLine {
    QString p_id;
    QString p_name;
    Money dj;
    Qty sl;
    Money dzl = Money::fromInt(1);
    QString bz;
    QString unit = {};     // shown and printed only
    bool imported = false; // shown only
    QString type = {};     // P_Type, shown only
};

struct IssueDoc {
    QDate date;
    QString customerId;
    QString warehouse, handler, remark;
    QString plate; // trimmed once by the service
    QString model;
    QString issueId;    // the reopened sheet whose open rows this one replaces; empty: none
    QString estimateId; // empty: no estimate linked
    QList<IssueLine> lines;
};

// Refusals in the form's order, then each line as the settlement refuses it (a quantity not
// above 0, a negative price) and a figure beyond what the books hold. Then per part: the sheet's
// total against the warehouse's stock less what other open issue sheets hold. Fkc off refuses a shortfall; CK_TS on asks once for the parts whose remainder is 0 or
// less. The question is asked before save(), which re-tests only the refusal. The stock is read
// only where it can change the outcome (Fkc off, or CK_TS on before saving).
SheetCheck checkIssue(const ledger::Context& ctx, const IssueDoc& doc);
// Deletes the reopened sheet's own open rows, writes one Lld row per line at the warehouse's
// current average cost (the line's price when the part has no stock row there), sets the linked
// estimate to XS_ZT 2. Stock is untouched. Throws db::DbError (rolled back).
SheetSaved saveIssue(const ledger::Context& ctx, const IssueDoc& doc);

} // namespace repairintake
