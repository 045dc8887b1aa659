#pragma once
// Stocktake sheets and their posting. A sheet is the StockPD lines sharing one "PD" number in
// one warehouse; this service starts, fills, counts, saves, voids, lists and deletes them, and
// posts one: per part the stock becomes the count and the difference against the stock read
// inside the transaction is one loss ("BS") or overflow ("BY") movement. No widgets.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace inventory::stocktake {

using money::Figure;
using money::Money;
using money::Qty;

// The sheet the stocktake window holds; no warehouse or number: none is current.
struct Sheet {
    QString warehouse;
    QDate date;
    QString number;
};

// A line of a sheet as the service reads it. The differences are the service's: a part on
// several lines of one sheet is counted once, the way posting books it (their counts summed
// against the first line's book, at the first line's cost). So the part's first line shows
// count − book, each further line its count, each valued at the first line's cost. While the
// stock stands at the first line's book figure, the differences of a sheet's open lines add up
// to the movements its posting writes. The figures are as stored: one beyond what Fixed4 holds (a
// row of an older version) is shown as it is, and so are the figures made from it.
struct Line {
    qint64 id = 0;
    QString number, warehouse, partId, name, unit, type;
    Figure book;    // Part_SL when the line was made
    Figure cost;    // Part_CB
    Figure count;   // PD_SL
    bool posted = false;
    QString date, operatorName, handler, range, remark;
    Figure difference;         // yk_sl
    Figure differenceCost;     // the cost the difference is valued at: the part's first line's
    Figure differenceAmount;   // yk_je
    // The part's first line of its sheet: its book quantity and amount are the part's stock on the
    // sheet (a further line's are not counted again).
    bool firstOfPart = true;
    Figure bookAmount() const { return cost.mul(book, money::Rounding::HalfEven); } // Part_zje
};

// The refusals every sheet action asks first, in order; empty when none.
inline const QString kNoWarehouse = QStringLiteral("盘点仓库不能为空，请先新建盘点单！");
inline const QString kNoNumber = QStringLiteral("请先新建盘点单！");
inline const QString kNoHandler = QStringLiteral("请选择经办人！");
inline const QString kNoLines = QStringLiteral("请选择要盘点的配件信息！");
inline const QString kNoWarehouseChosen = QStringLiteral("请先选择盘点仓库！");
// A posted sheet ("修正库存" done) is closed: no line is added, counted, saved, opened or posted
// again, by any path.
inline const QString kPostedAdd = QStringLiteral("该盘点单已修正库存，不能再添加配件！");
inline const QString kPostedCount = QStringLiteral("该盘点单已修正库存，不能再修改盘点数量！");
inline const QString kPostedSave = QStringLiteral("该盘点单已修正库存，不能再保存！");
inline const QString kPostedOpen = QStringLiteral("该盘点单已修正库存，不能再打开！");
inline const QString kPostedAgain = QStringLiteral("该盘点单已修正库存，不能重复修正库存！");
inline const QString kPostedVoid = QStringLiteral("该盘点单已修正库存，不能再作废！");

// The refusal of a count, as the count cell refuses it: below zero ("数量不能小于0！"), or not
// below the entry limit ("盘点数量超出范围：…"). Empty when it is taken.
QString countProblem(Qty count);
// The refusal of a part's figures as posting its sheet books them, in the grid's order: its cost,
// the count (its lines' counts summed), the count's value, the difference from the stock it is
// measured against and the difference's value ("配件“P1”的盘点数量超出范围，请调整后再保存！").
// Empty when all fit what the books hold.
QString countRangeRefusal(const QString& partId, const Figure& cost, const Figure& count, const Figure& from);
// Whether the number's sheet is posted.
bool isPosted(const QSqlDatabase& db, const QString& number);
// The refusal of adding lines to the sheet: none current, a date the date boxes do not offer
// ("盘点日期超出范围，…"), posted (kPostedAdd), a warehouse not on record.
QString addRefusal(const QSqlDatabase& db, const Sheet& sheet);
// The refusal of making the number current again ("打开"): kPostedOpen once posted.
QString openRefusal(const QSqlDatabase& db, const QString& number);

// A new empty sheet of warehouse dated today under a "PD" number no line carries (the clock's
// stamp, a second later while taken). Nothing is written.
Sheet startEmpty(const ledger::Context& ctx, const QString& warehouse);

// The comparisons of the sheet-from-stock dialog, in its list's order.
enum class Compare { Equal, Greater, Less, NotEqual, GreaterEqual, LessEqual };
QString compareText(Compare c); // "=", ">", "<", "<>", ">=", "<="

struct StockFilter {
    QString warehouse;
    QString search;    // a substring of the code, name or short name; blank: any
    QString modelCode; // Part_Class.Child_Num; "00000001" or empty: any
    QString modelName; // its NoteName, for the range text
    std::optional<std::pair<Compare, Qty>> qty;    // on hand
    std::optional<std::pair<Compare, Money>> cost; // average cost
    QString qtyText, costText;                     // the values as typed, for the range text
};
// "适用车型：" + model [+ "库存数量" op value] [+ "库存金额" op value], each value as typed
// (as read when no text was kept).
QString rangeText(const StockFilter& f);

// The refusal of a filter, as the dialog refuses it: no warehouse (kNoWarehouseChosen), a
// value not below the entry limit ("库存数量超出范围：…", "库存金额超出范围：…").
QString filterRefusal(const StockFilter& f);
// A new sheet holding one line per Stock row of the warehouse meeting the filter, counted at its
// book quantity; number and lines in one transaction. Throws db::DbError, also with the
// filter's refusal (nothing written then).
Sheet startFromStock(const ledger::Context& ctx, const StockFilter& f);

// A picked line: the part, its stock and cost as shown by the picker and the count.
struct Counted {
    QString partId;
    Qty book;
    Money cost;
    Qty count;
};
// Adds lines to the sheet (a part already there gets a further line). Returns the refusal
// (addRefusal, then the first count countProblem refuses, then a part not on record or a
// negative cost, then the first line whose figures countRangeRefusal refuses, measured from its
// book); adds nothing then.
QString addLines(const ledger::Context& ctx, const Sheet& sheet, const QList<Counted>& lines);
// Moves the goods picker's lines of the sheet (the work rows under its number) onto it in one
// transaction: each row's stock, price and quantity become book, cost and count. Returns the
// refusal; moves nothing then.
QString addPicked(const ledger::Context& ctx, const Sheet& sheet);
// countRangeRefusal of a count on a line (by id), measured from the line's book; empty when the
// line is gone. A part on several lines is refused by its sum when the sheet is posted.
QString lineCountRefusal(const QSqlDatabase& db, qint64 lineId, Qty count);
// The same for a new line of the part at its Stock row in the warehouse; empty without one.
QString stockCountRefusal(const QSqlDatabase& db, const QString& warehouse, const QString& partId, Qty count);
// The count of one line. Returns the refusal (countProblem; kPostedCount when its sheet is
// posted; lineCountRefusal); writes nothing then. A line that is gone is left so.
QString setCount(const QSqlDatabase& db, qint64 lineId, Qty count);

// The sheet's lines in the order they were added (posted or not).
QList<Line> lines(const QSqlDatabase& db, const Sheet& sheet);
// A line as lines() gave it, read again by its id after its count was set: its difference moves
// by the change of its count, valued at its differenceCost (the other lines keep theirs). None
// when the line is gone.
std::optional<Line> recounted(const QSqlDatabase& db, const Line& shown);
// A part's code as StockPD and Stock compare it (ASCII letters folded).
QByteArray partKey(const QString& partId);

// Writes handler, range, remark and (unless stampOperator is false: the save on closing the
// window) the operator onto every open line of the sheet. Returns the refusal (kPostedSave after
// the sheet's own); writes nothing then.
QString save(const ledger::Context& ctx, const Sheet& sheet, const QString& handler, const QString& range,
             const QString& remark, bool stampOperator = true);
// Deletes every open line of the sheet's number. Returns kPostedVoid, deleting nothing, when the
// sheet was posted (another window may have posted it meanwhile).
QString voidSheet(const QSqlDatabase& db, const QString& number);

struct OpenSheet {
    QString number, date, warehouse, operatorName, handler;
};
// The open sheets (distinct number, date, warehouse, operator and handler of unposted lines);
// empty filters take all; dates compare with the lines' day, both ends included.
QList<OpenSheet> openSheets(const QSqlDatabase& db, const QString& warehouse = {}, const QString& operatorName = {},
                            const QDate& from = {}, const QDate& to = {});
// Deletes an open sheet's lines; a posted line is kept.
void deleteSheet(const QSqlDatabase& db, const QString& number);

// The posted lines dated from..to, of one warehouse and operator unless empty.
QList<Line> history(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& warehouse = {},
                    const QString& operatorName = {});

// What posting the sheet needs first: the refusal (kPostedAgain after the sheet's own, before the
// handler; after the lines, the first part whose figures countRangeRefusal refuses, measured from
// its stock as it stands), else the parts whose stock moved since their lines were made (the
// confirmation names them) and the question. Reads only.
struct PostCheck {
    QString refusal;
    QStringList moved; // "配件编码：P1  盘点时库存：5  当前库存：4"
    QString question;
    bool ok() const { return refusal.isEmpty(); }
};
PostCheck check(const ledger::Context& ctx, const Sheet& sheet, const QString& handler);

struct Posted {
    QString lossNumber;     // empty when no part fell short
    QString overflowNumber; // empty when no part came out over
    int movements = 0;
};
// Posts the sheet in one BEGIN IMMEDIATE transaction: the refusals again (a refusal throws), per
// part (its lines' counts summed, the first line's cost) the stock becomes the count measured
// from the stock read now, the numbers drawn inside, every line marked posted with the operator,
// handler, range and remark. Throws db::DbError (rolled back), also when the sheet was posted or
// deleted meanwhile.
Posted post(const ledger::Context& ctx, const Sheet& sheet, const QString& handler, const QString& range,
            const QString& remark);

} // namespace inventory::stocktake
