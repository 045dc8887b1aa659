#pragma once
// The stock alarm ("库存报警"): the parts whose stock over every warehouse lies above their
// upper limit or below their lower limit (a limit of 0 is none; a part without any Stock row is
// never listed), a limit changed, and the list turned into a purchase draft ("RK") and a
// purchase return draft ("CT") in one transaction. No widgets.
#include "core/ledger/Context.h"
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QList>
#include <QString>

namespace inventory {

using money::Money;
using money::Qty;
using reports::SearchQuery;

enum class AlarmType { All, Upper, Lower }; // "所有报警", "上限报警", "下限报警"

inline const QString kAboveUpper = QStringLiteral("超出上限");
inline const QString kBelowLower = QStringLiteral("超出下限");

// Rows p_id, p_name, P_Unit, P_Type, sl, P_StockUp, P_StockDown, lx, Lately_PurchasePrice: the
// upper-limit rows, then the lower-limit rows (a part may be listed under both). text, when not
// blank, must occur in the code, P_Name or P_NameShort.
SearchQuery alarmRows(AlarmType type, const QString& text);

struct AlarmRow {
    QString partId;
    Qty stock;
    Qty upper;
    Qty lower;
    QString type; // kAboveUpper or kBelowLower
    Money lastPrice;
};

// The rows as listed, in list order.
QList<AlarmRow> readAlarm(const QSqlDatabase& db, AlarmType type, const QString& text);

// Stores a whole-number limit of a part: its upper limit (upper) or its lower one.
void setLimit(const QSqlDatabase& db, const QString& partId, bool upper, int limit);

struct Drafts {
    QString purchaseNo; // "RK" + the clock's "yyyyMMddhhmmss" + "-" + four digits
    QString returnNo;   // "CT" + ...
    int purchaseLines = 0;
    int returnLines = 0;
};

// A number of a generation: one more than the largest sequence among the day's rows of either
// kind (posted or drafts) whose id has the drafts' own shape, so that a number reported for a
// draft that got no rows is not reported again; a number some document or draft already carries
// is bumped.
QString nextDraftNumber(const ledger::Context& ctx, bool purchase);

// An empty list makes no draft and takes no number: a number no row carries would be drawn
// again by the next generation (in the same second), so it is never shown.
inline const QString kNothingToGenerate = QStringLiteral("没有报警的配件，不能生成单据！");

// Writes a TempSheet row per alarm row, in order: a row below its lower limit into the purchase
// draft (the missing quantity at the last purchase price), every other row into the return draft
// (the excess). One BEGIN IMMEDIATE transaction; both numbers are taken even when one draft gets
// no rows (its sibling's rows keep the sequence past it). Throws db::DbError (nothing written),
// kNothingToGenerate for an empty list, docservices::draftRangeRefusal's text of either draft.
Drafts generateDrafts(const ledger::Context& ctx, const QList<AlarmRow>& rows);

} // namespace inventory
