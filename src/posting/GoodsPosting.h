#pragma once
// What the postings of goods documents (purchase receipts and returns, sales and sales returns)
// share: the save checks every kind asks, the split between those checks and the questions asked
// before the transaction, and the posting shell that runs one BEGIN IMMEDIATE transaction (the
// number drawn and checked, the kind's own rows, per line the stock line through the ledger, the
// draft's remainder, the work rows, the log line). A kind brings its rows and texts as
// parameters. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"
#include "docservices/Drafts.h"
#include "platform/Db.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace posting {

using money::Money;
using money::Qty;

// The sums over a kind's lines: the amounts (the amount due) and the quantities.
template <class Lines>
Money sumOfAmounts(const Lines& lines)
{
    Money sum;
    for (const auto& l : lines) {
        if constexpr (requires { l.amount(); })
            sum += l.amount();
        else
            sum += l.amount;
    }
    return sum;
}

template <class Lines>
Qty sumOfQty(const Lines& lines)
{
    Qty sum;
    for (const auto& l : lines)
        sum += l.qty;
    return sum;
}

struct Line {
    QString partId;
    Money price;                    // dj
    Qty qty;                        // sl, as entered (positive)
    Money rate = Money::fromInt(1); // dzl
    Money amount;                   // zje
    QString remark;
};

// A goods document as the shared steps read it.
struct Document {
    ledger::MoveKind kind = ledger::MoveKind::Purchase; // of its movements and its number sequence
    QString prefix;          // of its number ("RK", "CK", ...)
    QString number;          // the number shown; the work rows are kept under it
    QDate date;              // invalid: the clock's day
    QString counterpartId;   // supplier or customer
    QString counterpartName; // written into the rows; empty: the name on record
    QString warehouse;
    QString handler;
    QString settlement;
    QString invoiceNo;
    QString remark;
    Money paid;
    Money discount;
    Money debt;              // what is left owing
    QString draftId;         // the draft it was reopened from
    QList<Line> lines;

    Money due() const { return sumOfAmounts(lines); }
    Qty totalQty() const { return sumOfQty(lines); }
};

// The shared fields of a kind's document value (PurchaseDoc, SaleDoc: the same member names),
// with its counterpart, debt and lines; a line without a rate of its own has 1.
template <class Doc>
Document documentOf(const Doc& doc, ledger::MoveKind kind, const QString& prefix, const QString& counterpartId)
{
    Document d;
    d.kind = kind;
    d.prefix = prefix;
    d.number = doc.number;
    d.date = doc.date;
    d.counterpartId = counterpartId;
    d.warehouse = doc.warehouse;
    d.handler = doc.handler;
    d.settlement = doc.settlement;
    d.invoiceNo = doc.invoiceNo;
    d.remark = doc.remark;
    d.paid = doc.paid;
    d.discount = doc.discount;
    d.debt = doc.debt();
    d.draftId = doc.draftId;
    d.lines.reserve(doc.lines.size());
    for (const auto& l : doc.lines) {
        Line line{l.partId, l.price, l.qty, Money::fromInt(1), l.amount(), l.remark};
        if constexpr (requires { l.rate; })
            line.rate = l.rate;
        d.lines << line;
    }
    return d;
}

// --- Checks before the transaction

template <class Problem>
struct Refusal {
    Problem problem = Problem::None;
    QString text;
    bool refused() const { return problem != Problem::None; }
};

// What a kind adds to the shared save checks. Problem is the kind's enum; it names None,
// NoLines, NoWarehouse, NoHandler, NoSettlement and NegativeDebt.
template <class Problem>
struct SaveRules {
    QString counterpartSql;    // the counterpart's name on record, :v0 its id
    Problem noCounterpart;
    QString noCounterpartText;
    std::function<Refusal<Problem>(const Line&)> line; // the kind's refusal of a line
    std::function<Refusal<Problem>()> money;           // asked after the payment method
    Money debt;                                        // what is left owing
};

// The save checks in the order the forms ask them: lines, each line, the counterpart on record,
// warehouse, handler, payment method, the kind's money rules, a negative debt. On success the
// counterpart's name on record is left in *counterpartName. Reads only.
template <class Problem>
Refusal<Problem> saveChecks(const QSqlDatabase& db, const Document& doc, const SaveRules<Problem>& rules,
                            QString* counterpartName)
{
    using R = Refusal<Problem>;
    if (doc.lines.isEmpty())
        return R{Problem::NoLines, QStringLiteral("请选择配件信息！")};
    for (const Line& l : doc.lines)
        if (const R r = rules.line(l); r.refused())
            return r;
    const QVariant name = doc.counterpartId.isEmpty() ? QVariant() : db::scalarCached(db, rules.counterpartSql, {doc.counterpartId});
    if (!name.isValid())
        return R{rules.noCounterpart, rules.noCounterpartText};
    if (doc.warehouse.isEmpty())
        return R{Problem::NoWarehouse, QStringLiteral("请选择出货仓库！")};
    if (doc.handler.isEmpty())
        return R{Problem::NoHandler, QStringLiteral("请选择经办人！")};
    if (doc.settlement.isEmpty())
        return R{Problem::NoSettlement, QStringLiteral("请选择付款方式！")};
    if (const R r = rules.money(); r.refused())
        return r;
    if (rules.debt.isNegative())
        return R{Problem::NegativeDebt, QStringLiteral("欠款金额不能为负数，请调整后再保存！")};
    *counterpartName = name.toString();
    return R{};
}

// The same for a kind's Check (its problem, text and, in member name, the name on record).
template <class Check, class Problem>
Check saveChecks(const QSqlDatabase& db, const Document& doc, const SaveRules<Problem>& rules, QString Check::*name)
{
    Check c;
    const Refusal<Problem> r = saveChecks(db, doc, rules, &(c.*name));
    c.problem = r.problem;
    c.text = r.text;
    return c;
}

// The save checks' outcome c and, when posting and they pass, the kind's own refusal or question
// added by ask(c). Drafts are never asked.
template <class Check, class Ask>
Check checkBeforePosting(Check c, bool posting, Ask ask)
{
    if (c.ok() && posting)
        ask(c);
    return c;
}

// --- The posting

// What the shell hands the kind's steps once the number is drawn.
struct Stamp {
    QString number;          // the number stored (the one shown unless it was taken meanwhile)
    QString timeStamp;       // Date_Time of every row
    QString counterpartName; // as written into every row
    QString note;            // the header's note of what was paid (Sm)
};

// The save checks run again inside the transaction.
struct Checked {
    QString refusal;         // empty: none
    QString counterpartName; // on record
};

// The kind's own part of the posting, each step inside the transaction.
struct Steps {
    std::function<Checked()> check;
    // The header row, balances, payment rows and points.
    std::function<void(const Stamp&)> header;
    std::function<void(const Stamp&, const Line&)> beforeLine; // optional
    std::function<void(const Stamp&, const Line&, const ledger::StockResult&)> afterLine; // optional
    std::function<void(const Stamp&)> afterLines; // optional
};

// The check step from a kind's save checks: the refusal's text and the name on record in member
// name of its Check.
template <class Check>
std::function<Checked()> checkStep(std::function<Check()> save, QString Check::*name)
{
    return [save, name] {
        const Check c = save();
        return Checked{c.text, c.*name};
    };
}

// The kind's words. The header's note: noteHead + ":[" + payment method + "]" + noteWay + "[" +
// counterpart + "]" + paid + "元". The log line: "操作员:" + operator + ";" + action + ";单据号:" +
// number + ";商品数:" + lines + qty + total quantity + due + R + paid + S + "优惠金额:" + D.
struct Words {
    QString noteHead; // "进货"
    QString noteWay;  // "付款给"
    QString action;   // "商品入库"
    QString qty;      // "入库数量:"
    QString due;      // "应付金额:"
    QString paid;     // "实付金额:"
};

// What every posting reports; the kinds' results add their own.
struct Posted {
    QString number;    // the number stored (the one shown unless it was taken meanwhile)
    QString timeStamp; // Date_Time of every row
    Money due;
    Money paid;
    Money discount;
    Money debt;
    bool draftUsedUp = false;
};

// Posts doc in one BEGIN IMMEDIATE transaction: the check again (a refusal throws), the number
// drawn and checked, the kind's header step, per line the kind's step before it, the Stock and
// StockChange rows through the ledger and the kind's step after it, the kind's closing step, the
// draft's remainder, the work rows under the number shown deleted, the log line. Throws
// db::DbError (rolled back) on a refusal or any database error.
Posted post(const ledger::Context& ctx, const Document& doc, const Words& words, const Steps& steps);

// The draft save ("临时保存"), one transaction (joining the caller's): the draft under
// doc.draftId (a new "T-" number when empty) with doc.counterpartName, and the work rows under
// the number shown deleted. Line amounts are kept when withAmounts. Returns the draft number.
// Throws db::DbError.
QString saveDraft(const ledger::Context& ctx, const Document& doc, docservices::DraftKind kind, bool withAmounts);

// A quantity or amount in its shortest decimal form ("3", "2.5").
QString plainNumber(Money v);

} // namespace posting
