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

// The settlement's variant of the repair posting: the warehouse always needed and written on the
// labour rows, no stock question, the carried commissions (a line added in the sheet: 0), an
// empty Pgd_id; closes the estimate, the reverse-settled record, exactly the Pgd and Lld rows its
// lines came from (one no longer open refuses the posting) and drafts under its number.
const Variant& settlementVariant();

// The settlement keeps no dispatch, issue or draft reference: those fields are not read.
Check checkSettlement(const ledger::Context& ctx, const RepairOrder& settlement);
PostResult postSettlement(const ledger::Context& ctx, const RepairOrder& settlement);

} // namespace repair
