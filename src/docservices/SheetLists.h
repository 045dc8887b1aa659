#pragma once
// The lists of the sheet opener: drafts of one kind, posted receipts and sales, estimates, open
// dispatch and parts-issue sheets and reverse-settled repair orders, each with the lines of its
// current document, and their deletion. Every typed value is a bound parameter.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace docservices {

using masterdata::SearchQuery;

// The opener's tabs, in their order.
enum class SheetTab : int { Drafts, Receipts, Sales, Estimates, Dispatch, Issue, ReverseSettled };
inline constexpr int kSheetTabCount = 7;

// The table a tab lists.
QString sheetTable(SheetTab tab);
// False when the account set has no such table (its tab is then never shown).
bool sheetTableExists(const QSqlDatabase& db, SheetTab tab);

struct SheetFilter {
    QString number;       // part of the document number
    QString counterpart;  // part of the supplier's or customer's name
    QString handler;      // part of the handler's name
    QDate from, to;       // both ends included; unset: no date condition
    bool showUsedUp = false; // drafts: also those used up
};

// The drafts of one kind, one row per draft with its totals (fields draftFields()), newest
// first. Throws db::DbError.
QStringList draftFields();
QList<QVariantList> draftRows(const QSqlDatabase& db, int sheetKind, const SheetFilter& filter);
// The statement of any other tab, with the columns its grid shows and those its callers read.
SearchQuery sheetListQuery(SheetTab tab, const SheetFilter& filter);

// The part lines of a tab's document (p_id, P_Name, P_Unit, p_type, DJ, dzl, sl, zje); row is
// the document's list row (it gives id, CarNO / Car_NO, pgd_id, lld_id). A dispatch sheet has none.
SearchQuery sheetLinesQuery(SheetTab tab, const QVariantMap& row);
// Its labour lines (p_id, P_Name the item's name, DJ the rate per hour, sl the hours, dzl, zje
// the fee): a draft's, a dispatch sheet's, a reverse-settled order's; none for the other tabs.
SearchQuery sheetLabourQuery(SheetTab tab, const QVariantMap& row);
// True when a tab's documents may have labour lines.
bool tabHasLabour(SheetTab tab);
// The statements above run into the window's lists.
void sheetList(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const SheetFilter& filter);
void sheetLines(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const QVariantMap& row);
void sheetLabour(db::RowSink& into, const QSqlDatabase& db, SheetTab tab, const QVariantMap& row);

// The customers not stopped, in code order: the repair windows' counterpart list of the opener.
QStringList activeCustomerNames(const QSqlDatabase& db);

// The suppliers (or customers) not stopped, in table order: an entry form's counterpart list of
// the opener.
QStringList activeCounterpartNames(const QSqlDatabase& db, bool customers);

// Deletes every row of the document with that number in the tab's table; posted receipts and
// sales are never deleted here (0). Returns the rows deleted.
int deleteSheet(const QSqlDatabase& db, SheetTab tab, const QString& id);

// A T_OpenTempSP row as the line chooser shows it, with its part's name, unit and type; its
// figures as stored (one beyond what Fixed4 holds is shown as it is).
struct ChooserLine {
    qint64 autoId = 0;
    QString partId, name, unit, type;
    money::Figure price; // DJ
    money::Figure rate;  // dzl, 0 when empty
    money::Figure qty;   // T_SL, the quantity to take over
    bool selected = false;
};
// The operator's rows of a document in row order; partsOnly leaves labour lines out.
QList<ChooserLine> chooserLines(const QSqlDatabase& db, const QString& operatorName, const QString& id, bool partsOnly);

} // namespace docservices
