/*
 * Stores unfinished documents in TempSheet, one row per line with the header repeated on it, and
 * reads them back whole, as a header or as a summary list. To take lines over into another
 * document, a draft or a posted document is first copied into T_OpenTempSP, where rows belong to
 * an operator. There the lines are ticked and given quantities, then chosenOpenLines() returns the
 * ones to take. Range checks go over prices, quantities, rates, amounts and the total before a
 * draft is written, and chosenRangeRefusal() offers the same for the ticked lines.
 */
#include "docservices/Drafts.h"

#include "masterdata/RegisterCommon.h"
#include "platform/Db.h"
#include "posting/AmountRange.h"

#include <QHash>
#include <QSqlQuery>

namespace docservices {

namespace {

// A missing amount is stored as null, so loadDraft() can tell an amount that was not kept from one
// that is zero.
QVariant optionalMoney(const std::optional<Money>& v) { return v ? v->toDb() : QVariant(); }

bool draftExists(const QSqlDatabase& db, const QString& id)
{
    return db::scalar(db, QStringLiteral("select 1 from TempSheet where id=:v0 limit 1"), {id}).isValid();
}

// readHeader() reads these by position, 0 to 10, and the queries append their own columns from 11
// on. A column added here shifts the indexes in loadDraft() and listDrafts() as well.
constexpr const char* kHeaderColumns =
    "id,Zt,Date_Time,W_Name,Provide_id,Provide_Name,InvoiceNO,dj_bz,Personnel_Name,CarNO,SaveZT";

DraftHeader readHeader(const QSqlQuery& q)
{
    DraftHeader h;
    h.id = q.value(0).toString();
    h.kind = DraftKind(q.value(1).toInt());
    // Only the first ten characters are parsed, so a stored value with a time after the date still
    // gives the date.
    h.date = QDate::fromString(q.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    h.warehouse = q.value(3).toString();
    h.counterpartId = q.value(4).toString();
    h.counterpartName = q.value(5).toString();
    h.invoiceNo = q.value(6).toString();
    h.remark = q.value(7).toString();
    h.handler = q.value(8).toString();
    h.carNo = q.value(9).toString();
    h.usedUp = q.value(10).toInt() != 0;
    return h;
}

} // namespace

// 5 March 2024 at 14:07:09 gives T-20240305140709. The number is only as fine as a second, so
// saveDraft() has to look for collisions.
QString draftNumber(const QDate& date, const QTime& time)
{
    return QStringLiteral("T-") + date.toString(QStringLiteral("yyyyMMdd")) + time.toString(QStringLiteral("hhmmss"));
}

namespace {

// A line's figures as stored or typed.
struct LineFigures {
    QString partId;
    bool labour = false;
    money::Figure price, qty, rate;
    std::optional<money::Figure> amount; // ze, where kept
};

// As the entry forms name a line's figure: a labour line's fee per hour and hours.
posting::LineField fieldOf(const LineFigures& l, const QString& part, const QString& labour)
{
    return l.labour ? posting::itemField(l.partId, labour) : posting::partField(l.partId, part);
}

// Returns the refusal for the first line with a figure out of range, else the result for the
// document's total, which is empty when all is in range. A line is checked before it enters the
// total, so the message names the line and not the sum.
QString rangeRefusal(const QList<LineFigures>& lines)
{
    posting::AmountRange r;
    money::Figure total;
    for (const LineFigures& l : lines) {
        // The product is checked even when the line keeps an amount of its own, and the total adds
        // up the products, not the kept amounts.
        const money::Figure amount = l.price * l.qty * l.rate;
        r(fieldOf(l, QStringLiteral("单价"), QStringLiteral("收费")), l.price)(fieldOf(l, QStringLiteral("数量"), QStringLiteral("工时")), l.qty);
        r(fieldOf(l, QStringLiteral("折扣率"), QStringLiteral("折扣率")), l.rate);
        r(fieldOf(l, QStringLiteral("金额"), QStringLiteral("金额")), amount);
        if (l.amount)
            r(fieldOf(l, QStringLiteral("金额"), QStringLiteral("金额")), *l.amount);
        if (!r.ok())
            return r.refusal();
        total += amount;
    }
    return r(QStringLiteral("本单合计金额"), total).refusal();
}

} // namespace

QString draftRangeRefusal(const Draft& draft)
{
    QList<LineFigures> lines;
    lines.reserve(draft.lines.size());
    for (const DraftLine& l : draft.lines)
        lines << LineFigures{l.partId, l.labour, l.price, l.qty, l.discountRate,
                             l.amount ? std::optional<money::Figure>(*l.amount) : std::nullopt};
    return rangeRefusal(lines);
}

QString saveDraft(const ledger::Context& ctx, Draft& draft)
{
    // This comes before the transaction and the delete, so a refused draft leaves the stored rows
    // as they were.
    if (const QString tooLarge = draftRangeRefusal(draft); !tooLarge.isEmpty())
        throw db::DbError(tooLarge);
    DraftHeader& h = draft.header;
    db::Transaction tx(ctx.db);
    const QDateTime now = ctx.now();
    const QDate date = h.date.isValid() ? h.date : now.date();
    // A draft without a number gets one from the document's date and the current time; one with a
    // number has its rows replaced.
    if (h.id.isEmpty()) {
        QTime t = now.time();
        t = QTime(t.hour(), t.minute(), t.second());
        QString id = draftNumber(date, t);
        // A number a draft already has moves on by a second; a day has 86400 of them.
        for (int i = 0; i < 86400 && draftExists(ctx.db, id); ++i) {
            // addSecs() wraps at midnight while the date stays: T-20240305235959 is followed by
            // T-20240305000000. The loop can thus try every second of the day before giving up.
            t = t.addSecs(1);
            id = draftNumber(date, t);
        }
        if (draftExists(ctx.db, id))
            throw db::DbError(QStringLiteral("没有可用的临时单据号"));
        // The number is written back into the caller's draft, so saving the same object again
        // replaces these rows instead of making a second draft.
        h.id = id;
    } else {
        // The rows are deleted and written anew rather than matched up, so lines removed from the
        // draft disappear and the new Auto_ID order is the order of draft.lines. The delete shares
        // the transaction with the inserts.
        db::exec(ctx.db, QStringLiteral("delete from TempSheet where id=:v0"), {h.id});
    }
    const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
    for (const DraftLine& l : draft.lines) {
        db::exec(ctx.db,
                 QStringLiteral("insert into TempSheet(id,Zt,P_ID,sl,dj,dzl,ze,wx_zt,W_Name,Provide_id,Provide_Name,Date_Time,"
                                "InvoiceNO,bz,dj_bz,SaveZT,Personnel_Name,CarNO,Personnel_Name_wx) values"
                                "(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18)"),
                 {h.id, int(h.kind), l.partId, l.qty.toDb(), l.price.toDb(), l.discountRate.toDb(), optionalMoney(l.amount),
                  l.labour ? 1 : 0, h.warehouse, h.counterpartId, h.counterpartName, dateText, h.invoiceNo, l.remark,
                  h.remark, h.usedUp ? 1 : 0, h.handler, h.carNo, l.mechanic});
    }
    tx.commit();
    return h.id;
}

// Turns an entry form's document into a draft and clears its working rows in T_Table. An existing
// doc.draftId makes this replace that draft. The other saveDraft() opens and commits its own
// transaction inside this one, so the code relies on db::Transaction nesting to keep the saved
// draft and the cleared rows together.
QString saveDraft(const ledger::Context& ctx, const posting::Document& doc, DraftKind kind, bool withAmounts)
{
    db::Transaction tx(ctx.db);
    Draft d;
    d.header.id = doc.draftId;
    d.header.kind = kind;
    d.header.date = doc.date;
    d.header.warehouse = doc.warehouse;
    d.header.counterpartId = doc.counterpartId;
    d.header.counterpartName = doc.counterpartName;
    d.header.invoiceNo = doc.invoiceNo;
    d.header.remark = doc.remark;
    d.header.handler = doc.handler;
    for (const posting::Line& l : doc.lines) {
        DraftLine dl;
        dl.partId = l.partId;
        dl.qty = l.qty;
        dl.price = l.price;
        dl.discountRate = l.rate;
        // Without withAmounts the amount stays unset and ze is stored as null.
        if (withAmounts)
            dl.amount = l.amount;
        dl.remark = l.remark;
        d.lines << dl;
    }
    const QString id = saveDraft(ctx, d);
    db::writeCached(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {doc.number});
    tx.commit();
    return id;
}

// Rebuilds the draft from its rows in the order they were saved, taking the header from the first.
// The result is nullopt when no row has the id.
std::optional<Draft> loadDraft(const QSqlDatabase& db, const QString& id)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select ") + QString::fromLatin1(kHeaderColumns)
                               + QStringLiteral(",P_ID,sl,dj,dzl,ze,wx_zt,bz,Personnel_Name_wx from TempSheet where id=:v0 "
                                                "order by Auto_ID"),
                           {id});
    std::optional<Draft> draft;
    while (q.next()) {
        if (!draft) {
            draft.emplace();
            draft->header = readHeader(q);
        }
        DraftLine l;
        l.partId = q.value(11).toString();
        l.labour = q.value(16).toInt() == 1;
        // Holds just what fieldOf() needs to name a figure in an error, so the part and the labour
        // flag must be read before stored() is first called.
        const LineFigures named{l.partId, l.labour, {}, {}, {}, {}};
        const auto stored = [&](int column, const QString& part, const QString& labour) {
            const money::Figure f = money::Figure::fromVariant(q.value(column));
            // A figure that has no exact value stops the load with an error naming it, instead of
            // entering the draft altered.
            if (!f.exact())
                throw db::DbError(posting::outOfRangeText(fieldOf(named, part, labour).text()));
            return *f.exact();
        };
        l.qty = stored(12, QStringLiteral("数量"), QStringLiteral("工时"));
        l.price = stored(13, QStringLiteral("单价"), QStringLiteral("收费"));
        // A null rate counts as 1, no discount. A null amount, below, stays unset.
        l.discountRate = q.value(14).isNull() ? Money::fromInt(1) : stored(14, QStringLiteral("折扣率"), QStringLiteral("折扣率"));
        if (!q.value(15).isNull())
            l.amount = stored(15, QStringLiteral("金额"), QStringLiteral("金额"));
        l.remark = q.value(17).toString();
        l.mechanic = q.value(18).toString();
        draft->lines << l;
    }
    return draft;
}

std::optional<DraftHeader> loadDraftHeader(const QSqlDatabase& db, const QString& id)
{
    // Reads the lowest Auto_ID, the same row loadDraft() takes its header from, so both give the
    // same header.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select ") + QString::fromLatin1(kHeaderColumns)
                               + QStringLiteral(" from TempSheet where id=:v0 order by Auto_ID limit 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    return readHeader(q);
}

// Reads line rows and gathers them into one summary per draft. Drafts appear where their first row
// comes in the sort, newest date first, then highest number.
QList<DraftSummary> listDrafts(const QSqlDatabase& db, DraftKind kind, const DraftFilter& filter)
{
    QString sql = QStringLiteral("select ") + QString::fromLatin1(kHeaderColumns)
        + QStringLiteral(",sl,dj,dzl from TempSheet where Zt=:v0");
    QVariantList args{int(kind)};
    // Names the next placeholder from the current argument count, so it has to be called before
    // its value is appended: with only the kind bound it gives :v1.
    auto bindNext = [&args] { return QStringLiteral(":v%1").arg(args.size()); };
    if (!filter.showUsedUp)
        sql += QStringLiteral(" and coalesce(SaveZT,0)=0");
    const auto contains = [&](const char* column, const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" and %1 like %2 escape '\\'").arg(QString::fromLatin1(column), bindNext());
        args << masterdata::containsPattern(text.trimmed());
    };
    contains("id", filter.number);
    contains("Provide_Name", filter.counterpart);
    contains("Personnel_Name", filter.handler);
    // The dates restrict the list only when both are valid; a single one is ignored.
    if (filter.from.isValid() && filter.to.isValid()) {
        sql += QStringLiteral(" and Date_Time>=") + bindNext();
        args << filter.from.toString(QStringLiteral("yyyy-MM-dd"));
        sql += QStringLiteral(" and Date_Time<") + bindNext();
        // Dates are compared as text, and '~' sorts after digits, space and colon in
        // character-code order. So 2024-03-05 10:20:00 is below 2024-03-05~ and the whole last day
        // is included.
        args << filter.to.toString(QStringLiteral("yyyy-MM-dd")) + u'~';
    }
    sql += QStringLiteral(" order by Date_Time desc,id desc,Auto_ID");
    QSqlQuery q = db::exec(db, sql, args);
    QList<DraftSummary> out;
    // Maps a draft's number to its index in out. An index stays valid when append() moves the
    // elements, which a pointer would not.
    QHash<QString, qsizetype> at;
    while (q.next()) {
        const QString id = q.value(0).toString();
        auto it = at.find(id);
        if (it == at.end()) {
            it = at.insert(id, out.size());
            out.append(DraftSummary{readHeader(q), {}, {}});
        }
        DraftSummary& s = out[*it];
        const money::Figure sl = money::Figure::fromVariant(q.value(11));
        s.totalQty += sl;
        // The total is worked out from price, quantity and rate, not from the stored ze: lines of
        // 2 × 10 × 0.9 and 1 × 5 × 1 give 23, with a total quantity of 3.
        s.total += money::Figure::fromVariant(q.value(12)) * sl * money::Figure::fromVariant(q.value(13));
    }
    return out;
}

// Returns the number of line rows deleted, so 0 means no draft had that id.
int deleteDraft(const QSqlDatabase& db, const QString& id)
{
    return db::exec(db, QStringLiteral("delete from TempSheet where id=:v0"), {id}).numRowsAffected();
}

namespace {

// Replaces all the operator's open lines with those of one document and returns how many were
// copied. The insertSelect has to use :v0 for the operator and :v1 for the document. Clearing and
// filling share a transaction, and other operators' rows are untouched.
int openLinesFrom(const QSqlDatabase& db, const QString& operatorName, const QString& insertSelect, const QString& id)
{
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("delete from T_OpenTempSP where U_Name=:v0"), {operatorName});
    const int n = db::exec(db, insertSelect, {operatorName, id}).numRowsAffected();
    tx.commit();
    return n;
}

} // namespace

// Lines start out ticked and with the full quantity to take, T_SL being a copy of sl. Quantities
// that round to zero at four decimals, such as 0.00004, are not copied. The insert and select
// lists match by position, so they have to be changed together.
int openDraftLines(const QSqlDatabase& db, const QString& operatorName, const QString& draftId)
{
    return openLinesFrom(
        db, operatorName,
        QStringLiteral("insert into T_OpenTempSP(id,P_ID,SL,DJ,ZE,W_Name,WX_ZT,Personnel_Name,Provide_id,Provide_Name,Date_Time,"
                       "InvoiceNO,zt,SaveZT,bz,dj_bz,dzl,Personnel_Name_wx,T_SL,Select_zt,U_Name) "
                       "select id,P_ID,sl,dj,ze,W_Name,wx_zt,Personnel_Name,Provide_id,Provide_Name,Date_Time,InvoiceNO,Zt,"
                       "SaveZT,bz,dj_bz,dzl,Personnel_Name_wx,sl,1,:v0 from TempSheet where id=:v1 and round(sl,4)<>0 "
                       "order by Auto_ID"),
        draftId);
}

// Fills the same table from StockChange, with DW_ID and DW_Name becoming the counterpart. Unlike
// openDraftLines() it copies zero quantities too, and it sets no mechanic.
int openPostedLines(const QSqlDatabase& db, const QString& operatorName, const QString& docNo)
{
    return openLinesFrom(
        db, operatorName,
        QStringLiteral("insert into T_OpenTempSP(id,P_ID,SL,DJ,ZE,W_Name,WX_ZT,Personnel_Name,Provide_id,Provide_Name,Date_Time,"
                       "InvoiceNO,zt,SaveZT,bz,dj_bz,dzl,T_SL,Select_zt,U_Name) "
                       "select id,P_ID,Sl,Dj,ze,W_Name,wx_zt,Personnel_Name,DW_ID,DW_Name,Date_Time,InvoiceNO,Zt,0,bz,'',dzl,"
                       "Sl,1,:v0 from StockChange where id=:v1 order by Auto_ID"),
        docNo);
}

void clearOpenLines(const QSqlDatabase& db, const QString& operatorName)
{
    db::exec(db, QStringLiteral("delete from T_OpenTempSP where U_Name=:v0"), {operatorName});
}

// Unticking also puts the quantity to take back to the full one: with SL 5 and T_SL 2, unticking
// and ticking again gives 5. The operator's name in the condition keeps an id from reaching
// another operator's row.
void setOpenLineSelected(const QSqlDatabase& db, const QString& operatorName, qint64 autoId, bool selected)
{
    db::exec(db,
             selected ? QStringLiteral("update T_OpenTempSP set Select_zt=1 where Auto_ID=:v0 and U_Name=:v1")
                      : QStringLiteral("update T_OpenTempSP set Select_zt=0,T_SL=SL where Auto_ID=:v0 and U_Name=:v1"),
             {autoId, operatorName});
}

void setAllOpenLinesSelected(const QSqlDatabase& db, const QString& operatorName, bool selected)
{
    db::exec(db,
             selected ? QStringLiteral("update T_OpenTempSP set Select_zt=1 where U_Name=:v0")
                      : QStringLiteral("update T_OpenTempSP set Select_zt=0,T_SL=SL where U_Name=:v0"),
             {operatorName});
}

// False means a negative quantity, refused before anything is written. Zero is accepted, and
// chosenOpenLines() then leaves the line out even if it is ticked. True does not tell whether a
// row matched.
bool setOpenLineQty(const QSqlDatabase& db, const QString& operatorName, qint64 autoId, Qty qty)
{
    if (qty.isNegative())
        return false;
    db::exec(db, QStringLiteral("update T_OpenTempSP set T_SL=:v0 where Auto_ID=:v1 and U_Name=:v2"),
             {qty.toDb(), autoId, operatorName});
    return true;
}

namespace {

QList<OpenLine> readOpenLines(const QSqlDatabase& db, const QString& operatorName, const QString& id, bool chosenOnly)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select Auto_ID,id,P_ID,SL,T_SL,DJ,dzl,ZE,WX_ZT,Select_zt,bz,Personnel_Name_wx "
                                          "from T_OpenTempSP where U_Name=:v0 and id=:v1 order by Auto_ID"),
                           {operatorName, id});
    QList<OpenLine> out;
    while (q.next()) {
        OpenLine l;
        l.autoId = q.value(0).toLongLong();
        l.id = q.value(1).toString();
        l.partId = q.value(2).toString();
        l.qty = Qty::fromVariant(q.value(3));
        l.takeQty = Qty::fromVariant(q.value(4));
        l.price = Money::fromVariant(q.value(5));
        l.discountRate = q.value(6).isNull() ? Money::fromInt(1) : Money::fromVariant(q.value(6));
        l.amount = Money::fromVariant(q.value(7));
        l.labour = q.value(8).toInt() == 1;
        l.selected = q.value(9).toInt() != 0;
        l.remark = q.value(10).toString();
        l.mechanic = q.value(11).toString();
        // Being ticked is not enough to be chosen: a quantity to take of zero drops the line as
        // well.
        if (chosenOnly && (!l.selected || l.takeQty.isZero()))
            continue;
        out << l;
    }
    return out;
}

} // namespace

QList<OpenLine> openLines(const QSqlDatabase& db, const QString& operatorName, const QString& id)
{
    return readOpenLines(db, operatorName, id, false);
}

QList<OpenLine> chosenOpenLines(const QSqlDatabase& db, const QString& operatorName, const QString& id)
{
    return readOpenLines(db, operatorName, id, true);
}

// Checks the ticked lines as rangeRefusal() does a draft's, with T_SL as the quantity. It reads
// the columns as Figure rather than through chosenOpenLines(), so an out-of-range value can be
// reported by name, as in loadDraft().
QString chosenRangeRefusal(const QSqlDatabase& db, const QString& operatorName, const QString& id)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select P_ID,WX_ZT,DJ,T_SL,dzl from T_OpenTempSP where U_Name=:v0 and id=:v1 "
                                          "and coalesce(Select_zt,0)<>0 order by Auto_ID"),
                           {operatorName, id});
    QList<LineFigures> lines;
    while (q.next()) {
        const money::Figure qty = money::Figure::fromVariant(q.value(3));
        if (qty == money::Fixed4())
            continue; // left out, as chosenOpenLines leaves it
        // No stored amount is passed on: ZE was copied along with SL and does not follow T_SL when
        // setOpenLineQty() changes it, so only the product is checked.
        lines << LineFigures{q.value(0).toString(), q.value(1).toInt() == 1, money::Figure::fromVariant(q.value(2)), qty,
                             q.value(4).isNull() ? money::Figure(Money::fromInt(1)) : money::Figure::fromVariant(q.value(4)),
                             std::nullopt};
    }
    return rangeRefusal(lines);
}

} // namespace docservices
