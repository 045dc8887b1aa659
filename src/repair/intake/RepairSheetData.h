#pragma once
// What the estimate, dispatch and parts-issue windows read, without widgets: the repair customer
// they take over, the vehicle and the sheets a plate finds, the lines an estimate, an open
// dispatch or an issue sheet brings back, entry by code, the estimate list with its deletions,
// and the print data of a sheet as the form shows it.
#include "docservices/print/PrintData.h"
#include "masterdata/RegisterCommon.h"
#include "repair/intake/RepairSheets.h"

#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace repairintake {

// ---- Customers and vehicles --------------------------------------------------------------------
// The one place of the repair windows' lookups (the estimate, the workshop sheets, the repair
// order and the settlement alike).

struct RepairCustomer {
    QString id, name, linkman, tel, address, salesman, typeName, remark;
    Money partsRate = Money::fromInt(1);  // PJ_zk
    Money labourRate = Money::fromInt(1); // WX_zk
    Money balance;                        // C_Money: above 0 owed, below 0 prepaid
};
// The customer of that code (trimmed), with its type's name.
std::optional<RepairCustomer> repairCustomer(const QSqlDatabase& db, const QString& id);
// Repair customers that are not stopped, with their type name; a non-empty trimmed text must
// occur in the code, name, short name, plate or phone (taken literally).
masterdata::SearchQuery repairCustomerSearch(const QString& text);
void repairCustomerList(db::RowSink& into, const QSqlDatabase& db, const QString& text);
// The same customers as values, in code order.
QList<RepairCustomer> findRepairCustomers(const QSqlDatabase& db, const QString& text);
// The plates of the customer, as stored.
QStringList customerPlates(const QSqlDatabase& db, const QString& customerId);
// The names of every repair customer, stopped ones too, in code order.
QStringList repairCustomerNames(const QSqlDatabase& db);

// The balance box: "客户欠款：" and the balance, or "客户预付：" and its negation.
struct BalanceView {
    QString caption;
    QString text; // "0.00"
};
BalanceView balanceView(Money balance);

struct Vehicle {
    QString plate, owner, model, engineNo, frameNo;
    QString fuel; // c_yl as last recorded
    int mileage = 0; // c_lcs
};
// The vehicle of exactly that plate (trimmed).
std::optional<Vehicle> vehicleByPlate(const QSqlDatabase& db, const QString& plate);
// The first vehicle (in plate order) whose plate ends with the trimmed text, taken literally.
std::optional<Vehicle> vehicleByPlateEnd(const QSqlDatabase& db, const QString& text);

// ---- What a plate or a reopened sheet brings back ----------------------------------------------

// The repair state of an estimate (XS_ZT) as the later documents move it.
enum EstimateState { Waiting = 0, Dispatched = 1, PartsIssued = 2, Settled = 3 };
// Which estimates a document takes up by its plate: the dispatch sheet those waiting or with
// their parts issued, the parts-issue sheet those waiting or dispatched, the repair order and the
// settlement every estimate not settled.
enum class EstimateUse { Dispatch, Issue, Settle };

// The header of an estimate (its first row).
struct EstimateHead {
    QString id, customerId, name, linkman, tel, plate, model, category, handler, remark;
    QString fuel, senderTel, faults, engineNo, frameNo;
    QString arrival, promised; // Begin_Date_Time and End_Date_Time as stored
    int mileage = 0;
    int state = Waiting;
    Money other;
};
std::optional<EstimateHead> estimateHead(const QSqlDatabase& db, const QString& id);
// The newest estimate (Auto_ID descending, then plate) that use takes up whose plate ends with
// the trimmed text, taken literally.
std::optional<EstimateHead> estimateByPlateEnd(const QSqlDatabase& db, const QString& text, EstimateUse use);
// The estimate's labour lines (no mechanic) and part lines, in entry order.
QList<DispatchLine> estimateLabour(const QSqlDatabase& db, const QString& id);
QList<IssueLine> estimateParts(const QSqlDatabase& db, const QString& id);

// The first open dispatch row whose plate ends with text (newest sheet first).
struct OpenDispatch {
    QString id, plate, customerId, model, engineNo, frameNo, handler, completion, fuel, remark;
    int mileage = 0;
};
std::optional<OpenDispatch> openDispatchByPlateEnd(const QSqlDatabase& db, const QString& text);
std::optional<OpenDispatch> openDispatchOfPlate(const QSqlDatabase& db, const QString& plate);
// Every open dispatch row of the plate, as lines.
QList<DispatchLine> plateLabour(const QSqlDatabase& db, const QString& plate);
// The open rows of an issue sheet of that plate; a part that left the catalogue keeps its code,
// with an empty name.
QList<IssueLine> issueLines(const QSqlDatabase& db, const QString& id, const QString& plate);

// ---- Entry by code -----------------------------------------------------------------------------

// The repair item of the trimmed code as a labour line at rate (fee = fee × hours × rate).
std::optional<LabourLine> labourByCode(const QSqlDatabase& db, const QString& code, Money rate);
// The part of the trimmed code (stopped parts too) as one piece at its retail price and rate
// (amount: lineAmount of dj, sl and dzl).
std::optional<IssueLine> partByCode(const QSqlDatabase& db, const QString& code, Money rate);

// ---- Estimate list -----------------------------------------------------------------------------

struct EstimateFilter {
    QDate from, to;
    QString customer; // trimmed; occurs in C_ID, C_Name or CarNO
    QString handler;  // empty: every handler
};
// One row per estimate: id, Date_Time, C_ID, C_Name, CarNO, C_Type, Fault, Personnel_Name,
// PJ_je, WX_je, Other_je, zje, C_Linkman, C_Tel, wxlb, Begin_Date_Time, End_Date_Time, yl, lcs,
// sxr_Tel, gzms, fdjh, cjh, XS_ZT, bz; newest first.
masterdata::SearchQuery estimateListQuery(const EstimateFilter& filter);
void estimateList(db::RowSink& into, const QSqlDatabase& db, const EstimateFilter& filter);
// Removes every row of the estimates named, all or none (one transaction).
int deleteEstimates(const QSqlDatabase& db, const QStringList& ids);
int deleteAllEstimates(const QSqlDatabase& db);

// The hand-over refusal of a settled estimate, else empty.
QString handOverRefusal(int state);

// ---- Prints of the forms -----------------------------------------------------------------------

// The estimate as the form shows it (saved or not): "gjd", the part and labour lines.
struct EstimateShown {
    EstimateDoc doc;
    QString number;
    QString otherText, totalText; // "其它费用：" and "合计费用：" as shown
};
docprint::PrintData estimateFormPrint(const EstimateShown& shown);
// The dispatch sheet: "pgd", the lines on dataset 2.
docprint::PrintData dispatchPrint(const DispatchDoc& doc, const QString& number, const QString& customerName);
// The parts-issue sheet: "lld", the lines on dataset 1.
docprint::PrintData issuePrint(const IssueDoc& doc, const QString& number, const QString& customerName, const QString& linkman,
                               const QString& tel);

} // namespace repairintake
