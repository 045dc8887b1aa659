#pragma once
// Text typed over a cell of the repair sheets' line grids, applied to one line without widgets:
// numbers go through the one reader (a price with 2 decimals, a quantity with 3, hours with 2, a
// discount rate with 3), each grid keeps its own rule for the rate, and the line's amount follows
// at four decimals. Each call returns the refusal to show, empty when the line took the text; a
// refused text leaves the line as it was. field is the grid's field name ("dj", "dzl", "sl",
// "bz", and "Personnel_Name" on the dispatch sheet); other fields are not typed and change nothing.
#include "repair/intake/RepairSheets.h"

namespace repairintake {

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
