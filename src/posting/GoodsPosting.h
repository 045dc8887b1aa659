#pragma once
// What the postings of goods documents (purchase receipts and returns, sales and sales returns)
// share on top of the posting shell: the document taken from a kind's value, the save checks
// every kind asks, the split between those checks and the questions asked before the
// transaction. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/InputRefusals.h"
#include "core/ledger/Shortfalls.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "posting/Shell.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace posting {

using money::Money;
using money::Qty;

// The shared fields of a kind's document value (PurchaseDoc, SaleDoc, RepairOrder: the same member
// names), with its counterpart, debt and the given lines; each line moves kind in the document's
// warehouse, and a line without a rate of its own has 1. A value without paid or invoiceNo (the
// repair order names them received and carType) leaves them to its caller.
template <class Doc, class Lines>
Document documentOf(const Doc& doc, const Lines& lines, ledger::MoveKind kind, const QString& counterpartId)
{
    Document d;
    d.number = doc.number;
    d.date = doc.date;
    d.counterpartId = counterpartId;
    d.warehouse = doc.warehouse;
    d.handler = doc.handler;
    d.settlement = doc.settlement;
    if constexpr (requires { doc.invoiceNo; })
        d.invoiceNo = doc.invoiceNo;
    d.remark = doc.remark;
    if constexpr (requires { doc.paid; })
        d.paid = doc.paid;
    d.discount = doc.discount;
    d.debt = doc.debt();
    d.draftId = doc.draftId;
    d.lines.reserve(lines.size());
    for (const auto& l : lines) {
        Line line;
        line.partId = l.partId;
        line.warehouse = doc.warehouse;
        line.kind = kind;
        line.price = l.price;
        line.qty = l.qty;
        if constexpr (requires { l.amount(); })
            line.amount = l.amount();
        else
            line.amount = l.amount;
        line.remark = l.remark;
        if constexpr (requires { l.rate; })
            line.rate = l.rate;
        d.lines << line;
    }
    return d;
}

// The same over the value's own lines.
template <class Doc>
Document documentOf(const Doc& doc, ledger::MoveKind kind, const QString& counterpartId)
{
    return documentOf(doc, doc.lines, kind, counterpartId);
}

// --- Checks before the transaction

template <class Problem>
struct Refusal {
    Problem problem = Problem::None;
    QString text;
    bool refused() const { return problem != Problem::None; }
};

// What a kind adds to the shared save checks. Problem is the kind's enum; it names None,
// NoLines, UnknownPart, NoWarehouse, UnknownWarehouse, NoHandler, NoSettlement, NegativeDebt and
// BadDate.
template <class Problem>
struct SaveRules {
    QString counterpartSql;    // the counterpart's name on record, :v0 its id
    Problem noCounterpart;
    QString noCounterpartText;
    std::function<Refusal<Problem>(const Line&)> line; // the kind's refusal of a line
    std::function<Refusal<Problem>()> money;           // asked after the payment method
    Money debt;                                        // what is left owing
};

// The save checks in the order the forms ask them: lines, each line (the kind's rule, then its
// part on record), the counterpart on record, warehouse (on record), handler, payment method, the
// kind's money rules, a negative debt; then what the forms' boxes cannot hold: a date the date
// box does not offer. On success the counterpart's name on record is left in *counterpartName.
// Reads only.
template <class Problem>
Refusal<Problem> saveChecks(const QSqlDatabase& db, const Document& doc, const SaveRules<Problem>& rules,
                            QString* counterpartName)
{
    using R = Refusal<Problem>;
    if (doc.lines.isEmpty())
        return R{Problem::NoLines, QStringLiteral("请选择配件信息！")};
    for (const Line& l : doc.lines) {
        if (const R r = rules.line(l); r.refused())
            return r;
        if (QString unknown = ledger::unknownPartRefusal(db, l.partId); !unknown.isEmpty())
            return R{Problem::UnknownPart, std::move(unknown)};
    }
    const QVariant name = doc.counterpartId.isEmpty() ? QVariant() : db::scalarCached(db, rules.counterpartSql, {doc.counterpartId});
    if (!name.isValid())
        return R{rules.noCounterpart, rules.noCounterpartText};
    if (doc.warehouse.isEmpty())
        return R{Problem::NoWarehouse, QStringLiteral("请选择出货仓库！")};
    if (QString unknown = ledger::unknownWarehouseRefusal(db, doc.warehouse); !unknown.isEmpty())
        return R{Problem::UnknownWarehouse, std::move(unknown)};
    if (doc.handler.isEmpty())
        return R{Problem::NoHandler, QStringLiteral("请选择经办人！")};
    if (doc.settlement.isEmpty())
        return R{Problem::NoSettlement, QStringLiteral("请选择付款方式！")};
    if (const R r = rules.money(); r.refused())
        return r;
    if (rules.debt.isNegative())
        return R{Problem::NegativeDebt, QStringLiteral("欠款金额不能为负数，请调整后再保存！")};
    if (QString date = ledger::dateRefusal(doc.date); !date.isEmpty())
        return R{Problem::BadDate, std::move(date)};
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

// --- Stock short on a sale or a repair order

// The stock test of a sale and of a repair order: each line against what the part's lines before
// it left in the warehouse; CK_TS asks about every line that finds nothing on hand (asks false:
// never).
inline ledger::ShortTest lineShortTest(bool asks = true)
{
    return ledger::ShortTest::of(ledger::ShortCount::Running, ledger::ShortRule::NothingOnHand, asks);
}

// Their words: the part named by its code and its name on record, a question for each line asked
// about, in turn.
inline ledger::ShortWords saleShortWords(const QSqlDatabase& db)
{
    return ledger::ShortWords::named(
        QStringLiteral("配件库存数量小于销售数量："), QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？"), u'\r',
        ledger::ShortQuestions::EachPart, [db](const QString& partId) {
            return db::scalarCached(db, QStringLiteral("select P_Name from PartBasic where P_ID=:v0"), {partId}).toString();
        });
}

// --- The posting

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

} // namespace posting
