#pragma once
// The settlement of one vehicle's open work as a repair order: the open dispatch (Pgd) and
// parts-issue (Lld) rows of a plate loaded as lines that remember their rows, the save checks
// (never a stock question) and the posting through the repair order's transaction, which closes
// exactly the rows the lines were loaded from. No widgets; nothing is asked or shown here.
#include "repair/posting/RepairPosting.h"

namespace repair {

// A parts line as the settlement sheet shows it.
struct OpenPart {
    PartLine line; // sourceRow: the Lld row
    QString name;  // P_Name; empty when the part is no longer on record
    QString unit;
    QString spec;  // P_Type
    bool imported = false;
    Money issuedCost; // cb recorded at issue (shown, never posted)
};

// A labour line as the settlement sheet shows it.
struct OpenLabour {
    LabourLine line; // sourceRow: the Pgd row; commission: the item's R_FetchMoney (0 when gone)
    QString name;    // R_Name, or the dispatch row's own P_Name when the item was deleted
};

struct OpenLines {
    QList<OpenPart> parts;
    QList<OpenLabour> labour;
};

// The open rows of the plate (exact text): Lld with wx_zt 0 and Pgd with WX_ZT 0, in row order.
// Rows whose part or item is no longer on record are loaded all the same.
OpenLines loadOpenLines(const QSqlDatabase& db, const QString& plate);

// A settlement as the sheet holds it: the order of its lines and fees, and the open rows the sheet
// was loaded with (a line removed since still names its row here).
struct Settlement {
    RepairOrder order; // its dispatch, issue and draft references are not read
    QList<qint64> dispatchRows; // Pgd Auto_IDs
    QList<qint64> issueRows;    // Lld Auto_IDs
};

// The settlement's variant of the repair posting: the warehouse always needed and written on the
// labour rows, no stock question, the carried commissions (a line added in the sheet: 0), an
// empty Pgd_id, a walk-in customer while nothing is owed; closes the estimate, the
// reverse-settled record, every Pgd and Lld row the sheet was loaded with (a line removed from the
// sheet settled uncharged; a row still charged that is no longer open refuses the posting; a row
// saved after the loading stays open), the drafts and work rows under its number.
Variant settlementVariant(const Settlement& settlement);

Check checkSettlement(const ledger::Context& ctx, const Settlement& settlement);
PostResult postSettlement(const ledger::Context& ctx, const Settlement& settlement);
// A settlement that still holds every line it was loaded with (its lines' rows are the loaded ones).
Check checkSettlement(const ledger::Context& ctx, const RepairOrder& settlement);
PostResult postSettlement(const ledger::Context& ctx, const RepairOrder& settlement);

// The number a new settlement shows for its day: one more than the larger of the operator's last
// repair sequence that day and the last four characters of the day's repair drafts (their "T-"
// stamps, so the sequence can jump), passing over every number a document or a reversal carries.
QString nextSettlementNumber(const ledger::Context& ctx, const QDate& date);

} // namespace repair
