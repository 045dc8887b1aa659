/*
 * Undoes a posted document by rereading its rows and booking the opposite figures through the
 * ledger. The table of kinds decides which movements belong to the document, whether a header row
 * must exist, which way stock moves back and whether a shortage matters. The check and the posting
 * find the kind by movement number and judge the rows with the same evaluation, once ahead of the
 * user's answer and again inside the transaction. There the header, balance and journal come
 * first, then stock, and the lines are archived last.
 */
#include "posting/Reversal.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Journal.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "posting/Frame.h"
#include "posting/GoodsPosting.h"

#include <algorithm>

namespace reversal {

using ledger::DocSide;
using ledger::MoveKind;

const QList<Kind>& kinds()
{
    // Built once and kept, so the pointers kindOf returns into it stay valid. A kind's stockSign
    // must suit the sign its Sl is stored with: a row with Sl 5 changes stock by -5 under -1 and
    // by +5 under 1.
    static const QList<Kind> table{
        Kind{QStringLiteral("进货单"),
             {MoveKind::Purchase},
             -1,
             Header{DocSide::Supplier, 1, &ledger::supplierHeaderArchive(), false},
             {QStringLiteral("InvoiceNO")},
             ShortfallRule{std::nullopt,
                           ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于进货数量，不能红冲该进货单"),
                                         QStringLiteral("下列配件库存数量小于进货数量，请确认是否继续红冲该进货单？"),
                                         QStringLiteral("  进货数量："))}},
        Kind{QStringLiteral("退货单"),
             {MoveKind::PurchaseReturn},
             -1,
             Header{DocSide::Supplier, 2, &ledger::supplierHeaderArchive(), false},
             {QStringLiteral("InvoiceNO")},
             std::nullopt},
        Kind{QStringLiteral("销售单"),
             {MoveKind::Sale},
             1,
             Header{DocSide::Customer, 1, &ledger::customerHeaderArchive(), true},
             {QStringLiteral("InvoiceNO"), QStringLiteral("dzl")},
             std::nullopt},
        Kind{QStringLiteral("销售退货单"),
             {MoveKind::SaleReturn},
             1,
             Header{DocSide::Customer, 2, &ledger::customerHeaderArchive(), true},
             {QStringLiteral("InvoiceNO"), QStringLiteral("dzl")},
             ShortfallRule{std::nullopt,
                           ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于退货数量。不能红冲该退货单"),
                                         QStringLiteral("下列配件库存数量小于退货数量，请确认是否红冲该退货单？"),
                                         QStringLiteral("  退货数量："))}},
        // A repair order: its part lines go back to stock, its labour lines (no stock) are archived
        // with their mechanic, commission, amount and plate.
        Kind{QStringLiteral("维修单"),
             {MoveKind::Repair},
             1,
             Header{DocSide::Customer, 4, &ledger::repairHeaderArchive(), true},
             {QStringLiteral("InvoiceNO"), QStringLiteral("dzl"), QStringLiteral("wx_zt"), QStringLiteral("Personnel_Name_wx"),
              QStringLiteral("tc"), QStringLiteral("ze"), QStringLiteral("Car_NO")},
             std::nullopt},
        // Stock documents carry no header; each line's stock goes back by its own warehouse.
        Kind{QStringLiteral("调拔单"),
             {MoveKind::TransferOut, MoveKind::TransferIn},
             -1,
             std::nullopt,
             {},
             ShortfallRule{MoveKind::TransferIn,
                           ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于调入数量，不能红冲该调拔单"),
                                         QStringLiteral("下列配件库存数量小于调入数量，请确认是否红冲该调拔单？"),
                                         QStringLiteral("  调入数量："))}},
        Kind{QStringLiteral("报损单"), {MoveKind::Loss}, -1, std::nullopt, {}, std::nullopt},
        Kind{QStringLiteral("报溢单"),
             {MoveKind::Overflow},
             -1,
             std::nullopt,
             {},
             ShortfallRule{std::nullopt,
                           ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于报溢数量，不能红冲该报溢单"),
                                         QStringLiteral("下列配件库存数量小于报溢数量，请确认是否红冲该报溢单？"),
                                         QStringLiteral("  报溢数量："))}},
    };
    return table;
}

// Either half of a transfer leads to the same entry, so both halves are read and reversed
// together. A number in no kind's list gives nullptr, which check and post answer with the text
// for a document that is gone.
const Kind* kindOf(int zt)
{
    for (const Kind& k : kinds())
        if (std::any_of(k.lines.begin(), k.lines.end(), [zt](MoveKind m) { return int(m) == zt; }))
            return &k;
    return nullptr;
}

namespace {

struct Line {
    MoveKind kind;
    QString partId;
    QString warehouse;
    // Keep the sign: both halves of a transfer share one stockSign, so only this tells goods sent
    // from goods received.
    Qty sl;    // as stored, signed by the document
    Money cost;
    bool labour = false;
};

struct HeaderRow {
    QString counterpartId;
    Money due;      // YS_je / YF_je
    Money paid;     // SS / SF: paid at posting
    Money discount; // YH_je
};

// A line's stock change when reversed.
Qty stockBack(const Kind& kind, const Line& l) { return kind.stockSign < 0 ? -l.sl : l.sl; }

QList<Line> readLines(const QSqlDatabase& db, const QString& number, const Kind& kind)
{
    // The number alone does not pick the rows: the Zt list limits them to this kind's movements.
    // Auto_ID fixes the order in which shortages are collected and stock is put back.
    db::Statement& q = db::cached(
        db, QStringLiteral("select Zt,P_ID,W_Name,Sl,Cb,wx_zt from StockChange where id=:v0 and Zt in (%1) order by Auto_ID")
                .arg(ledger::kindList(kind.lines)));
    q.bindArgs({number});
    QList<Line> out;
    // Only wx_zt 1 marks labour; a null reads as 0 and so as a part line.
    while (q.next())
        out << Line{MoveKind(q.value(0).toInt()), q.value(1).toString(), q.value(2).toString(), Qty::fromVariant(q.value(3)),
                    Money::fromVariant(q.value(4)), q.value(5).toInt() == 1};
    q.reset();
    return out;
}

// Empty when no row has both the number and the kind's docKind, which callers take as no longer
// posted. A null paid or discount counts as 0.
std::optional<HeaderRow> readHeader(const QSqlDatabase& db, const QString& number, const Header& h)
{
    db::Statement& q = db::cached(
        db, h.side == DocSide::Supplier
                ? QStringLiteral("select Provide_id,YF_je,coalesce(SF,0),coalesce(YH_je,0) from PJ_RK where id=:v0 and dj_zt=:v1")
                : QStringLiteral("select C_id,YS_je,coalesce(SS,0),coalesce(YH_je,0) from PJ_CK where id=:v0 and Dj_zt=:v1"));
    q.bindArgs({number, h.docKind});
    std::optional<HeaderRow> out;
    if (q.next())
        out = HeaderRow{q.value(0).toString(), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
                        Money::fromVariant(q.value(3))};
    q.reset();
    return out;
}

QString goneText(const QString& number)
{
    return QStringLiteral("单据%1已不存在或已被红冲，请重新查询！").arg(number);
}

// What the reversal takes out, summed per warehouse and part in the order they first appear,
// against what is on hand there, under the shortfall policy.
Check evaluate(const ledger::Context& ctx, const Kind& kind, const QList<Line>& lines)
{
    Check c;
    // Set without a test: callers come here only after finding the rows and, where the kind has
    // one, the header.
    c.live = true;
    if (!kind.shortfall)
        return c;
    const ShortfallRule& rule = *kind.shortfall;
    QList<ledger::StockOut> out;
    // StockOut wants the quantity leaving as a positive figure, hence the minus: Sl 5 under
    // stockSign -1 gives stockBack -5 and an out quantity of 5. For a transfer only the receiving
    // rows count, since the sending rows bring goods back.
    for (const Line& l : lines)
        if (!l.labour && (!rule.only || l.kind == *rule.only))
            out << ledger::StockOut{l.warehouse, l.partId, -stockBack(kind, l)};
    ledger::ShortVerdict v = ledger::judgeShortfalls(ctx.db, ctx.params, out, {}, rule.words);
    c.shortfalls = std::move(v.shortfalls);
    c.policy = v.policy;
    c.text = std::move(v.text);
    return c;
}

bool live(const QSqlDatabase& db, const QString& number, const Kind& kind, const QList<Line>& lines)
{
    // Kinds without a header are live by their rows alone; the others need both.
    return !lines.isEmpty() && (!kind.header || readHeader(db, number, *kind.header).has_value());
}

} // namespace

Check check(const ledger::Context& ctx, const QString& number, int zt)
{
    // An unknown kind reads no rows and is caught first in the test below, before the kind is
    // dereferenced.
    const Kind* kind = kindOf(zt);
    const QList<Line> lines = kind ? readLines(ctx.db, number, *kind) : QList<Line>();
    if (!kind || !live(ctx.db, number, *kind, lines)) {
        Check c;
        c.policy = Policy::Refuse;
        c.text = goneText(number);
        return c;
    }
    return evaluate(ctx, *kind, lines);
}

Reversed post(const ledger::Context& ctx, const QString& number, int zt, const std::function<void()>& alongside)
{
    const Kind* kind = kindOf(zt);
    if (!kind)
        throw Refused(goneText(number));
    posting::Frame frame(ctx); // the transaction every posting runs in
    // Read again inside the transaction, because the document or the stock may have changed since
    // check ran.
    const QList<Line> lines = readLines(ctx.db, number, *kind);
    const std::optional<HeaderRow> header = kind->header ? readHeader(ctx.db, number, *kind->header) : std::nullopt;
    if (lines.isEmpty() || (kind->header && !header))
        throw Refused(goneText(number));
    // Only Refuse stops here. Ask goes through, as the caller has already put the question.
    if (const Check c = evaluate(ctx, *kind, lines); c.policy == Policy::Refuse)
        throw Refused(c.text);
    // Must stay after the last refusal and before the first archive call, so the callback still
    // finds the document whole.
    if (alongside)
        alongside();

    Reversed out;
    out.number = number;
    out.lines = int(lines.size());
    if (header) {
        const Header& h = *kind->header;
        out.counterpartId = header->counterpartId;
        // With due 100, paid 30 and discount 5 the posting left 65 owing, so the change is -65.
        out.balanceChange = -(header->due - header->paid - header->discount);
        ledger::archiveHeader(ctx, *h.archive, number);
        if (h.side == DocSide::Supplier)
            ledger::changeSupplierBalance(ctx, header->counterpartId, out.balanceChange);
        else
            ledger::changeCustomerBalance(ctx, header->counterpartId, out.balanceChange);
        ledger::removeOwnJournalRows(ctx, h.side, number);
        if (h.pointsBack)
            out.pointsBack = ledger::takeBackPoints(ctx, header->counterpartId, number);
    }
    // Works from the rows read earlier; labour rows have no stock and are skipped here, yet are
    // still archived below.
    for (const Line& l : lines)
        if (!l.labour)
            ledger::putStockBack(ctx, l.warehouse, l.partId, stockBack(*kind, l), l.cost);
    ledger::archiveLines(ctx, number, kind->lines, kind->lineColumns);
    // A throw from any step above skips this, and the reversal is not committed.
    frame.commit();
    return out;
}

} // namespace reversal
