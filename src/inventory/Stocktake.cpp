/*
 * Keeps stocktake sheets as StockPD rows that share a pd_id and turns a finished one into stock
 * movements. A sheet starts empty or filled from Stock, takes lines and counts while PDZT is 0,
 * and ends in post, which hands the counted parts to the posting shell and sets PDZT to 1.
 * Refusals come back as text, empty meaning accepted, except that startFromStock throws.
 * Differences are not stored: they are worked out on reading, from lines in id order, because the
 * first line of a part plays a special role. Posting measures the counts again from the stock of
 * that moment.
 */
#include "inventory/Stocktake.h"

#include "core/ledger/InputRefusals.h"
#include "core/ledger/Numbering.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/NumberText.h"
#include "posting/AmountRange.h"
#include "posting/Shell.h"

#include <QHash>

namespace inventory::stocktake {

namespace {

// Year first and zero-padded, so comparing these texts as strings in SQL gives date order. The
// range conditions on substr(Date_Time,1,10) depend on that.
const QString kDay = QStringLiteral("yyyy-MM-dd");

// "PD" + the clock's stamp, a second later while a line carries it.
QString claimSheetNumber(const ledger::Context& ctx)
{
    // The loop ends at the first stamp that no StockPD row carries: if PD20240305101500 is taken,
    // PD20240305101501 is tried next.
    for (QDateTime t = ctx.now();; t = t.addSecs(1)) {
        const QString number = QStringLiteral("PD") + t.toString(QStringLiteral("yyyyMMddhhmmss"));
        if (!db::exec(ctx.db, QStringLiteral("select 1 from StockPD where pd_id=:v0 limit 1"), {number}).next())
            return number;
    }
}

// Needs no database, so check and post run it first to decide whether the sheet can be read at
// all. The first failing test gives the message.
QString sheetRefusal(const Sheet& s)
{
    if (s.warehouse.trimmed().isEmpty())
        return kNoWarehouse;
    if (s.number.trimmed().isEmpty())
        return kNoNumber;
    return ledger::dateRefusal(s.date, QStringLiteral("盘点日期"));
}

// The order is a contract with readLine, which takes the values by position, 0 for id to 15 for
// PD_BZ. A new column goes at the end, or the positions there must move too.
const QString kLineColumns = QStringLiteral(
    "id,pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,U_Name,Personnel_Name,PD_FW,PD_BZ");

// Fills the stored values only. The difference, its cost and its amount need the neighbouring
// lines and are set by fillDifferences.
Line readLine(const QSqlQuery& q)
{
    Line l;
    l.id = q.value(0).toLongLong();
    l.number = q.value(1).toString();
    l.warehouse = q.value(2).toString();
    l.partId = q.value(3).toString();
    l.name = q.value(4).toString();
    l.unit = q.value(5).toString();
    l.type = q.value(6).toString();
    l.book = Figure::fromVariant(q.value(7));
    l.cost = Figure::fromVariant(q.value(8));
    l.count = Figure::fromVariant(q.value(9));
    l.posted = q.value(10).toInt() != 0;
    l.date = q.value(11).toString();
    l.operatorName = q.value(12).toString();
    l.handler = q.value(13).toString();
    l.range = q.value(14).toString();
    l.remark = q.value(15).toString();
    return l;
}

// The sign follows the difference, so a shortage gives a negative amount.
Figure valued(const Line& l) { return l.differenceCost.mul(l.difference, money::Rounding::HalfEven); }

// The differences of lines read in id order (see Line): per sheet, warehouse, posted state and
// part, the first line counts against its book, further lines add their counts, all at the
// first line's cost.
void fillDifferences(QList<Line>& lines)
{
    // Example: book 10, cost 5, first count 4 gives -6 and -30; a second line of the same part
    // with count 7 gives +7 and +35. Together that is +1, the same as 4 + 7 - 10, so the book is
    // subtracted once however many lines the part has.
    QHash<QByteArray, Figure> firstCost;
    for (Line& l : lines) {
        // The \x1f between the fields keeps neighbours apart: "A" with "BC" must not make the same
        // key as "AB" with "C".
        const QByteArray key = l.number.toUtf8().toLower() + '\x1f' + l.warehouse.toUtf8().toLower() + '\x1f'
                               + (l.posted ? '1' : '0') + '\x1f' + partKey(l.partId);
        if (const auto it = firstCost.constFind(key); it != firstCost.constEnd()) {
            l.difference = l.count;
            l.differenceCost = *it;
            l.firstOfPart = false;
        } else {
            firstCost.insert(key, l.cost);
            l.difference = l.count - l.book;
            l.differenceCost = l.cost;
        }
        l.differenceAmount = valued(l);
    }
}

// The where text is pasted into the statement, so it must be fixed program text with the values in
// args. A condition that leaves out a part's earlier line makes a later one count as the first;
// recounted has to correct for this.
QList<Line> readLines(const QSqlDatabase& db, const QString& where, const QVariantList& args)
{
    QList<Line> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select %1 from StockPD where %2 order by id").arg(kLineColumns, where), args);
    while (q.next())
        out << readLine(q);
    fillDifferences(out);
    return out;
}

// The limit itself is already too large, and the sign does not matter. Empty text means the value
// fits.
QString tooLarge(Qty v, const QString& field)
{
    if (v.abs() < Qty::fromInt(money::kEntryLimit))
        return {};
    return money::numberProblemText(money::NumberProblem::OutOfRange, field, posting::plainNumber(v));
}

// The SQL operator of a comparison: a fixed table, never text from outside.
QString sqlOperator(Compare c)
{
    switch (c) {
    case Compare::Equal: return QStringLiteral("=");
    case Compare::Greater: return QStringLiteral(">");
    case Compare::Less: return QStringLiteral("<");
    case Compare::NotEqual: return QStringLiteral("<>");
    case Compare::GreaterEqual: return QStringLiteral(">=");
    case Compare::LessEqual: return QStringLiteral("<=");
    }
    // Reached only by a value outside the six named ones; the function must still return an
    // operator.
    return QStringLiteral("=");
}

// The sheet's open lines per part, in the order each part first appears: counts summed, the
// first line's book and cost. Codes compare as P_ID does (ASCII case ignored).
struct PartCount {
    QString partId;
    // The stock noted when the first line was made. Posting does not count from it; refusalFor
    // compares it with the present stock to find parts that moved.
    Figure book;
    Figure cost;
    Figure count;
};
struct OpenCounts {
    QList<PartCount> parts;
    QString firstDate; // Date_Time of the first line
};

// Groups the way fillDifferences does, but for posting: one entry per part instead of one
// difference per line.
OpenCounts openCounts(const QSqlDatabase& db, const Sheet& sheet)
{
    db::Statement q(db, "select P_ID,Part_SL,Part_CB,PD_SL,Date_Time from StockPD "
                        "where W_Name=?1 and pd_id=?2 and PDZT=0 order by id");
    q.bind(1, sheet.warehouse).bind(2, sheet.number);
    OpenCounts out;
    QHash<QByteArray, qsizetype> at;
    while (q.next()) {
        const Figure count = Figure::fromDouble(q.real(3));
        const QByteArray key = q.utf8(0).toLower();
        // A later line adds its count and nothing else. Lines "a1" with 4 and "A1" with 7 become
        // one part counted 11, with the code, book and cost of the first.
        if (const auto it = at.constFind(key); it != at.constEnd()) {
            out.parts[*it].count += count;
            continue;
        }
        // Stored before the append, while the size is still the index the new part will get.
        at.insert(key, out.parts.size());
        // Must also come before the append, since the empty list is what marks the first line.
        if (out.parts.isEmpty())
            out.firstDate = q.text(4);
        out.parts << PartCount{q.text(0), Figure::fromDouble(q.real(1)), Figure::fromDouble(q.real(2)), count};
    }
    return out;
}

} // namespace

// Gives the range text the same signs that the SQL filter uses.
QString compareText(Compare c) { return sqlOperator(c); }

// Folds case so that codes the database treats as equal share one hash key.
QByteArray partKey(const QString& partId) { return partId.toUtf8().toLower(); }

QString countProblem(Qty count)
{
    if (QString p = docservices::quantityProblem(count, docservices::QtyRule::NotNegative); !p.isEmpty())
        return p;
    return tooLarge(count, QStringLiteral("盘点数量"));
}

// Tests the inputs and also what is derived from them, since two figures that fit can have a
// product that does not. With cost 5, count 4 and from 10 it looks at 5, 4, 20, -6 and -30. The
// caller chooses from: the line's book while counting, the current stock when posting.
QString countRangeRefusal(const QString& partId, const Figure& cost, const Figure& count, const Figure& from)
{
    using posting::partField;
    posting::AmountRange r;
    r(partField(partId, QStringLiteral("单价")), cost)(partField(partId, QStringLiteral("盘点数量")), count);
    r(partField(partId, QStringLiteral("盘点金额")), [&] { return count.mul(cost, money::Rounding::HalfEven); });
    r(partField(partId, QStringLiteral("盈亏数量")), [&] { return count - from; });
    r(partField(partId, QStringLiteral("盈亏金额")), [&] { return (count - from).mul(cost, money::Rounding::HalfEven); });
    return r.refusal();
}

bool isPosted(const QSqlDatabase& db, const QString& number)
{
    // Posting marks every line the sheet has and nothing is added after, so its first line
    // tells (found from the number's index in id order, whatever the sheet's size).
    return db::scalar(db, QStringLiteral("select PDZT from StockPD where pd_id=:v0 order by id limit 1"), {number}).toInt() != 0;
}

// Tests the sheet's own fields first, then its posted state, then whether the warehouse exists.
// addLines and addPicked both begin with it.
QString addRefusal(const QSqlDatabase& db, const Sheet& sheet)
{
    if (QString refusal = sheetRefusal(sheet); !refusal.isEmpty())
        return refusal;
    if (isPosted(db, sheet.number))
        return kPostedAdd;
    return ledger::unknownWarehouseRefusal(db, sheet.warehouse);
}

QString openRefusal(const QSqlDatabase& db, const QString& number)
{
    return isPosted(db, number) ? kPostedOpen : QString();
}

Sheet startEmpty(const ledger::Context& ctx, const QString& warehouse)
{
    // No row is written, so the sheet is not in the table until addLines stores its first line.
    return Sheet{warehouse, ctx.now().date(), claimSheetNumber(ctx)};
}

QString rangeText(const StockFilter& f)
{
    QString t = QStringLiteral("适用车型：") + f.modelName;
    // What the user typed is shown as typed, so "5" stays "5". The value with two decimals stands
    // in when that text is empty.
    const auto typed = [](const QString& text, money::Fixed4 v) { return text.isEmpty() ? v.toString(2) : text; };
    if (f.qty)
        t += QStringLiteral("库存数量") + compareText(f.qty->first) + typed(f.qtyText, f.qty->second);
    if (f.cost)
        t += QStringLiteral("库存金额") + compareText(f.cost->first) + typed(f.costText, f.cost->second);
    return t;
}

// A condition that is not set is not tested. startFromStock calls this itself, so a caller that
// skipped it still cannot get past the limits.
QString filterRefusal(const StockFilter& f)
{
    if (f.warehouse.isEmpty())
        return kNoWarehouseChosen;
    if (f.qty)
        if (QString p = tooLarge(f.qty->second, QStringLiteral("库存数量")); !p.isEmpty())
            return p;
    if (f.cost)
        return tooLarge(f.cost->second, QStringLiteral("库存金额"));
    return {};
}

Sheet startFromStock(const ledger::Context& ctx, const StockFilter& f)
{
    // The return type has no room for a refusal, so it is thrown as a DbError carrying the same
    // text.
    if (const QString refusal = filterRefusal(f); !refusal.isEmpty())
        throw db::DbError(refusal);
    db::Transaction tx(ctx.db);
    const Sheet s{f.warehouse, ctx.now().date(), claimSheetNumber(ctx)};
    // PD_SL starts as a copy of Part_SL, so a new sheet shows no differences until setCount
    // changes a line. The inner join leaves out stock rows whose part has no PartBasic entry. If
    // nothing matches, the sheet comes back without lines.
    QString sql = QStringLiteral(
        "insert into StockPD(W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,P_Unit,P_Type,Date_Time,pd_id,Personnel_Name) "
        "select s.W_Name,s.P_ID,p.P_Name,s.Part_SL,s.Part_CB,s.Part_SL,0,p.P_Unit,p.P_Type,:v0,:v1,'' "
        "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=:v2");
    QVariantList args{s.date.toString(kDay), s.number, f.warehouse};
    // Appends a value and returns its placeholder. Three arguments are there already, so the first
    // call gives :v3; the number must match the position in args.
    const auto bind = [&args](const QVariant& v) {
        args << v;
        return QStringLiteral(":v%1").arg(args.size() - 1);
    };
    if (!f.search.trimmed().isEmpty()) {
        // C++ does not fix the order in which the three bind calls below run. That does no harm,
        // as all three bind the same text.
        const QString like = u'%' + f.search.trimmed() + u'%';
        sql += QStringLiteral(" and (s.P_ID like %1 or p.P_Name like %2 or p.P_NameShort like %3)")
                   .arg(bind(like), bind(like), bind(like));
    }
    // The code 00000001 narrows nothing, just like an empty one.
    if (!f.modelCode.isEmpty() && f.modelCode != QStringLiteral("00000001"))
        sql += QStringLiteral(" and p.P_Specifications=%1").arg(bind(f.modelCode));
    if (f.qty)
        sql += QStringLiteral(" and s.Part_SL%1%2").arg(sqlOperator(f.qty->first), bind(f.qty->second.toDb()));
    if (f.cost)
        sql += QStringLiteral(" and s.Part_CB%1%2").arg(sqlOperator(f.cost->first), bind(f.cost->second.toDb()));
    // Inserting in part order makes the ids rise with the part codes, and the sheet is later read
    // in id order.
    db::exec(ctx.db, sql + QStringLiteral(" order by s.P_ID"), args);
    tx.commit();
    return s;
}

// All lines are tested before the first is written, so one bad line refuses the whole list. The
// tests run in passes: the plain quantity rules for the full list, then part codes and costs, then
// the derived amounts.
QString addLines(const ledger::Context& ctx, const Sheet& sheet, const QList<Counted>& lines)
{
    if (const QString refusal = addRefusal(ctx.db, sheet); !refusal.isEmpty())
        return refusal;
    for (const Counted& c : lines)
        if (const QString problem = countProblem(c.count); !problem.isEmpty())
            return problem;
    for (const Counted& c : lines) {
        if (QString unknown = ledger::unknownPartRefusal(ctx.db, c.partId); !unknown.isEmpty())
            return unknown;
        if (c.cost.isNegative())
            return QStringLiteral("配件“%1”的单价不能为负数，请调整后再保存！").arg(c.partId);
    }
    for (const Counted& c : lines)
        if (QString tooLarge = countRangeRefusal(c.partId, c.cost, c.count, c.book); !tooLarge.isEmpty())
            return tooLarge;
    db::Transaction tx(ctx.db);
    for (const Counted& c : lines) {
        // Name, unit and type are copied into the line, so the sheet keeps them as they were when
        // the part was added.
        QSqlQuery p = db::exec(ctx.db, QStringLiteral("select P_Name,P_Unit,P_Type from PartBasic where P_ID=:v0"), {c.partId});
        const bool known = p.next();
        db::exec(ctx.db,
                 QStringLiteral("insert into StockPD(W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,"
                                "pd_id,Personnel_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,0,:v8,:v9,'')"),
                 {sheet.warehouse, c.partId, known ? p.value(0) : QVariant(), known ? p.value(1) : QVariant(),
                  known ? p.value(2) : QVariant(), c.book.toDb(), c.cost.toDb(), c.count.toDb(), sheet.date.toString(kDay),
                  sheet.number});
    }
    tx.commit();
    return {};
}

// Takes the work lines kept under the sheet's number and stores them through addLines, with all
// its tests.
QString addPicked(const ledger::Context& ctx, const Sheet& sheet)
{
    if (const QString refusal = addRefusal(ctx.db, sheet); !refusal.isEmpty())
        return refusal;
    db::Transaction tx(ctx.db);
    QList<Counted> picked;
    // The stock noted on the work line becomes the book, its price the cost and its quantity the
    // count.
    for (const docservices::WorkLine& w : docservices::workLines(ctx.db, sheet.number))
        picked << Counted{w.partId, w.partStock, w.price, w.qty};
    if (const QString refusal = addLines(ctx, sheet, picked); !refusal.isEmpty())
        return refusal;
    // Runs after addLines has accepted everything, so a refused selection is still there to be
    // corrected.
    docservices::clearWorkLines(ctx.db, sheet.number);
    tx.commit();
    return {};
}

// Measures from the book stored on the line, not from today's stock. A line that no longer exists
// gives no refusal.
QString lineCountRefusal(const QSqlDatabase& db, qint64 lineId, Qty count)
{
    db::Statement line(db, "select P_ID,Part_SL,Part_CB from StockPD where id=?1");
    if (!line.bind(1, lineId).next())
        return {};
    return countRangeRefusal(line.text(0), Figure::fromDouble(line.real(2)), count, Figure::fromDouble(line.real(1)));
}

// The same test for a part judged by its Stock row instead of a sheet line. Without such a row
// there is nothing to measure from and the answer is empty.
QString stockCountRefusal(const QSqlDatabase& db, const QString& warehouse, const QString& partId, Qty count)
{
    db::Statement stock(db, "select P_ID,Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2");
    if (!stock.bind(1, warehouse).bind(2, partId).next())
        return {};
    return countRangeRefusal(stock.text(0), Figure::fromDouble(stock.real(2)), count, Figure::fromDouble(stock.real(1)));
}

QString setCount(const QSqlDatabase& db, qint64 lineId, Qty count)
{
    if (QString problem = countProblem(count); !problem.isEmpty())
        return problem;
    QSqlQuery q = db::exec(db, QStringLiteral("select pd_id,PDZT from StockPD where id=:v0"), {lineId});
    // A line deleted in the meantime is passed over: nothing is written and no refusal is
    // returned.
    if (!q.next())
        return {};
    // Looks at the line's own state and then at the sheet's, so either one being posted blocks the
    // change.
    if (q.value(1).toInt() != 0 || isPosted(db, q.value(0).toString()))
        return kPostedCount;
    if (QString tooLarge = lineCountRefusal(db, lineId, count); !tooLarge.isEmpty())
        return tooLarge;
    db::exec(db, QStringLiteral("update StockPD set PD_SL=:v0 where id=:v1"), {count.toDb(), lineId});
    return {};
}

QList<Line> lines(const QSqlDatabase& db, const Sheet& sheet)
{
    return readLines(db, QStringLiteral("W_Name=:v0 and pd_id=:v1"), {sheet.warehouse, sheet.number});
}

// Refreshes one shown line after its count changed, without reading the rest of the sheet. Returns
// nothing when the line is gone.
std::optional<Line> recounted(const QSqlDatabase& db, const Line& shown)
{
    QList<Line> found = readLines(db, QStringLiteral("id=:v0"), {shown.id});
    if (found.isEmpty())
        return std::nullopt;
    Line l = found.first();
    // Read alone, the line looks like the first of its part, so its place in the group and the
    // group's cost are taken from the line as shown.
    l.firstOfPart = shown.firstOfPart;
    // Moving the old difference by the change in count suits both kinds of line. A first line with
    // book 10 going from 4 to 5 moves from -6 to -5; a further line going from 7 to 9 moves from 7
    // to 9.
    l.difference = shown.difference + (l.count - shown.count);
    l.differenceCost = shown.differenceCost;
    l.differenceAmount = valued(l);
    return l;
}

// Writes the header texts onto the sheet's open lines; the counts are stored already and the stock
// is not touched. At least one line must exist, since the header has no row of its own.
QString save(const ledger::Context& ctx, const Sheet& sheet, const QString& handler, const QString& range,
             const QString& remark, bool stampOperator)
{
    QString refusal = sheetRefusal(sheet);
    if (refusal.isEmpty() && isPosted(ctx.db, sheet.number))
        refusal = kPostedSave;
    if (refusal.isEmpty() && handler.trimmed().isEmpty())
        refusal = kNoHandler;
    if (refusal.isEmpty() && lines(ctx.db, sheet).isEmpty())
        refusal = kNoLines;
    if (!refusal.isEmpty())
        return refusal;
    // Without the stamp U_Name is left out of the update, so an operator already recorded stays.
    if (stampOperator)
        db::exec(ctx.db, QStringLiteral("update StockPD set Personnel_Name=:v0,PD_FW=:v1,PD_BZ=:v2,U_Name=:v3 where pd_id=:v4 and PDZT=0"),
                 {handler, range, remark, ctx.operatorName, sheet.number});
    else
        db::exec(ctx.db, QStringLiteral("update StockPD set Personnel_Name=:v0,PD_FW=:v1,PD_BZ=:v2 where pd_id=:v3 and PDZT=0"),
                 {handler, range, remark, sheet.number});
    return {};
}

QString voidSheet(const QSqlDatabase& db, const QString& number)
{
    db::Transaction tx(db);
    // Asked inside the transaction, together with the delete it guards. The early return leaves
    // without a commit.
    if (isPosted(db, number))
        return kPostedVoid;
    db::exec(db, QStringLiteral("delete from StockPD where pd_id=:v0 and PDZT=0"), {number});
    tx.commit();
    return {};
}

// An empty warehouse or operator means no restriction. The result has one entry per distinct set
// of the five columns, in order of number.
QList<OpenSheet> openSheets(const QSqlDatabase& db, const QString& warehouse, const QString& operatorName,
                            const QDate& from, const QDate& to)
{
    QString sql = QStringLiteral("select distinct pd_id,Date_Time,W_Name,U_Name,Personnel_Name from StockPD where PDZT=0");
    QVariantList args;
    if (!warehouse.isEmpty()) {
        args << warehouse;
        sql += QStringLiteral(" and W_Name=:v%1").arg(args.size() - 1);
    }
    if (!operatorName.isEmpty()) {
        args << operatorName;
        sql += QStringLiteral(" and U_Name=:v%1").arg(args.size() - 1);
    }
    // The dates restrict the list only when both are valid, and both end days are included.
    if (from.isValid() && to.isValid()) {
        args << from.toString(kDay) << to.toString(kDay);
        sql += QStringLiteral(" and substr(Date_Time,1,10)>=:v%1 and substr(Date_Time,1,10)<=:v%2").arg(args.size() - 2).arg(args.size() - 1);
    }
    QList<OpenSheet> out;
    QSqlQuery q = db::exec(db, sql + QStringLiteral(" order by pd_id"), args);
    while (q.next())
        out << OpenSheet{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString()};
    return out;
}

// Unlike voidSheet it gives no answer for a posted sheet; the PDZT condition simply leaves posted
// rows alone.
void deleteSheet(const QSqlDatabase& db, const QString& number)
{
    db::exec(db, QStringLiteral("delete from StockPD where pd_id=:v0 and PDZT=0"), {number});
}

// Lists posted lines, both end days included. The sheet number is part of the grouping in
// fillDifferences, so sheets in the same period do not mix. The differences shown rest on the book
// stored with the lines.
QList<Line> history(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& warehouse,
                    const QString& operatorName)
{
    QString where = QStringLiteral("PDZT=1 and substr(Date_Time,1,10)>=:v0 and substr(Date_Time,1,10)<=:v1");
    QVariantList args{from.toString(kDay), to.toString(kDay)};
    if (!warehouse.isEmpty()) {
        args << warehouse;
        where += QStringLiteral(" and W_Name=:v%1").arg(args.size() - 1);
    }
    if (!operatorName.isEmpty()) {
        args << operatorName;
        where += QStringLiteral(" and U_Name=:v%1").arg(args.size() - 1);
    }
    return readLines(db, where, args);
}

namespace {

// A figure without an exact value cannot go through plainNumber, so its own text is used.
QString plainFigure(const Figure& f) { return f.exact() ? posting::plainNumber(*f.exact()) : f.toString(0); }

// The refusal of posting the open lines; moved (when given) gets the parts whose stock moved since
// their lines were made.
QString refusalFor(const QSqlDatabase& db, const Sheet& sheet, const QString& handler, const OpenCounts& open,
                   QStringList* moved = nullptr)
{
    // Each test runs only while nothing has been refused, so the first failure gives the message.
    // The stock loop below relies on a usable sheet with at least one part.
    QString refusal = sheetRefusal(sheet);
    if (refusal.isEmpty() && isPosted(db, sheet.number))
        refusal = kPostedAgain;
    if (refusal.isEmpty() && handler.trimmed().isEmpty())
        refusal = kNoHandler;
    if (refusal.isEmpty() && open.parts.isEmpty())
        refusal = kNoLines;
    if (refusal.isEmpty())
        refusal = ledger::unknownWarehouseRefusal(db, sheet.warehouse);
    if (!refusal.isEmpty())
        return refusal;
    // Each part's figures as posting books them: measured from its stock as it stands.
    db::Statement stock(db, "select Part_SL from Stock where W_Name=?1 and P_ID=?2");
    stock.bind(1, sheet.warehouse);
    for (const PartCount& p : open.parts) {
        stock.bind(2, p.partId);
        // A part without a stock row in this warehouse counts as zero, so its full count becomes
        // overflow.
        const Figure now = stock.next() ? Figure::fromDouble(stock.real(0)) : Figure(Qty());
        // Frees the statement for the next part. The warehouse is bound once before the loop and
        // stays bound.
        stock.reset();
        // With book 10, current stock 8 and count 11, the tested difference is +3, not +1.
        if (QString tooLarge = countRangeRefusal(p.partId, p.cost, p.count, now); !tooLarge.isEmpty())
            return tooLarge;
        if (moved && now != p.book)
            *moved << QStringLiteral("配件编码：%1  盘点时库存：%2  当前库存：%3").arg(p.partId, plainFigure(p.book), plainFigure(now));
    }
    return {};
}

} // namespace

// Does not post anything: it gives the refusal, or the question to put to the user with the parts
// whose stock has moved. post repeats the tests, as things may change before the user answers.
PostCheck check(const ledger::Context& ctx, const Sheet& sheet, const QString& handler)
{
    PostCheck c;
    // An unusable sheet is not looked up; the empty counts do no harm because refusalFor stops at
    // the same sheet test.
    const OpenCounts open = sheetRefusal(sheet).isEmpty() ? openCounts(ctx.db, sheet) : OpenCounts();
    c.refusal = refusalFor(ctx.db, sheet, handler, open, &c.moved);
    if (!c.ok()) {
        // A later part may be refused after earlier ones were noted as moved, so the partial list
        // is dropped.
        c.moved.clear();
        return c;
    }
    c.question = QStringLiteral("是否确认要修正库存?\r建议修正库存前先备份数据库！\r"
                                "修正库存后系统会自动产生报损报溢单，可以到报损报溢查询中查看。");
    if (!c.moved.isEmpty())
        c.question += QStringLiteral("\r下列配件的库存在盘点后有变动，将按当前库存计算盈亏：\r") + c.moved.join(u'\r');
    return c;
}

namespace {

// The stocktake result on the posting shell: losses under a "BS" stamp, overflows under a "BY"
// one; no header, money, draft, work rows or log line.
const posting::Kind& resultKind()
{
    static const posting::Kind kind{posting::Numbering{QStringLiteral("BS"), std::nullopt}, posting::DraftUse::None, false,
                                    std::nullopt, posting::Numbering{QStringLiteral("BY"), std::nullopt}};
    return kind;
}

} // namespace

// Posting is left to the shell, which calls the steps set up here. They share refusal, out and the
// two flags by reference, which works because posting::post is called before this function
// returns.
Posted post(const ledger::Context& ctx, const Sheet& sheet, const QString& handler, const QString& range,
            const QString& remark)
{
    posting::Document doc;
    doc.warehouse = sheet.warehouse;
    doc.handler = handler;
    doc.remark = remark;
    // The rows name no counterpart and no payment method: empty texts.
    doc.counterpartId = doc.counterpartName = doc.settlement = QStringLiteral("");
    QString refusal;
    Posted out;
    bool anyLoss = false, anyOverflow = false;
    posting::Steps steps;
    // The open lines are read under the lock: each part counted once, at its first line's cost,
    // the rows dated on the first line's day.
    steps.read = [&](posting::Document& d) {
        // Reads and tests afresh instead of relying on an earlier check, so the figures are those
        // the posting will use.
        const OpenCounts open = sheetRefusal(sheet).isEmpty() ? openCounts(ctx.db, sheet) : OpenCounts();
        refusal = refusalFor(ctx.db, sheet, handler, open);
        if (!refusal.isEmpty())
            return;
        // The first ten characters drop a time of day if there is one. Text that is not a date
        // falls back to the sheet's own date.
        const QDate day = QDate::fromString(open.firstDate.left(10), kDay);
        d.date = day.isValid() ? day : sheet.date;
        d.lines.reserve(open.parts.size());
        for (const PartCount& p : open.parts) {
            posting::Line& l = d.lines.emplace_back();
            l.partId = p.partId;
            l.warehouse = sheet.warehouse;
            l.price = *p.cost.exact(); // the refusals above leave only figures that fit
            // The line carries the counted quantity, not a difference; the resulting change comes
            // back to afterLine in the stock result.
            l.counted = *p.count.exact();
            l.remark = remark;
        }
    };
    // Reports what steps.read found, so it has to run after it. It captures by reference, since
    // refusal is still empty when the lambda is made.
    steps.check = [&] { return posting::Checked{refusal, {}}; };
    // A line without a movement id is not counted and sets neither flag.
    steps.afterLine = [&](const posting::Stamp&, const posting::Line&, const ledger::StockResult& r) {
        if (!r.movementId)
            return;
        // A change of -6 marks a loss, +3 an overflow; one sheet can produce both.
        ++out.movements;
        (r.change < Qty() ? anyLoss : anyOverflow) = true;
    };
    // The open lines read above, all of them: nothing else writes while the transaction holds the lock.
    steps.afterLines = [&](const posting::Stamp&) {
        // Uses the same warehouse, number and PDZT=0 conditions as openCounts, so the rows marked
        // are the rows that were counted. Once set, PDZT keeps the sheet from being posted again.
        db::writeCached(ctx.db, QStringLiteral("update StockPD set PDZT=1,U_Name=:v0,Personnel_Name=:v1,PD_FW=:v2,PD_BZ=:v3 "
                                               "where W_Name=:v4 and pd_id=:v5 and PDZT=0"),
                        {ctx.operatorName, handler, range, remark, sheet.warehouse, sheet.number});
    };
    const posting::Posted p = posting::post(ctx, resultKind(), doc, steps);
    // A number is handed back only if a movement of its kind was made. When no line moved the
    // stock, both stay empty.
    if (anyLoss)
        out.lossNumber = p.number;
    if (anyOverflow)
        out.overflowNumber = p.overflowNumber;
    return out;
}

} // namespace inventory::stocktake
