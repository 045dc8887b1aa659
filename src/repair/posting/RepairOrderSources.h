#pragma once
// What the repair order forms read and keep besides the posting: the repair customer and the
// vehicle, lines by code, the lines of an estimate, a dispatch sheet, a parts-issue sheet or a
// draft, and the draft save (TempSheet kind 6 through docservices' drafts). No widgets.
#include "repair/posting/RepairPosting.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <optional>

namespace repair {

// A parts line as the form shows it: the posted line and the part's card.
struct OrderPart {
    PartLine line;
    QString name, unit, type;
    bool imported = false;
    qint64 sourceRow = 0; // the Lld row a settlement line came from (Auto_ID); 0 otherwise
    bool free = false;    // the settlement's "免费" mark (shown, not posted)
};

// A labour line as the form shows it.
struct OrderLabour {
    LabourLine line;
    QString name;
    qint64 sourceRow = 0; // the Pgd row a settlement line came from (Auto_ID); 0 otherwise
};

struct OrderLines {
    QList<OrderPart> parts;
    QList<OrderLabour> labour;
};

struct RepairCustomer {
    QString id, name, linkman, tel, address, salesman, typeName, remark;
    Money partsRate = Money::fromInt(1);  // PJ_zk
    Money labourRate = Money::fromInt(1); // WX_zk
    Money balance;                        // C_Money: above 0 owed, below 0 prepaid
};

std::optional<RepairCustomer> repairCustomer(const QSqlDatabase& db, const QString& id);
// Repair customers not stopped whose code, name, short name, plate or phone holds the trimmed
// text (taken literally); every one when it is empty. In code order.
QList<RepairCustomer> findRepairCustomers(const QSqlDatabase& db, const QString& text);
// The plates of the customer's vehicles.
QStringList customerPlates(const QSqlDatabase& db, const QString& customerId);

struct Vehicle {
    QString customerId, plate, type, fuel, engineNo, frameNo;
    int mileage = 0;
};
// The vehicle carrying exactly this plate.
std::optional<Vehicle> vehicleByPlate(const QSqlDatabase& db, const QString& plate);
// The first vehicle whose plate ends with the text.
std::optional<Vehicle> vehicleByPlateEnd(const QSqlDatabase& db, const QString& text);

// An estimate's header (its first row).
struct EstimateHead {
    QString id, customerId, linkman, tel, carNo, category, carType, fuel, senderTel, fault, engineNo, frameNo;
    QString begin, end; // as stored
    int mileage = 0;
    Money other;
};
std::optional<EstimateHead> estimateHead(const QSqlDatabase& db, const QString& id);
// The newest estimate not yet settled whose plate ends with the text.
std::optional<EstimateHead> openEstimateByPlateEnd(const QSqlDatabase& db, const QString& text);

// A repair item typed by its code, at the customer's labour rate; none when there is no such item.
std::optional<OrderLabour> labourByCode(const QSqlDatabase& db, const QString& code, Money rate);
// A part typed by its code: one at the retail price and the customer's parts rate.
std::optional<OrderPart> partByCode(const QSqlDatabase& db, const QString& code, Money rate);

// The estimate's lines: labour where wx_zt is set, parts otherwise.
OrderLines estimateLines(const QSqlDatabase& db, const QString& id);
// A dispatch sheet's labour lines with their mechanics.
QList<OrderLabour> dispatchLines(const QSqlDatabase& db, const QString& id);
// A parts-issue sheet's lines whose part is on record.
QList<OrderPart> issueLines(const QSqlDatabase& db, const QString& id);
// A draft's lines whose part or repair item is still on record.
OrderLines draftLines(const QSqlDatabase& db, const QString& id);

// The draft header the opener lists (the first row).
struct DraftHead {
    QString id, customerId, carNo, warehouse, handler, remark, category;
};
std::optional<DraftHead> draftHead(const QSqlDatabase& db, const QString& id);

// The plate and customer of an open dispatch sheet, or of a parts-issue sheet (issue), by its
// first row.
struct SheetVehicle {
    QString plate, customerId;
};
std::optional<SheetVehicle> sheetVehicle(const QSqlDatabase& db, const QString& id, bool issue);
// The plate's first reverse-settled record; empty when none.
QString reverseEntryOfPlate(const QSqlDatabase& db, const QString& plate);
// The part's retail price; 0 when none.
Money retailPrice(const QSqlDatabase& db, const QString& partId);

// A reverse-settled order (wx_fjz) as the order reopens it.
struct ReverseEntry {
    QString id, date, customerId, name, linkman, tel, carNo, category, carType, fault, engineNo, frameNo, warehouse;
    QString dispatchId, issueId; // pgd_id, lld_id
    Money other;
};
std::optional<ReverseEntry> reverseEntry(const QSqlDatabase& db, const QString& id);

// A stored date-time text ("yyyy-MM-dd" with or without the time), or none.
std::optional<QDateTime> storedDateTime(const QString& text);

// Saves the order as a draft of kind 6: a row per parts line, then per labour line, under
// order.draftId (a new "T-" number when empty), replacing that draft's earlier rows. One
// transaction; returns the draft's number. Throws db::DbError.
QString saveOrderDraft(const ledger::Context& ctx, const RepairOrder& order, const QString& customerName);

} // namespace repair
