#pragma once
// The work tables of the entry forms: the lines of the document being edited (T_Table) and the
// goods pickers' staged lines (T_Table1), both keyed by the document number.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace docservices {

using masterdata::SearchQuery;
using money::Money;
using money::Qty;

// What a picked quantity must be: positive, or (stocktake counts) not negative.
enum class QtyRule { Positive, NotNegative };

// The refusal text for qty under rule; empty when it is accepted.
QString quantityProblem(Qty qty, QtyRule rule);

// A line staged by a picker.
struct StageInput {
    QString docNo;
    QString partId;
    Money price;
    Qty qty;
    Qty partStock;          // stock in the document's warehouse when picked
    QString operatorName;
};

struct StageOutcome {
    QString problem; // refusal text; empty on success
    qint64 autoId = 0;
    bool ok() const { return problem.isEmpty(); }
};

// Inserts a T_Table1 row (bz empty). A quantity the rule refuses writes nothing.
StageOutcome stageLine(const QSqlDatabase& db, const StageInput& line, QtyRule rule);

// The staged lines of docNo with their parts, in the order picked: P_ID, Auto_ID, P_Name,
// P_Unit, P_Type, P_Specifications, P_Brand, P_Address, P_Import, dj, sl, zje, bz.
SearchQuery stagedLines(const QString& docNo);

// Single-row edits by Auto_ID. A quantity the rule refuses is not written and its text returned.
void setStagedPrice(const QSqlDatabase& db, qint64 autoId, Money price);
QString setStagedQty(const QSqlDatabase& db, qint64 autoId, Qty qty, QtyRule rule);
void setStagedRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
void deleteStagedLine(const QSqlDatabase& db, qint64 autoId);
// Every staged line of docNo (a picker left with Yes).
void dropStaged(const QSqlDatabase& db, const QString& docNo);
int stagedCount(const QSqlDatabase& db, const QString& docNo);

// Moves the staged lines of docNo into T_Table (id, P_ID, SL, DJ, U_Name, bz, and Part_SL when
// withStock) in one transaction, in the order picked. Returns the number moved. A database
// failure throws db::DbError and leaves both tables as they were.
int saveStaged(const QSqlDatabase& db, const QString& docNo, bool withStock);

// A line of T_Table.
struct WorkLine {
    qint64 autoId = 0;
    QString docNo;
    QString partId;         // part code, or the repair item code on a labour line
    Qty qty;
    Money price;
    Money rate = Money::fromInt(1); // dzl
    Money amount;           // ze
    bool labour = false;    // wx_zt
    QString operatorName;
    QString remark;
    Qty partStock;
    QString personnel;
};

// The lines of docNo in the order they were added.
QList<WorkLine> workLines(const QSqlDatabase& db, const QString& docNo);
// The entry grid's list of the document's work rows, in the order added: Auto_ID, the part
// (P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_Brand, P_Address, P_Import), dj, sl,
// zje (dj × sl to four places) and bz.
void workRowList(db::RowSink& into, const QSqlDatabase& db, const QString& docNo);
// Inserts the line (its autoId is ignored) and returns the new Auto_ID.
qint64 addWorkLine(const QSqlDatabase& db, const WorkLine& line);
// Writes every column of the line with line.autoId but its document number and operator.
void updateWorkLine(const QSqlDatabase& db, const WorkLine& line);
void deleteWorkLine(const QSqlDatabase& db, qint64 autoId);
void setWorkRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
// The document was renumbered (its date changed): its lines follow.
void renumberWorkLines(const QSqlDatabase& db, const QString& oldNo, const QString& newNo);
void clearWorkLines(const QSqlDatabase& db, const QString& docNo);

// One staged line's price, quantity and remark; none when the row is gone.
struct StagedRow {
    Money dj;
    Qty sl;
    QString bz;
};
std::optional<StagedRow> stagedRow(const QSqlDatabase& db, qint64 autoId);

} // namespace docservices
