// Business documents added to an existing set: each kind has a maker that picks what to post and
// hands it to the kind's posting service, which runs a transaction of its own.
#include "tools/SampleSet.h"

#include "core/ledger/MovementTotals.h"

#include "cashflow/CashAccounts.h"
#include "cashflow/Categories.h"
#include "cashflow/MoneyRecords.h"
#include "customers/CountCardService.h"
#include "customers/PointsService.h"
#include "inventory/StockPosting.h"
#include "inventory/Stocktake.h"
#include "platform/DateText.h"
#include "purchasing/payment/PaymentPosting.h"
#include "platform/Db.h"
#include "posting/Reversal.h"
#include "purchasing/PurchasePosting.h"
#include "repair/intake/RepairSheets.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/ReverseSettlement.h"
#include "repair/posting/SettlementPosting.h"
#include "repair/intake/RepairSheetData.h"
#include "sales/receipt/ReceiptPosting.h"
#include "sales/SalePosting.h"
#include "tools/SampleCommon.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <ctime>
#include <optional>
#include <set>
#include <stdexcept>
#include <type_traits>

namespace sample {

namespace {

using money::Money;

// Ids in the order the set's NOCASE keys sort.
struct NoCaseLess {
    bool operator()(const QString& a, const QString& b) const { return QString::compare(a, b, Qt::CaseInsensitive) < 0; }
};

// The counterparts that may have open documents, kept beside the set so that a pick costs a
// lookup and a few rows, never a walk over every settled document. A superset: a member that
// was settled meanwhile is dropped when picked. A maker whose posting may leave a document of a
// counterpart open adds it.
class OpenCounterparts {
public:
    OpenCounterparts(const QSqlDatabase& db, const settle::Side& side, const QString& openIdsSql) : m_side(side)
    {
        QSqlQuery q = db::exec(db, openIdsSql);
        while (q.next())
            m_ids.insert(q.value(0).toString());
    }

    void add(const QString& id) { m_ids.insert(id); }

    // The first counterpart by id at or after from that has open documents, else the first at
    // all, with its open documents; empty when none has any.
    QString pick(const QSqlDatabase& db, const QString& from, QList<settle::OpenDocument>* open)
    {
        auto it = m_ids.lower_bound(from);
        for (bool wrapped = false;;) {
            if (it == m_ids.end()) {
                if (wrapped || m_ids.empty())
                    return {};
                it = m_ids.begin();
                wrapped = true;
            }
            *open = settle::openDocuments(db, m_side, *it);
            if (!open->isEmpty())
                return *it;
            it = m_ids.erase(it);
        }
    }

private:
    const settle::Side& m_side;
    std::set<QString, NoCaseLess> m_ids;
};

// What the makers share: the context the services run with and what they pick from.
struct Poster {
    ledger::Context ctx;
    Rng rng;
    QStringList customers; // codes of the customers not stopped
    QStringList cards;
    QStringList creditRemarks;
    QStringList debitRemarks;
    QStringList suppliers;  // codes of the suppliers not stopped
    QStringList warehouses;
    QStringList handlers;
    QStringList settlements;
    qint64 lastPart = 0;    // rowid range of PartBasic
    QStringList partIds;    // every part's code, in key order: where a pick in a warehouse's stock starts
    QList<QVariantList> vehicles; // (customer, plate) of the vehicles of customers not stopped
    QVariant standardCustomer;    // the walk-in customer, if any
    std::optional<OpenCounterparts> openSuppliers;
    std::optional<OpenCounterparts> openCustomers;
    int reversalTurn = 0;  // the kind the next reversal takes
    int reversed[10] = {}; // reversals per kind, in the order of kReversals
};

QStringList lines(const QString& text, const QStringList& otherwise)
{
    QStringList out;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            out << line.trimmed();
    return out.isEmpty() ? otherwise : out;
}

// A row picked from a random place: the first row by key at or after from, else the first row
// at all. Empty when no row matches.
QVariantList pickRow(const QSqlDatabase& db, const QString& columns, const QString& table, const QString& condition,
                     const QString& key, const QVariant& from)
{
    const QString base = QStringLiteral("select %1 from %2 where %3").arg(columns, table, condition);
    const QString order = QStringLiteral(" order by %1 limit 1").arg(key);
    QSqlQuery q = db::exec(db, base + QStringLiteral(" and %1>=:v0").arg(key) + order, {from});
    bool found = q.next();
    if (!found) {
        q = db::exec(db, base + order);
        found = q.next();
    }
    QVariantList row;
    if (found)
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
    return row;
}

// Rows of a warehouse's stock that meet condition, from a random part code on in key order
// (wrapping to the first): up to n rows of columns, s being Stock and b its part. The walk runs
// along the warehouse-and-part index, so a pick costs the rows it reads, not the warehouse's.
QList<QVariantList> stockedIn(Poster& p, const QString& warehouse, const QString& columns, const QString& condition, int n)
{
    QList<QVariantList> out;
    if (p.partIds.isEmpty() || n <= 0)
        return out;
    const QString sql = QStringLiteral("select %1 from Stock s join PartBasic b on b.P_ID=s.P_ID where s.W_Name=:v0 and %2 "
                                       "and s.P_ID>=:v1 order by s.P_ID limit :v2")
                            .arg(columns, condition);
    const QString from = p.rng.pick(p.partIds);
    for (const QString& start : {from, QString()}) {
        QSqlQuery& q = db::execCached(p.ctx.db, sql, {warehouse, start, n});
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        q.finish();
        if (!out.isEmpty())
            break;
    }
    return out;
}

bool creditSomePoints(Poster& p)
{
    const QString id = p.rng.pick(p.customers);
    const int points = p.rng.between(5, 300);
    return customers::creditPoints(p.ctx, id, points, p.rng.pick(p.creditRemarks)).ok();
}

bool debitSomePoints(Poster& p)
{
    const QVariantList row = pickRow(p.ctx.db, QStringLiteral("C_ID,C_Jf"), QStringLiteral("CustomerBasic"),
                                     QStringLiteral("C_Jf>=1 and coalesce(C_Stop,0)=0"), QStringLiteral("C_ID"),
                                     p.rng.pick(p.customers));
    if (row.isEmpty())
        return false;
    const int most = int(std::min<qint64>(Money::fromVariant(row.at(1)).truncated(), 500));
    const int points = p.rng.between(1, most);
    return customers::debitPoints(p.ctx, row.at(0).toString(), points, p.rng.pick(p.debitRemarks)).ok();
}

bool sellCountCard(Poster& p)
{
    const QString id = p.rng.pick(p.customers);
    const QString name = db::scalar(p.ctx.db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"), {id}).toString();
    customers::TopUp t;
    t.customerId = id;
    t.customerName = name;
    t.cardName = p.rng.pick(p.cards);
    int price = 50;
    for (const Card& card : kCards)
        if (t.cardName == QString::fromUtf8(card.name))
            price = card.price;
    t.count = p.rng.pick(QList<int>{5, 10, 10, 12, 20});
    const qint64 yuan = t.count * price * (p.rng.chance(50) ? 90 : 100) / 100;
    t.amount = Money::fromInt(yuan);
    t.amountText = QString::number(yuan);
    return customers::topUpCard(p.ctx, t).ok();
}

bool useCountCard(Poster& p)
{
    const qint64 last = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(id),0) from jcxm")).toLongLong();
    if (last == 0)
        return false;
    const QVariantList row = pickRow(p.ctx.db, QStringLiteral("id,C_ID,sycs"), QStringLiteral("jcxm"), QStringLiteral("sycs>0"),
                                     QStringLiteral("id"), p.rng.between(1, int(std::min<qint64>(last, INT_MAX))));
    if (row.isEmpty())
        return false;
    const qint64 used = p.rng.between(1, int(std::min<qint64>(row.at(2).toLongLong(), 2)));
    return customers::useCards(p.ctx, row.at(1).toString(), {{row.at(0).toLongLong(), used}}, QStringLiteral("到店消费")).ok();
}

// A purchase receipt of a few parts from one supplier: paid in full, on credit, or in part,
// now and then with a discount.
bool receiveGoods(Poster& p)
{
    if (p.suppliers.isEmpty() || p.warehouses.isEmpty() || p.lastPart == 0)
        return false;
    purchasing::PurchaseDoc d;
    d.kind = purchasing::DocKind::Receipt;
    d.date = p.ctx.now().date();
    d.number = purchasing::nextNumber(p.ctx, d.kind, d.date);
    d.supplierId = p.rng.pick(p.suppliers);
    d.warehouse = p.rng.pick(p.warehouses);
    d.handler = p.handlers.isEmpty() ? QString() : p.rng.pick(p.handlers);
    d.settlement = p.rng.pick(p.settlements);
    if (p.rng.chance(60))
        d.invoiceNo = QStringLiteral("FP%1").arg(p.rng.between(100000, 999999));
    const int lines = p.rng.chance(70) ? p.rng.between(1, 5) : p.rng.between(6, 20);
    for (int i = 0; i < lines; ++i) {
        const QVariantList part = pickRow(p.ctx.db, QStringLiteral("P_ID,Lately_PurchasePrice,P_PurchasePrice1"),
                                          QStringLiteral("PartBasic"), QStringLiteral("coalesce(P_StopUse,0)=0"),
                                          QStringLiteral("rowid"), p.rng.between(1, int(std::min<qint64>(p.lastPart, INT_MAX))));
        if (part.isEmpty())
            return false;
        Money price = Money::fromVariant(part.at(1));
        if (price.isZero())
            price = Money::fromVariant(part.at(2));
        if (price.isZero())
            price = Money::fromUnits(qint64(p.rng.between(500, 50000)) * 100);
        // Prices move a little from one delivery to the next.
        price = price.mul(Money::fromUnits(qint64(p.rng.between(9500, 10500))), money::Rounding::HalfAwayFromZero).rounded(2);
        d.lines << purchasing::PurchaseLine{part.at(0).toString(), price, money::Qty::fromInt(p.rng.between(1, 20)), {}};
    }
    const Money due = d.due();
    const int way = p.rng.below(10);
    if (way < 4)
        d.paid = due;
    else if (way < 7)
        d.paid = Money();
    else
        d.paid = due.mul(Money::fromUnits(qint64(p.rng.between(1000, 9000))), money::Rounding::HalfAwayFromZero).roundTowardZero(0);
    if (p.rng.chance(15) && d.paid < due)
        d.discount = std::min(due - d.paid, Money::fromInt(p.rng.between(1, 20)));
    purchasing::post(p.ctx, d);
    if (d.paid + d.discount < due)
        p.openSuppliers->add(d.supplierId);
    return true;
}

// A random movement line that meets condition: its document number, counterpart, warehouse and
// kind; empty when there is none. Conditions name the kind as +Zt: along the row ids, the kind's
// index would read and sort every row of the kind.
QVariantList pickMovement(Poster& p, const QString& condition)
{
    const qint64 last = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(Auto_ID),0) from StockChange")).toLongLong();
    if (last == 0)
        return {};
    return pickRow(p.ctx.db, QStringLiteral("id,DW_ID,W_Name,Zt"), QStringLiteral("StockChange"), condition,
                   QStringLiteral("Auto_ID"), p.rng.between(1, int(std::min<qint64>(last, INT_MAX))));
}

// A random movement line of the kind zt.
QVariantList pickMovement(Poster& p, int zt) { return pickMovement(p, QStringLiteral("+Zt=%1").arg(zt)); }

// A random row's key in [1, last].
int somewhere(Poster& p, const QString& sql)
{
    return p.rng.between(1, int(std::clamp<qint64>(db::scalar(p.ctx.db, sql).toLongLong(), 1, INT_MAX)));
}

// A purchase return of something a supplier delivered that is still in stock.
bool returnGoods(Poster& p)
{
    const QVariantList moved = pickMovement(p, 2);
    if (moved.isEmpty())
        return false;
    purchasing::PurchaseDoc d;
    d.kind = purchasing::DocKind::Return;
    d.date = p.ctx.now().date();
    d.number = purchasing::nextNumber(p.ctx, d.kind, d.date);
    d.supplierId = moved.at(1).toString();
    d.warehouse = moved.at(2).toString();
    d.handler = p.handlers.isEmpty() ? QString() : p.rng.pick(p.handlers);
    d.settlement = p.rng.pick(p.settlements);
    d.remark = QStringLiteral("采购单：") + moved.at(0).toString();
    QSqlQuery q = db::exec(p.ctx.db,
                           QStringLiteral("select c.P_ID,c.Dj,s.Part_SL from StockChange c join Stock s on s.W_Name=c.W_Name and "
                                          "s.P_ID=c.P_ID where c.id=:v0 and c.Zt=2 and s.Part_SL>=1 order by c.Auto_ID"),
                           {moved.at(0)});
    while (q.next() && d.lines.size() < 2) {
        if (!p.rng.chance(60) && !d.lines.isEmpty())
            continue;
        const int most = int(std::min<qint64>(Money::fromVariant(q.value(2)).truncated(), 3));
        d.lines << purchasing::PurchaseLine{q.value(0).toString(), Money::fromVariant(q.value(1)),
                                            money::Qty::fromInt(p.rng.between(1, most)), QStringLiteral("质量问题")};
    }
    q.finish();
    if (d.lines.isEmpty())
        return false;
    if (p.rng.chance(50))
        d.paid = d.due();
    purchasing::post(p.ctx, d);
    return true;
}

// A sale out of what one warehouse holds: at the counter to the default customer (or any)
// paid in full, or to an account customer on credit or paid in part.
bool sellGoods(Poster& p, bool counter)
{
    if (p.customers.isEmpty() || p.warehouses.isEmpty())
        return false;
    sales::SaleDoc d;
    d.kind = sales::DocKind::Sale;
    d.date = p.ctx.now().date();
    d.number = sales::nextNumber(p.ctx, d.kind, d.date);
    d.customerId = counter && p.standardCustomer.isValid() ? p.standardCustomer.toString() : p.rng.pick(p.customers);
    d.warehouse = p.rng.pick(p.warehouses);
    d.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    d.settlement = p.rng.pick(p.settlements);
    const int lines = counter ? p.rng.between(1, 3) : p.rng.between(1, 8);
    QSet<QString> taken;
    for (int i = 0; i < lines; ++i) {
        const QList<QVariantList> rows =
            stockedIn(p, d.warehouse, QStringLiteral("s.P_ID,s.Part_SL,s.Part_CB,b.P_RetailPrice"), QStringLiteral("s.Part_SL>=1"), 1);
        if (rows.isEmpty())
            return false;
        const QVariantList& row = rows.first();
        if (taken.contains(row.at(0).toString()))
            continue;
        taken << row.at(0).toString();
        sales::SaleLine l;
        l.partId = row.at(0).toString();
        const int most = int(std::min<qint64>(Money::fromVariant(row.at(1)).truncated(), 5));
        l.qty = money::Qty::fromInt(p.rng.between(1, most));
        Money price = Money::fromVariant(row.at(3));
        if (price.isZero())
            price = Money::fromVariant(row.at(2)).mul(Money::fromUnits(13000), money::Rounding::HalfAwayFromZero).rounded(2);
        l.price = price;
        d.lines << l;
    }
    if (d.lines.isEmpty())
        return false;
    const Money due = d.due();
    if (counter)
        d.paid = due;
    else if (p.rng.chance(50))
        d.paid = Money();
    else
        d.paid = due.mul(Money::fromUnits(qint64(p.rng.between(1000, 9000))), money::Rounding::HalfAwayFromZero).roundTowardZero(0);
    // A customer holding a prepayment has what is not paid in cash deducted from it.
    const Money balance = Money::fromVariant(
        db::scalar(p.ctx.db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {d.customerId}));
    if (balance.isNegative()) {
        d.deductEnabled = d.deductTicked = true;
        const Money open = due - d.paid;
        d.deduction = -balance <= open ? -balance : open;
    }
    if (!sales::check(p.ctx, d, true).ok())
        return false;
    sales::post(p.ctx, d);
    if (d.paid + d.deduction < due)
        p.openCustomers->add(d.customerId);
    return true;
}

bool counterSale(Poster& p) { return sellGoods(p, true); }
bool creditSale(Poster& p) { return sellGoods(p, false); }

// A return of part of a posted sale, never more than that sale sold less earlier returns.
bool takeBackGoods(Poster& p)
{
    const QVariantList moved = pickMovement(p, 4);
    if (moved.isEmpty())
        return false;
    sales::SaleDoc d;
    d.kind = sales::DocKind::Return;
    d.date = p.ctx.now().date();
    d.number = sales::nextNumber(p.ctx, d.kind, d.date);
    d.customerId = moved.at(1).toString();
    d.warehouse = moved.at(2).toString();
    d.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    d.settlement = p.rng.pick(p.settlements);
    d.fromSale = moved.at(0).toString();
    d.remark = QStringLiteral("销售单：") + d.fromSale;
    QSqlQuery q = db::exec(p.ctx.db, QStringLiteral("select P_ID,Dj,Sl from StockChange where id=:v0 and Zt=4 order by Auto_ID limit 1"),
                           {moved.at(0)});
    if (!q.next())
        return false;
    sales::SaleLine l;
    l.partId = q.value(0).toString();
    l.price = Money::fromVariant(q.value(1));
    l.qty = money::Qty::fromInt(1);
    l.remark = QStringLiteral("客户退回");
    q.finish();
    d.lines << l;
    if (p.rng.chance(60))
        d.paid = d.due();
    const sales::Check c = sales::check(p.ctx, d, true);
    if (!c.ok() || !c.question.isEmpty())
        return false;
    sales::post(p.ctx, d);
    return true;
}

// A partial payment to a supplier with open receipts: one to three of them ticked in list
// order, most of what they owe paid, sometimes with a small discount or a little paid ahead.
bool paySupplier(Poster& p)
{
    const QString from = QStringLiteral("%1").arg(p.rng.between(1, 99999), 5, 10, QLatin1Char('0'));
    QList<settle::OpenDocument> open;
    payment::PaymentDoc doc;
    doc.counterpartId = p.openSuppliers->pick(p.ctx.db, from, &open);
    if (doc.counterpartId.isEmpty())
        return false;
    const int ticked = std::min<int>(int(open.size()), p.rng.between(1, 3));
    Money owed;
    for (int i = 0; i < ticked; ++i) {
        doc.ticked << open.at(i).id;
        owed += settle::outstanding(open.at(i));
    }
    // 40 to 100 % of what they owe, in whole yuan, at least 1.
    const qint64 share = owed.truncated() * p.rng.between(40, 100) / 100;
    doc.amount = Money::fromInt(std::max<qint64>(1, share));
    if (p.rng.chance(20))
        doc.discount = Money::fromInt(p.rng.between(1, 20));
    if (p.rng.chance(10))
        doc.amount += Money::fromInt(p.rng.between(10, 200));
    doc.date = p.ctx.now().date();
    doc.settlement = p.settlements.isEmpty() ? QStringLiteral("现金") : p.rng.pick(p.settlements);
    doc.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    settle::post(p.ctx, payment::supplierSide(), doc);
    return true;
}

// A receipt from a customer: usually a partial one over one to three of its open sales and
// repair orders in list order, sometimes money taken ahead as a prepayment with nothing ticked.
bool receiveFromCustomer(Poster& p)
{
    receipt::ReceiptDoc doc;
    QList<settle::OpenDocument> open;
    const QString owing = p.openCustomers->pick(p.ctx.db, p.rng.pick(p.customers), &open);
    const bool prepayment = owing.isEmpty() || p.rng.chance(15);
    doc.counterpartId = prepayment ? p.rng.pick(p.customers) : owing;
    if (prepayment) {
        doc.amount = Money::fromInt(p.rng.between(1, 20) * 50);
    } else {
        const int ticked = std::min<int>(int(open.size()), p.rng.between(1, 3));
        Money owed;
        for (int i = 0; i < ticked; ++i) {
            doc.ticked << open.at(i).id;
            owed += settle::outstanding(open.at(i));
        }
        // 40 to 100 % of what they owe, in whole yuan, at least 1.
        doc.amount = Money::fromInt(std::max<qint64>(1, owed.truncated() * p.rng.between(40, 100) / 100));
        if (p.rng.chance(20))
            doc.discount = Money::fromInt(p.rng.between(1, 20));
    }
    doc.date = p.ctx.now().date();
    doc.settlement = p.settlements.isEmpty() ? QStringLiteral("现金") : p.rng.pick(p.settlements);
    doc.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    settle::post(p.ctx, receipt::customerSide(), doc);
    return true;
}

// What the business history reverses, taken in turn: the movement lines a document of the kind
// is picked by; none for a document that a later payment or receipt paid (a sale, a repair order
// or a purchase receipt).
struct ReversalKind {
    const char* name;
    const char* lines;
};

const ReversalKind kReversals[] = {
    {"purchase receipt", "+Zt=2"},
    {"purchase return", "+Zt=3"},
    {"sale", "+Zt=4"},
    {"sales return", "+Zt=5"},
    {"repair order", "+Zt=6"},
    {"transfer", "+Zt=7"},
    {"loss", "+Zt=9 and Ztsm<>'盘点报损'"},
    {"overflow", "+Zt=10 and Ztsm<>'盘点报溢'"},
    {"stocktake result", "+Zt in (9,10) and Ztsm in ('盘点报损','盘点报溢')"},
    {"paid later", nullptr},
};
static_assert(std::size(kReversals) == std::extent_v<decltype(Poster::reversed)>);

// A document that a later payment (supplier side) or receipt (customer side) paid in part: its
// number and movement kind; empty when there is none.
QVariantList pickPaidLater(Poster& p)
{
    const QString journal = p.rng.chance(50) ? QStringLiteral("GhsFk") : QStringLiteral("KhFk");
    const QVariantList paid = pickRow(p.ctx.db, QStringLiteral("FkTo_ID"), journal,
                                      QStringLiteral("Fk_ID<>FkTo_ID and FkTo_ID<>''"), QStringLiteral("rowid"),
                                      somewhere(p, QStringLiteral("select max(rowid) from %1").arg(journal)));
    if (paid.isEmpty())
        return {};
    const QVariant zt = db::scalar(p.ctx.db, QStringLiteral("select Zt from StockChange where id=:v0 and Zt between 2 and 10 limit 1"),
                                   {paid.at(0)});
    return zt.isValid() ? QVariantList{paid.at(0), zt} : QVariantList();
}

// A posted document of the next kind in turn reversed as the business history's command reverses
// it: checked first and reversed when the check lets it pass without a question.
bool reverseDocument(Poster& p)
{
    const int turn = p.reversalTurn++ % int(std::size(kReversals));
    QVariantList doc;
    if (const char* lines = kReversals[turn].lines) {
        const QVariantList moved = pickMovement(p, QString::fromUtf8(lines));
        if (!moved.isEmpty())
            doc = {moved.at(0), moved.at(3)};
    } else {
        doc = pickPaidLater(p);
    }
    if (doc.isEmpty())
        return false;
    const QString number = doc.at(0).toString();
    const int zt = doc.at(1).toInt();
    if (reversal::check(p.ctx, number, zt).policy != reversal::Policy::Pass)
        return false;
    reversal::post(p.ctx, number, zt);
    ++p.reversed[turn];
    return true;
}

// An expense or other income of a category of its kind (made the first time a kind has none),
// paid through one of the accounts.
bool bookRecord(Poster& p, cashflow::RecordKind kind)
{
    const QString word = kind == cashflow::RecordKind::Income ? cashflow::kIncomeWord : cashflow::kExpenseWord;
    QStringList names = cashflow::categoryNames(p.ctx.db, word);
    if (names.isEmpty()) {
        const char* const expense[] = {"房租", "水电费", "员工工资", "办公用品", "车辆油费"};
        const char* const income[] = {"废料出售", "场地租金", "代办服务"};
        if (kind == cashflow::RecordKind::Income)
            for (const char* n : income)
                cashflow::saveCategory(p.ctx.db, word, 0, QString::fromUtf8(n), {});
        else
            for (const char* n : expense)
                cashflow::saveCategory(p.ctx.db, word, 0, QString::fromUtf8(n), {});
        names = cashflow::categoryNames(p.ctx.db, word);
    }
    cashflow::RecordInput in;
    in.category = p.rng.pick(names);
    in.amountText = QString::number(p.rng.between(10, kind == cashflow::RecordKind::Income ? 800 : 3000));
    in.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    in.settlement = p.rng.pick(p.settlements);
    in.day = p.ctx.now().date();
    return cashflow::saveRecord(p.ctx, kind, in).ok();
}

bool bookExpense(Poster& p) { return bookRecord(p, cashflow::RecordKind::Expense); }
bool bookIncome(Poster& p) { return bookRecord(p, cashflow::RecordKind::Income); }

// A deposit into or a withdrawal from one account.
bool moveMoney(Poster& p, bool deposit)
{
    cashflow::MovementInput in;
    in.deposit = deposit;
    in.account = p.rng.pick(p.settlements);
    in.amountText = QString::number(p.rng.between(1, 50) * 100);
    in.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    in.day = p.ctx.now().date();
    return cashflow::saveMovement(p.ctx, in).ok();
}

bool depositMoney(Poster& p) { return moveMoney(p, true); }
bool withdrawMoney(Poster& p) { return moveMoney(p, false); }

// A transfer between two accounts, when the set has two.
bool transferMoney(Poster& p)
{
    if (p.settlements.size() < 2)
        return false;
    cashflow::TransferInput in;
    in.outAccount = p.rng.pick(p.settlements);
    do
        in.inAccount = p.rng.pick(p.settlements);
    while (in.inAccount == in.outAccount);
    in.amountText = QString::number(p.rng.between(1, 100) * 100);
    in.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    in.day = p.ctx.now().date();
    return cashflow::saveTransfer(p.ctx, in).ok();
}

// Parts on hand in a warehouse from a random place on: up to n (code, on hand, average) with at
// least one piece.
QList<QVariantList> partsOnHand(Poster& p, const QString& warehouse, int n)
{
    return stockedIn(p, warehouse, QStringLiteral("s.P_ID,s.Part_SL,s.Part_CB"), QStringLiteral("s.Part_SL>=1"), n);
}

// A transfer, a loss or an overflow of a few parts one warehouse holds, through the inventory
// posting service; a transfer goes to another warehouse.
bool stockDocument(Poster& p, posting::StockKind kind)
{
    if (p.warehouses.isEmpty() || (kind == posting::StockKind::Transfer && p.warehouses.size() < 2))
        return false;
    inventory::StockDocument d;
    d.kind = kind;
    d.date = p.ctx.now().date();
    d.number = inventory::nextNumber(p.ctx, kind, d.date);
    d.warehouse = p.rng.pick(p.warehouses);
    if (kind == posting::StockKind::Transfer)
        do
            d.receiver = p.rng.pick(p.warehouses);
        while (d.receiver == d.warehouse);
    d.handler = p.handlers.isEmpty() ? QStringLiteral("王芳") : p.rng.pick(p.handlers);
    for (const QVariantList& part : partsOnHand(p, d.warehouse, p.rng.between(1, kind == posting::StockKind::Transfer ? 8 : 3))) {
        const int most = int(std::min<qint64>(Money::fromVariant(part.at(1)).truncated(), 5));
        d.lines << inventory::StockDocLine{part.at(0).toString(), Money::fromVariant(part.at(2)),
                                           money::Qty::fromInt(p.rng.between(1, most)),
                                           kind == posting::StockKind::Loss ? QStringLiteral("破损") : QString()};
    }
    if (d.lines.isEmpty())
        return false;
    inventory::post(p.ctx, d);
    return true;
}

bool transferGoods(Poster& p) { return stockDocument(p, posting::StockKind::Transfer); }
bool writeOffGoods(Poster& p) { return stockDocument(p, posting::StockKind::Loss); }
bool bookFoundGoods(Poster& p) { return stockDocument(p, posting::StockKind::Overflow); }

// ---- The workshop ------------------------------------------------------------------------------

const QStringList kRepairCategories{"小修", "保养", "中修", "钣金", "喷漆"};

// A vehicle on record picked from a random place: (customer, plate); empty when none.
QVariantList pickVehicle(Poster& p)
{
    return p.vehicles.isEmpty() ? QVariantList() : p.rng.pick(p.vehicles);
}

// One to three repair items with a mechanic: (code, hours, fee per hour, commission).
QList<QVariantList> pickItems(Poster& p)
{
    const qint64 last = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(rowid),0) from RepairBasic")).toLongLong();
    QList<QVariantList> out;
    for (int i = p.rng.between(1, 3); last > 0 && i > 0; --i) {
        const QVariantList item = pickRow(p.ctx.db, QStringLiteral("R_ID,Man_Haur,R_Expense,R_FetchMoney"), QStringLiteral("RepairBasic"),
                                          QStringLiteral("1=1"), QStringLiteral("rowid"),
                                          p.rng.between(1, int(std::min<qint64>(last, INT_MAX))));
        if (!item.isEmpty())
            out << item;
    }
    return out;
}

// The header of a repair order or settlement for the vehicle, paid in full, in part or not at all.
repair::RepairOrder repairHeader(Poster& p, const QVariantList& vehicle)
{
    repair::RepairOrder o;
    o.date = p.ctx.now().date();
    o.number = repair::nextNumber(p.ctx, o.date);
    o.customerId = vehicle.at(0).toString();
    o.carNo = vehicle.at(1).toString();
    o.category = p.rng.pick(kRepairCategories);
    o.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    o.warehouse = p.rng.pick(p.warehouses);
    o.settlement = p.rng.pick(p.settlements);
    o.arrived = p.ctx.now().addSecs(-3600 * p.rng.between(1, 6));
    o.due = p.ctx.now();
    o.mileage = p.rng.between(5000, 200000);
    return o;
}

void payPart(Poster& p, repair::RepairOrder& o)
{
    const int way = p.rng.between(1, 100);
    o.received = way <= 60 ? o.total() : way <= 85 ? Money::fromInt(o.total().truncated() / 2) : Money();
}

// Posts when the checks pass without a question; a debt left makes the customer one that owes.
bool postRepair(Poster& p, const repair::RepairOrder& o, bool settlement)
{
    const repair::Check c = settlement ? repair::checkSettlement(p.ctx, o) : repair::check(p.ctx, o, true);
    if (!c.ok() || !c.questions.isEmpty())
        return false;
    if (settlement)
        repair::postSettlement(p.ctx, o);
    else
        repair::post(p.ctx, o);
    if (o.debt() > Money())
        p.openCustomers->add(o.customerId);
    return true;
}

// A quick repair order: one to three labour lines and up to three parts one warehouse holds.
bool repairOrder(Poster& p)
{
    const QVariantList vehicle = pickVehicle(p);
    if (vehicle.isEmpty() || p.warehouses.isEmpty())
        return false;
    repair::RepairOrder o = repairHeader(p, vehicle);
    for (const QVariantList& item : pickItems(p)) {
        repair::LabourLine l;
        l.itemId = item.at(0).toString();
        l.hours = std::max(Money::fromVariant(item.at(1)), Money::fromInt(1));
        l.price = Money::fromVariant(item.at(2));
        l.amount = l.price * l.hours;
        l.mechanic = p.handlers.isEmpty() ? QString() : p.rng.pick(p.handlers);
        o.labour << l;
    }
    for (const QVariantList& part : partsOnHand(p, o.warehouse, p.rng.between(0, 3))) {
        repair::PartLine l;
        l.partId = part.at(0).toString();
        l.qty = money::Qty::fromInt(p.rng.between(1, int(std::min<qint64>(Money::fromVariant(part.at(1)).truncated(), 2))));
        l.price = Money::fromInt(std::max<qint64>(1, (Money::fromVariant(part.at(2)) * Money::fromInt(13)).truncated() / 10));
        l.amount = l.price * l.qty;
        o.parts << l;
    }
    if (o.labour.isEmpty() && o.parts.isEmpty())
        return false;
    payPart(p, o);
    return postRepair(p, o, false);
}

// The plate's open dispatch and issue rows settled, with the settlement's header.
bool settlePlate(Poster& p, const QVariantList& vehicle, const QString& reverseEntryId, const QString& warehouse)
{
    repair::RepairOrder o = repairHeader(p, vehicle);
    if (!warehouse.isEmpty())
        o.warehouse = warehouse;
    o.reverseEntryId = reverseEntryId;
    const repair::OpenLines open = repair::loadOpenLines(p.ctx.db, o.carNo);
    for (const repair::OpenPart& l : open.parts)
        o.parts << l.line;
    for (const repair::OpenLabour& l : open.labour)
        o.labour << l.line;
    if (o.parts.isEmpty() && o.labour.isEmpty())
        return false;
    payPart(p, o);
    return postRepair(p, o, true);
}

// A workshop job: a dispatch sheet, sometimes a parts-issue sheet, then the plate settled.
bool settleJob(Poster& p)
{
    const QVariantList vehicle = pickVehicle(p);
    if (vehicle.isEmpty() || p.warehouses.isEmpty())
        return false;
    repairintake::DispatchDoc d;
    d.date = p.ctx.now().date();
    d.customerId = vehicle.at(0).toString();
    d.plate = vehicle.at(1).toString();
    d.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    d.completion = p.ctx.now();
    for (const QVariantList& item : pickItems(p))
        d.lines << repairintake::DispatchLine{item.at(0).toString(), QString(), Money::fromVariant(item.at(2)),
                                              std::max(Money::fromVariant(item.at(1)), Money::fromInt(1)), Money::fromInt(1),
                                              p.handlers.isEmpty() ? QString() : p.rng.pick(p.handlers), QString()};
    if (d.lines.isEmpty() || !repairintake::checkDispatch(p.ctx.db, d).ok())
        return false;
    repairintake::saveDispatch(p.ctx, d);
    const QString warehouse = p.rng.pick(p.warehouses);
    if (p.rng.chance(70)) {
        repairintake::IssueDoc i;
        i.date = d.date;
        i.customerId = d.customerId;
        i.plate = d.plate;
        i.warehouse = warehouse;
        i.handler = d.handler;
        for (const QVariantList& part : partsOnHand(p, warehouse, p.rng.between(1, 3)))
            i.lines << repairintake::IssueLine{part.at(0).toString(), QString(),
                                               Money::fromInt(std::max<qint64>(1, (Money::fromVariant(part.at(2)) * Money::fromInt(13)).truncated() / 10)),
                                               money::Qty::fromInt(1), Money::fromInt(1), QString()};
        const repairintake::SheetCheck c = repairintake::checkIssue(p.ctx, i);
        if (!i.lines.isEmpty() && c.ok() && c.question.isEmpty())
            repairintake::saveIssue(p.ctx, i);
    }
    return settlePlate(p, vehicle, QString(), warehouse);
}

// A repair order reverse-settled: its work waits as open sheets and a reverse-settled record.
bool reverseSettle(Poster& p)
{
    const QVariantList moved = pickMovement(p, int(ledger::MoveKind::Repair));
    if (moved.isEmpty())
        return false;
    try {
        repair::reverseSettle(p.ctx, moved.at(0).toString());
    } catch (const reversal::Refused&) {
        return false;
    }
    return true;
}

// A reverse-settled record settled again.
bool settleAgain(Poster& p)
{
    const QVariantList record = pickRow(p.ctx.db, QStringLiteral("id,C_ID,CarNO,W_Name"), QStringLiteral("wx_fjz"),
                                        QStringLiteral("ifnull(CarNO,'')<>''"), QStringLiteral("Auto_ID"), p.rng.between(1, 1000000));
    if (record.isEmpty())
        return false;
    return settlePlate(p, {record.at(1), record.at(2)}, record.at(0).toString(), record.at(3).toString());
}

// An estimate for a registered vehicle of a customer on record: a few labour items and parts.
bool estimateRepair(Poster& p)
{
    const QVariantList car = pickRow(p.ctx.db, QStringLiteral("v.C_CarNO,v.C_ID,v.CarType,c.C_Name,c.C_Tel"),
                                     QStringLiteral("C_CarBasic v join CustomerBasic c on c.C_ID=v.C_ID"),
                                     QStringLiteral("coalesce(v.C_CarNO,'')<>''"), QStringLiteral("v.rowid"),
                                     somewhere(p, QStringLiteral("select max(rowid) from C_CarBasic")));
    if (car.isEmpty() || p.handlers.isEmpty() || p.lastPart == 0)
        return false;
    repairintake::EstimateDoc d;
    d.date = p.ctx.now().date();
    d.plate = car.at(0).toString();
    d.customerId = car.at(1).toString();
    d.model = car.at(2).toString();
    d.customerName = car.at(3).toString();
    d.tel = car.at(4).toString();
    d.handler = p.rng.pick(p.handlers);
    d.category = db::scalar(p.ctx.db, QStringLiteral("select wxlb from wxlb order by rowid limit 1")).toString();
    if (d.category.isEmpty())
        d.category = QStringLiteral("保养");
    d.fuel = p.rng.pick(QStringList{QStringLiteral("满箱"), QStringLiteral("半箱"), QStringLiteral("少量")});
    d.mileage = p.rng.between(1000, 300000);
    d.arrival = p.ctx.now();
    d.promised = p.ctx.now().addSecs(3600 * p.rng.between(1, 48));
    const int labour = p.rng.between(1, 4);
    for (int i = 0; i < labour; ++i)
        if (const auto l = repairintake::labourByCode(
                p.ctx.db,
                pickRow(p.ctx.db, QStringLiteral("R_ID"), QStringLiteral("RepairBasic"), QStringLiteral("1"), QStringLiteral("rowid"),
                        somewhere(p, QStringLiteral("select max(rowid) from RepairBasic")))
                    .value(0)
                    .toString(),
                Money::fromInt(1)))
            d.labour << *l;
    const int parts = p.rng.between(0, 5);
    for (int i = 0; i < parts; ++i) {
        const QVariantList part = pickRow(p.ctx.db, QStringLiteral("P_ID"), QStringLiteral("PartBasic"), QStringLiteral("1"),
                                          QStringLiteral("rowid"), p.rng.between(1, int(std::min<qint64>(p.lastPart, INT_MAX))));
        if (const auto l = repairintake::partByCode(p.ctx.db, part.value(0).toString(), Money::fromInt(1))) {
            const money::Qty qty = money::Qty::fromInt(p.rng.between(1, 4));
            d.parts << repairintake::EstimatePartLine{l->p_id, l->p_name, l->unit, l->dj, qty, l->dzl, l->dj * qty, {}, l->imported};
        }
    }
    if (d.parts.isEmpty() && d.labour.isEmpty())
        return false;
    repairintake::saveEstimate(p.ctx, d);
    return true;
}

// The labour of an estimate waiting or with its parts issued, handed to a mechanic; left open.
bool dispatchLabour(Poster& p)
{
    const QVariantList row = pickRow(p.ctx.db, QStringLiteral("id"), QStringLiteral("Quotations"), QStringLiteral("XS_ZT in (0,2)"),
                                     QStringLiteral("Auto_ID"), somewhere(p, QStringLiteral("select max(Auto_ID) from Quotations")));
    if (row.isEmpty() || p.handlers.isEmpty())
        return false;
    const auto head = repairintake::estimateHead(p.ctx.db, row.at(0).toString());
    repairintake::DispatchDoc d;
    d.date = p.ctx.now().date();
    d.customerId = head->customerId;
    d.plate = head->plate;
    d.model = head->model;
    d.handler = p.rng.pick(p.handlers);
    d.fuel = head->fuel;
    d.mileage = head->mileage;
    d.completion = p.ctx.now().addSecs(3600 * p.rng.between(1, 24));
    d.estimateId = head->id;
    d.lines = repairintake::estimateLabour(p.ctx.db, head->id);
    for (repairintake::DispatchLine& l : d.lines)
        l.mechanic = p.rng.pick(p.handlers);
    if (!repairintake::checkDispatch(p.ctx.db, d).ok())
        return false;
    repairintake::saveDispatch(p.ctx, d);
    return true;
}

// Parts a warehouse holds, issued to the vehicle of an estimate waiting or dispatched; left open.
bool issueParts(Poster& p)
{
    const QVariantList row = pickRow(p.ctx.db, QStringLiteral("id"), QStringLiteral("Quotations"), QStringLiteral("XS_ZT in (0,1)"),
                                     QStringLiteral("Auto_ID"), somewhere(p, QStringLiteral("select max(Auto_ID) from Quotations")));
    if (row.isEmpty() || p.handlers.isEmpty())
        return false;
    const auto head = repairintake::estimateHead(p.ctx.db, row.at(0).toString());
    const QVariantList stock = pickRow(p.ctx.db, QStringLiteral("W_Name,P_ID"), QStringLiteral("Stock"), QStringLiteral("Part_SL>=3"),
                                       QStringLiteral("rowid"), somewhere(p, QStringLiteral("select max(rowid) from Stock")));
    if (stock.isEmpty())
        return false;
    repairintake::IssueDoc d;
    d.date = p.ctx.now().date();
    d.customerId = head->customerId;
    d.plate = head->plate;
    d.model = head->model;
    d.warehouse = stock.at(0).toString();
    d.handler = p.rng.pick(p.handlers);
    d.estimateId = head->id;
    if (auto l = repairintake::partByCode(p.ctx.db, stock.at(1).toString(), Money::fromInt(1)))
        d.lines << *l;
    const repairintake::SheetCheck c = repairintake::checkIssue(p.ctx, d);
    if (!c.ok() || !c.question.isEmpty())
        return false;
    repairintake::saveIssue(p.ctx, d);
    return true;
}

// A stocktake: a sheet from a warehouse's stock under the code of a part it holds, each line
// counted near its book figure (never below zero), posted through the stocktake service.
bool countStock(Poster& p)
{
    namespace st = inventory::stocktake;
    if (p.warehouses.isEmpty())
        return false;
    st::StockFilter f;
    f.warehouse = p.rng.pick(p.warehouses);
    const QList<QVariantList> part = partsOnHand(p, f.warehouse, 1);
    if (part.isEmpty())
        return false;
    f.search = part.first().at(0).toString();
    const st::Sheet sheet = st::startFromStock(p.ctx, f);
    for (const st::Line& l : st::lines(p.ctx.db, sheet)) {
        const money::Qty count = l.book.exact().value_or(money::Qty()) + money::Qty::fromInt(p.rng.between(-2, 2));
        st::setCount(p.ctx.db, l.id, count.isNegative() ? money::Qty() : count);
    }
    const QString handler = p.handlers.isEmpty() ? QStringLiteral("王芳") : p.rng.pick(p.handlers);
    if (!st::check(p.ctx, sheet, handler).ok()) {
        st::voidSheet(p.ctx.db, sheet.number);
        return false;
    }
    st::post(p.ctx, sheet, handler, st::rangeText(f), QString());
    return true;
}

// The document kinds and how often each comes. A kind whose maker finds nothing to post on
// (no points, no card with uses left) gives way to another.
struct Kind {
    const char* name;
    int weight;
    bool (*make)(Poster&);
};

const Kind kKinds[] = {
    {"points credit", 3, creditSomePoints},
    {"points debit", 2, debitSomePoints},
    {"count-card top-up", 1, sellCountCard},
    {"count-card use", 4, useCountCard},
    {"purchase receipt", 6, receiveGoods},
    {"purchase return", 1, returnGoods},
    {"supplier payment", 2, paySupplier},
    {"customer receipt", 2, receiveFromCustomer},
    {"counter sale", 6, counterSale},
    {"credit sale", 3, creditSale},
    {"sales return", 1, takeBackGoods},
    {"reversal", 1, reverseDocument},
    {"expense", 2, bookExpense},
    {"other income", 1, bookIncome},
    {"deposit", 1, depositMoney},
    {"withdrawal", 1, withdrawMoney},
    {"transfer", 1, transferMoney},
    {"stock transfer", 1, transferGoods},
    {"loss", 1, writeOffGoods},
    {"overflow", 1, bookFoundGoods},
    {"stocktake", 1, countStock},
    {"repair order", 3, repairOrder},
    {"settlement", 2, settleJob},
    {"reverse settlement", 1, reverseSettle},
    {"re-settlement", 1, settleAgain},
    {"estimate", 2, estimateRepair},
    {"dispatch", 1, dispatchLabour},
    {"parts issue", 1, issueParts},
};

// The latest time any document or ledger row of the set carries; the first day of 2020 for a
// set without any.
QDateTime latestTime(const QSqlDatabase& db)
{
    const QVariant latest = db::scalar(
        db, QStringLiteral("select max(t) from (select max(Date_Time) t from PJ_CK union all select max(Date_Time) from PJ_RK"
                           " union all select max(Date_Time) from StockChange union all select max(rq) from jfjl"
                           " union all select max(rq) from jcxm union all select max(rq) from jcxf"
                           " union all select max(rq) from Fy_Sr_jl union all select max(rq) from Xj_Yh_jl)"));
    const QDateTime t = datetext::parse(latest.toString());
    return t.isValid() ? t : QDateTime(QDate(2020, 1, 1), QTime(8, 0));
}

// The moments of one run's documents, in shop hours (8:00 to 19:00): from just after the set's
// latest moment up to today at the latest, about a hundred a day on the days before today; when
// the days between run out, more a day. Each day's share is spread over its hours, a little
// apart at random; a moment is taken when a document is posted, so a miss keeps it.
class Schedule {
public:
    static constexpr int kPerDay = 100;
    static constexpr int kOpen = 8 * 3600;
    static constexpr int kClose = 19 * 3600;

    Schedule(const QDateTime& latest, const QDate& today, qint64 documents) : m_documents(documents)
    {
        const int latestSecond = latest.time().msecsSinceStartOfDay() / 1000;
        // The latest moment's day still has room when it comes before closing time.
        const QDate firstFree = latestSecond + 1 < kClose ? latest.date() : latest.date().addDays(1);
        const QDate last = std::max(today, firstFree);
        const qint64 daysWanted = std::max<qint64>(1, (documents + kPerDay - 1) / kPerDay);
        m_first = firstFree.daysTo(last) + 1 <= daysWanted ? firstFree : last.addDays(1 - daysWanted);
        m_days = m_first.daysTo(last) + 1;
        m_latest = latest;
        startDay(0);
    }

    // The moment of the next document (the same one until taken).
    QDateTime at(Rng& rng)
    {
        if (!m_moment.isValid()) {
            while (m_index >= m_count)
                startDay(m_day + 1);
            const double gap = double(m_to - m_from) / double(m_count);
            const qint64 offset = qint64(gap * double(m_index)) + rng.below(int(std::max(1.0, gap)));
            m_moment = QDateTime(m_date, QTime(0, 0)).addSecs(std::min<qint64>(m_from + offset, m_to - 1));
        }
        return m_moment;
    }

    void taken()
    {
        m_moment = {};
        ++m_index;
    }

    QDate firstDay() const { return m_first; }
    qint64 days() const { return m_days; }

private:
    void startDay(qint64 day)
    {
        m_day = day;
        // Day d of the run takes documents N*d/D up to N*(d+1)/D.
        const qint64 d = std::min(day, m_days - 1);
        m_date = m_first.addDays(d);
        m_count = std::max<qint64>(1, m_documents * (d + 1) / m_days - m_documents * d / m_days);
        m_index = 0;
        m_from = kOpen;
        if (m_date == m_latest.date())
            m_from = std::max<qint64>(kOpen, m_latest.time().msecsSinceStartOfDay() / 1000 + 1);
        m_to = std::max<qint64>(m_from + 1, kClose);
    }

    qint64 m_documents;
    QDate m_first;
    qint64 m_days = 1;
    QDateTime m_latest;
    qint64 m_day = 0;
    QDate m_date;
    qint64 m_count = 1;
    qint64 m_index = 0;
    qint64 m_from = kOpen;
    qint64 m_to = kClose;
    QDateTime m_moment;
};

} // namespace

void postDocuments(const QSqlDatabase& db, const PostOptions& options, const Progress& progress)
{
    Poster p{{}, Rng(options.seed), {}, {}, {}, {}, {}, {}, {}, {}, 0, {}, {}, {}, {}, {}};
    p.ctx.db = db;
    p.ctx.operatorName = QStringLiteral("admin");
    p.ctx.operatorCode = QStringLiteral("01");
    Schedule schedule(latestTime(db), options.today.isValid() ? options.today : QDate::currentDate(), options.documents);
    QDateTime now;
    p.ctx.clock = [&now] { return now; };

    QSqlQuery q = db::exec(db, QStringLiteral("select C_ID from CustomerBasic where coalesce(C_Stop,0)=0 order by C_ID"));
    while (q.next())
        p.customers << q.value(0).toString();
    q = db::exec(db, QStringLiteral("select jfbz_add,jfbz_dec from Sys_Setup limit 1"));
    const bool setup = q.next();
    p.creditRemarks = lines(setup ? q.value(0).toString() : QString(), {QStringLiteral("活动赠送"), QStringLiteral("生日赠送"),
                                                                        QStringLiteral("推荐新客户")});
    p.debitRemarks = lines(setup ? q.value(1).toString() : QString(), {QStringLiteral("积分兑换礼品"), QStringLiteral("积分抵现")});
    q.finish();
    QStringList defaultCards;
    for (const Card& card : kCards)
        defaultCards << QString::fromUtf8(card.name);
    p.cards = lines(customers::cardNames(db).join(u'\n'), defaultCards);
    q = db::exec(db, QStringLiteral("select Provide_id from ProvideBasic where coalesce(Provide_Stop,0)=0 order by Provide_id"));
    while (q.next())
        p.suppliers << q.value(0).toString();
    q = db::exec(db, QStringLiteral("select W_Name from WareBasic order by rowid"));
    while (q.next())
        p.warehouses << q.value(0).toString();
    q = db::exec(db, QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0)=0 order by Personnel_id"));
    while (q.next())
        p.handlers << q.value(0).toString();
    q = db::exec(db, QStringLiteral("select Settlement from Settlement order by rowid"));
    while (q.next())
        p.settlements << q.value(0).toString();
    q.finish();
    if (p.settlements.isEmpty())
        p.settlements << QStringLiteral("现金");
    p.lastPart = db::scalar(db, QStringLiteral("select coalesce(max(rowid),0) from PartBasic")).toLongLong();
    q = db::exec(db, QStringLiteral("select P_ID from PartBasic order by P_ID"));
    while (q.next())
        p.partIds << q.value(0).toString();
    // No maker adds vehicles or stops customers, so both stay as read.
    q = db::exec(db, QStringLiteral("select v.C_ID,v.C_CarNO from C_CarBasic v join CustomerBasic c on c.C_ID=v.C_ID "
                                    "where ifnull(v.C_CarNO,'')<>'' and coalesce(c.C_Stop,0)=0 order by v.rowid"));
    while (q.next())
        p.vehicles << QVariantList{q.value(0), q.value(1)};
    q.finish();
    p.standardCustomer = db::scalar(db, QStringLiteral("select C_ID from CustomerBasic where coalesce(mr,0)<>0 limit 1"));
    p.openSuppliers.emplace(db, payment::supplierSide(),
                            QStringLiteral("select distinct Provide_id from PJ_RK where dj_zt=1 and round(YF_je-SF_je-YH_je-YFK_JE,4)>0"));
    p.openCustomers.emplace(db, receipt::customerSide(),
                            QStringLiteral("select distinct C_id from PJ_CK where Dj_zt in (1,4) and round(YS_je-SS_je-YH_je-YFK_JE,4)>0"));
    if (p.customers.isEmpty())
        throw std::runtime_error("the set has no active customers to post documents for");

    const auto say = [&](const QString& text) {
        if (progress)
            progress(text);
    };
    const int step = std::max(1, std::min(1000, options.documents / 10));
    QList<int> weights;
    for (const Kind& k : kKinds)
        weights << k.weight;
    int posted[std::size(kKinds)] = {};
    int misses = 0;
    int reported = 0;
    // The planner's statistics follow the set as it grows: taken whenever the movements have
    // doubled since the last time, never while they are mostly the opening rows. Without them
    // a counterpart's open documents or a sale's returns are looked for along the kind's index,
    // every row of the kind, instead of the counterpart's or the part's few.
    const auto movementRows = [&db] {
        return db::scalar(db, QStringLiteral("select coalesce(max(Auto_ID),0) from StockChange")).toLongLong();
    };
    qint64 analyzedAt = std::max<qint64>(1000, movementRows());
    QElapsedTimer timer;
    timer.start();
    std::clock_t cpuBefore = std::clock();
    say(QStringLiteral("%1 documents over %2 days from %3").arg(options.documents).arg(schedule.days()).arg(datetext::toText(schedule.firstDay())));
    for (int done = 0; done < options.documents;) {
        now = schedule.at(p.rng);
        const int kind = p.rng.weighted(weights);
        if (!kKinds[kind].make(p)) {
            if (++misses > 1000)
                throw std::runtime_error("nothing left to post on");
            continue;
        }
        schedule.taken();
        misses = 0;
        ++posted[kind];
        ++done;
        if (done % step == 0 || done == options.documents) {
            // The rate over the last step, by the clock and by the process's own time (which other
            // work on the machine leaves alone): both stay level while the set grows.
            const qint64 ms = std::max<qint64>(1, timer.restart());
            const std::clock_t cpu = std::clock();
            const double cpuSeconds = std::max(1e-3, double(cpu - cpuBefore) / CLOCKS_PER_SEC);
            cpuBefore = cpu;
            say(QStringLiteral("documents %1/%2, %3 a second, %4 a second of CPU, on %5")
                    .arg(done)
                    .arg(options.documents)
                    .arg(qint64(done - reported) * 1000 / ms)
                    .arg(qint64((done - reported) / cpuSeconds))
                    .arg(datetext::toText(now.date())));
            reported = done;
            if (const qint64 rows = movementRows(); rows >= 2 * analyzedAt) {
                db::keepStatistics(db);
                analyzedAt = rows;
                say(QStringLiteral("statistics taken at %1 movement rows").arg(rows));
            }
        }
    }
    QStringList reversed;
    for (int i = 0; i < int(std::size(kReversals)); ++i)
        reversed << QStringLiteral("%1 %2").arg(QString::fromUtf8(kReversals[i].name)).arg(p.reversed[i]);
    say(QStringLiteral("reversed: ") + reversed.join(QStringLiteral(", ")));
    QStringList counts;
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        counts << QStringLiteral("%1 %2").arg(QString::fromUtf8(kKinds[i].name)).arg(posted[i]);
    say(counts.join(QStringLiteral(", ")));
}

void postSampleDocuments(const QString& path, const PostOptions& options, const Progress& progress)
{
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("%1 does not exist").arg(path).toStdString());
    const QString conn = QStringLiteral("drevola-sample-post");
    try {
        const QSqlDatabase db = db::openSqlite(conn, path);
        // Each document commits on its own; with the write-ahead log a power cut then costs at
        // most the last documents, never consistency.
        if (!options.durable)
            db::exec(db, QStringLiteral("pragma synchronous=NORMAL"));
        postDocuments(db, options, progress);
        db::keepStatistics(db);
    } catch (...) {
        db::closeConnection(conn);
        throw;
    }
    db::closeConnection(conn);
}

bool movementTotals(const QString& path, bool rebuild, const Progress& progress)
{
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("%1 does not exist").arg(path).toStdString());
    const QString conn = QStringLiteral("drevola-sample-totals");
    QStringList differences;
    try {
        const QSqlDatabase db = db::openSqlite(conn, path);
        if (rebuild) {
            ledger::rebuildMovementTotals(db);
            if (progress)
                progress(QStringLiteral("totals rebuilt"));
        }
        differences = ledger::checkMovementTotals(db);
    } catch (...) {
        db::closeConnection(conn);
        throw;
    }
    db::closeConnection(conn);
    if (progress) {
        for (const QString& d : differences)
            progress(d);
        progress(differences.isEmpty() ? QStringLiteral("totals agree with the movements") : QStringLiteral("totals differ"));
    }
    return differences.isEmpty();
}

} // namespace sample
