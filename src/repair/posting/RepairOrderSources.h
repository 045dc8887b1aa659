#pragma once
// What the repair order forms read and keep besides the posting: lines by code, the lines of an
// estimate, a dispatch sheet, a parts-issue sheet or a draft, and the draft save (TempSheet kind 6
// through docservices' drafts). The customer, the vehicle and the estimate a plate finds are the
// repair windows' one set of lookups (repairintake, RepairSheetData). No widgets.
#include "repair/intake/RepairSheetData.h"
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

using repairintake::EstimateHead;
using repairintake::RepairCustomer;
using repairintake::Vehicle;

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
// transaction; returns the draft's number. Throws db::DbError, also with the save checks'
// refusal (nothing written then).
QString saveOrderDraft(const ledger::Context& ctx, const RepairOrder& order, const QString& customerName);

} // namespace repair
