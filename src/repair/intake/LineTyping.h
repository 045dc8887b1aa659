#pragma once
// Text typed over a cell of the repair sheets' line grids, applied to one line without widgets:
// numbers go through the one reader (a price with 2 decimals, a quantity with 3, hours with 2, a
// discount rate with 3), each grid keeps its own rule for the rate, and the line's amount follows
// at four decimals. Each call returns the refusal to show, empty when the line took the text; a
// refused text leaves the line as it was. field is the grid's field name ("dj", "dzl", "sl",
// "bz", and "Personnel_Name" on the dispatch sheet); other fields are not typed and change nothing.
#include "repair/intake/RepairSheets.h"

namespace repairintake {

// A line's three numbers as a grid or a panel types them: price (a labour line's fee per hour),
// quantity (its hours) and discount rate.
struct TypedNumbers {
    Money price;
    Qty qty;
    Money rate = Money::fromInt(1);
};
// How a line holds its discount rate: above 0 always; the estimate's and the dispatch sheet's
// labour lines (and the item picker's) hold one above 1 to 1.
enum class RateRule { AboveZero, HeldToOne };
// One typed field ("dj", "dzl" or "sl") into n, read by the one number reader; labour names the
// fee and hours in the refusal. The refusal (naming the field), else empty with n changed; a
// product the books could not hold is refused too.
QString typeNumber(TypedNumbers& n, const QString& field, const QString& text, bool labour, RateRule rule);
// A line panel's three boxes (their texts) taken at once, each as the grid takes it, in the order
// price, rate, quantity: on a refusal n stays as it was and field names the box refused.
struct PanelTyping {
    QString refusal;
    QString field;
    bool ok() const { return refusal.isEmpty(); }
};
PanelTyping typePanel(TypedNumbers& n, const QString& price, const QString& qty, const QString& rate, bool labour, RateRule rule);

// The estimate's part line: the rate has no upper limit; zje = dj × sl × dzl.
QString typeIntoEstimatePart(EstimatePartLine& line, const QString& field, const QString& text);
// The estimate's labour line: a rate above 1 is held to 1; ze = dj × sl × dzl.
QString typeIntoEstimateLabour(LabourLine& line, const QString& field, const QString& text);
// The dispatch sheet's line: as the labour line (the fee is computed when shown and saved), and
// the mechanic typed freely.
QString typeIntoDispatch(DispatchLine& line, const QString& field, const QString& text);
// The parts-issue sheet's line: as the estimate's part line (the amount is computed when shown).
QString typeIntoIssue(IssueLine& line, const QString& field, const QString& text);

} // namespace repairintake
