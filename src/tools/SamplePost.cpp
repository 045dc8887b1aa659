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
#include "platform/DateText.h"
#include "purchasing/payment/PaymentPosting.h"
#include "platform/Db.h"
#include "posting/Reversal.h"
#include "purchasing/PurchasePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "sales/SalePosting.h"
#include "tools/SampleCommon.h"

#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>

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
    std::optional<OpenCounterparts> openSuppliers;
    std::optional<OpenCounterparts> openCustomers;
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

// A random movement line of the kind zt: its document number, counterpart and warehouse; empty
// when there is none.
QVariantList pickMovement(Poster& p, int zt)
{
    const qint64 last = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(Auto_ID),0) from StockChange")).toLongLong();
    if (last == 0)
        return {};
    return pickRow(p.ctx.db, QStringLiteral("id,DW_ID,W_Name"), QStringLiteral("StockChange"), QStringLiteral("Zt=%1").arg(zt),
                   QStringLiteral("Auto_ID"), p.rng.between(1, int(std::min<qint64>(last, INT_MAX))));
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
    const QVariant standard = db::scalar(p.ctx.db, QStringLiteral("select C_ID from CustomerBasic where coalesce(mr,0)<>0 limit 1"));
    d.customerId = counter && standard.isValid() ? standard.toString() : p.rng.pick(p.customers);
    d.warehouse = p.rng.pick(p.warehouses);
    d.handler = p.handlers.isEmpty() ? p.ctx.operatorName : p.rng.pick(p.handlers);
    d.settlement = p.rng.pick(p.settlements);
    const int lines = counter ? p.rng.between(1, 3) : p.rng.between(1, 8);
    const qint64 lastStock = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(rowid),0) from Stock")).toLongLong();
    if (lastStock == 0)
        return false;
    QSet<QString> taken;
    for (int i = 0; i < lines; ++i) {
        const QVariantList row = pickRow(p.ctx.db, QStringLiteral("s.P_ID,s.Part_SL,s.Part_CB,b.P_RetailPrice"),
                                         QStringLiteral("Stock s join PartBasic b on b.P_ID=s.P_ID"),
                                         QStringLiteral("s.W_Name='%1' and s.Part_SL>=1").arg(QString(d.warehouse).replace(u'\'', QStringLiteral("''"))),
                                         QStringLiteral("s.rowid"), p.rng.between(1, int(std::min<qint64>(lastStock, INT_MAX))));
        if (row.isEmpty() || taken.contains(row.at(0).toString()))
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

// A purchase receipt or a sale reversed through the reversal mechanism, when its check lets it
// pass without a question.
bool reverseDocument(Poster& p)
{
    const int zt = p.rng.chance(50) ? 2 : 4;
    const QVariantList moved = pickMovement(p, zt);
    if (moved.isEmpty())
        return false;
    const QString number = moved.at(0).toString();
    if (reversal::check(p.ctx, number, zt).policy != reversal::Policy::Pass)
        return false;
    reversal::post(p.ctx, number, zt);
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
    const QString sql = QStringLiteral("select P_ID,Part_SL,Part_CB from Stock where W_Name=:v0 and Part_SL>=1 %1 "
                                       "order by rowid limit :v2");
    const qint64 last = db::scalar(p.ctx.db, QStringLiteral("select coalesce(max(rowid),0) from Stock")).toLongLong();
    QList<QVariantList> out;
    for (const QString& from : {QStringLiteral("and rowid>=:v1"), QStringLiteral("and :v1>0")}) {
        const int start = p.rng.between(1, int(std::max<qint64>(1, std::min<qint64>(last, INT_MAX))));
        QSqlQuery q = db::exec(p.ctx.db, sql.arg(from), {warehouse, start, n});
        while (q.next())
            out << QVariantList{q.value(0), q.value(1), q.value(2)};
        if (!out.isEmpty())
            break;
    }
    return out;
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
};

// The latest time any document or ledger row of the set carries; the first day of 2026 for a
// set without any.
QDateTime latestTime(const QSqlDatabase& db)
{
    const QVariant latest = db::scalar(
        db, QStringLiteral("select max(t) from (select max(Date_Time) t from PJ_CK union all select max(Date_Time) from PJ_RK"
                           " union all select max(Date_Time) from StockChange union all select max(rq) from jfjl"
                           " union all select max(rq) from jcxm union all select max(rq) from jcxf"
                           " union all select max(rq) from Fy_Sr_jl union all select max(rq) from Xj_Yh_jl)"));
    const QDateTime t = datetext::parse(latest.toString());
    return t.isValid() ? t : QDateTime(QDate(2026, 1, 1), QTime(8, 0));
}

// Shop hours: documents come a little apart between 8:00 and 19:00.
QDateTime nextMoment(Rng& rng, const QDateTime& t)
{
    const QDateTime next = t.addSecs(rng.between(20, 900));
    if (next.time() < QTime(19, 0) && next.date() == t.date())
        return next;
    return QDateTime(t.date().addDays(1), QTime(8, 0)).addSecs(rng.below(1800));
}

} // namespace

void postDocuments(const QSqlDatabase& db, const PostOptions& options, const Progress& progress)
{
    Poster p{{}, Rng(options.seed), {}, {}, {}, {}, {}, {}, {}, {}, 0, {}, {}};
    p.ctx.db = db;
    p.ctx.operatorName = QStringLiteral("admin");
    p.ctx.operatorCode = QStringLiteral("01");
    QDateTime now = latestTime(db).addSecs(3600);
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
    for (int done = 0; done < options.documents;) {
        now = nextMoment(p.rng, now);
        const int kind = p.rng.weighted(weights);
        if (!kKinds[kind].make(p)) {
            if (++misses > 1000)
                throw std::runtime_error("nothing left to post on");
            continue;
        }
        misses = 0;
        ++posted[kind];
        ++done;
        if (done % step == 0 || done == options.documents)
            say(QStringLiteral("documents %1/%2").arg(done).arg(options.documents));
    }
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
