#pragma once
// The repair query's five tabs as queries: the repair orders (PJ_CK kind 4) with their debt and
// profit and the lines of one order, the labour lines, the parts used (settled, or issued and not
// yet settled), each mechanic's performance with the commission stored on the lines, and the
// vehicles' state from the estimates. Every value is a bound parameter; text boxes "contain"
// literally; a null filter adds no condition. No widgets.
#include "docservices/reports/ReportSql.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>

namespace repair {

using reports::SearchQuery;

// Tab 1. customer: the stored name equals it; plate, number: contained (trimmed); handler, model:
// equal; allDebts: every order whose debt after the prepayment is not zero, whatever its date.
struct OrderQueryFilter {
    QDate from, to;
    QString customer, plate, number, handler, model;
    bool allDebts = false;
};
// qk = YS_je − SS_je − YH_je − yfk_je, lr = YS_je − XS_CB − YH_je; newest first.
SearchQuery repairOrders(const OrderQueryFilter& f);
// An order's part lines (zje = Dj × sl × dzl); lines of a part no longer on record are kept.
SearchQuery repairOrderParts(const QString& id);
// Its labour lines (P_ID, R_Name, dj, dzl, sl the hours, ze the stored amount, the mechanic);
// lines of an item no longer on record are kept.
SearchQuery repairOrderLabour(const QString& id);

// Tab 2. mechanic, model, customer: equal; plate, number: contained; item: contained in the code,
// the item's name or short name.
struct LabourQueryFilter {
    QDate from, to;
    QString mechanic, model, customer, plate, number, item;
};
SearchQuery repairLabourLines(const LabourQueryFilter& f);

// Tab 3. handler, model, customer: equal; plate, number: contained; part: contained in the code,
// name or short name. issued: the open parts-issue rows (numbers of parts-issue sheets).
struct PartsQueryFilter {
    QDate from, to;
    QString handler, model, customer, plate, number, part;
    bool issued = false;
};
// cb = unit cost × sl, zje = Dj × sl × dzl, lr = (Dj × dzl − unit cost) × sl; newest first.
SearchQuery repairPartsUsed(const PartsQueryFilter& f);

// Tab 4: per mechanic (lines without one left out): cs lines, zsl hours, zje amount, tcje commission.
struct MechanicQueryFilter {
    QDate from, to;
    QString mechanic;
};
SearchQuery mechanicPerformance(const MechanicQueryFilter& f);

// Tab 5, by the state combo's index: all, waiting (XS_ZT 0), in repair (1, 2), done (3).
enum class VehicleState { All, Waiting, InRepair, Done };
struct VehicleQueryFilter {
    QDate from, to; // on Begin_Date_Time
    QString plate;
    VehicleState state = VehicleState::All;
};
// One row per estimate with the state's text wxzt.
SearchQuery vehicleStates(const VehicleQueryFilter& f);

// The filter lists: employees in service ("所有员工" first), repair staff only when asked; the
// models of the repair orders ("所有车型" first).
QStringList employeeList(const QSqlDatabase& db, bool repairStaff);
QStringList modelList(const QSqlDatabase& db);

} // namespace repair
