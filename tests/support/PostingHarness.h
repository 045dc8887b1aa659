#pragma once
// The posting tests every document kind runs, over a table of kinds: a failure injected at each
// step leaves the set as it was (and the same document posts once the fault is gone), a posting
// killed mid-way leaves it as it was, and the books' invariants hold after each document of a
// sequence. Also the shared table of moving-average cases and small readers of rows.
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>
#include <QtTest>
#include <functional>

#include "platform/Db.h"
#include "support/Books.h"

namespace testing {

// A step of a posting where a failure is injected: an AFTER trigger that raises.
struct FailureStep {
    QString name;
    QString trigger;   // "event on table [when]"
    bool fires = true; // false: the kind never reaches the step (a return writes no last price)
};

// A kind's document ready to post on a seeded set: several lines, one part twice, reopened from
// a draft (with its work rows where the kind keeps them).
struct Scenario {
    QString number; // the number it posts under
    int lines = 0;
    QString refusal; // what the kind's own check before posting says of it; it must say nothing
    std::function<void(const QSqlDatabase&)> post; // posts it on the connection given
};

struct PostingKind {
    QString name; // the rows' prefix: "receipt", "return"
    std::function<Scenario(const QSqlDatabase&)> prepare; // seeds the fresh set, makes the document
    QList<FailureStep> steps;
};

// A document and its return ("receipt" and "return"): prepare and steps take whether it is the
// return.
QList<PostingKind> kindAndReturn(const QString& forward, const std::function<Scenario(const QSqlDatabase&, bool)>& prepare,
                                 const std::function<QList<FailureStep>(bool)>& steps);

// QtTest data rows "<kind>: <step>" for failureAtStep, and "<kind>" for killedMidPosting.
void addFailureRows(const QList<PostingKind>& kinds);
void addKindRows(const QList<PostingKind>& kinds);

// The current data row's kind and step: the failure aborts the posting with the trigger's
// text, every table is as before, and after the trigger is gone the same document posts and the
// invariants hold. A step the kind never reaches lets the posting through.
void failureAtStep(const QList<PostingKind>& kinds);

// The current data row's kind: a child process killed at the third movement row leaves every
// table as before and the file sound; the same child without the kill posts every line and leaves
// no work rows; the invariants hold.
void killedMidPosting(const QList<PostingKind>& kinds);

// Posts each document in turn (post draws its number and posts it) and checks the books'
// invariants, and also() when given, after every one.
template <class Doc, class Post>
void postInTurn(const QSqlDatabase& db, const QList<Doc>& docs, Post post, const std::function<void()>& also = {})
{
    for (const Doc& d : docs) {
        post(d);
        QCOMPARE(checkInvariants(db), QStringList());
        if (also)
            also();
        if (QTest::currentTestFailed())
            return;
    }
}

// The save checks every kind asks, as data rows (columns change, problem, text): no lines, no
// counterpart, an unknown one, no warehouse, no handler, no payment method. The kind adds its own
// rows after them. Problem is the kind's enum.
template <class Problem>
void addSharedRefusalRows(Problem noCounterpart, const QString& noCounterpartText)
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");
    QTest::newRow("no lines") << QStringLiteral("lines") << int(Problem::NoLines) << QStringLiteral("请选择配件信息！");
    QTest::newRow("no counterpart") << QStringLiteral("counterpart") << int(noCounterpart) << noCounterpartText;
    QTest::newRow("unknown counterpart") << QStringLiteral("unknown") << int(noCounterpart) << noCounterpartText;
    QTest::newRow("no warehouse") << QStringLiteral("warehouse") << int(Problem::NoWarehouse) << QStringLiteral("请选择出货仓库！");
    QTest::newRow("no handler") << QStringLiteral("handler") << int(Problem::NoHandler) << QStringLiteral("请选择经办人！");
    QTest::newRow("no payment method") << QStringLiteral("settlement") << int(Problem::NoSettlement)
                                       << QStringLiteral("请选择付款方式！");
}

// Makes a shared row's change to a kind's valid document (the counterpart's id in member
// counterpart; unknownId names none); false when the change is the kind's own.
template <class Doc>
bool applySharedChange(Doc& d, QString Doc::*counterpart, const QString& unknownId, const QString& change)
{
    if (change == QStringLiteral("lines"))
        d.lines.clear();
    else if (change == QStringLiteral("counterpart"))
        (d.*counterpart).clear();
    else if (change == QStringLiteral("unknown"))
        d.*counterpart = unknownId;
    else if (change == QStringLiteral("warehouse"))
        d.warehouse.clear();
    else if (change == QStringLiteral("handler"))
        d.handler.clear();
    else if (change == QStringLiteral("settlement"))
        d.settlement.clear();
    else
        return false;
    return true;
}

// The current row's verdict: check() is the kind's check before posting. Refused: the posting
// refuses the same document by itself and writes nothing. Passed: it posts, and posted(c) looks at
// what it wrote.
template <class CheckFn, class Posted>
void expectVerdict(const QSqlDatabase& db, CheckFn check, const std::function<void()>& post, Posted posted)
{
    QFETCH(int, problem);
    QFETCH(QString, text);
    const QStringList before = dumpTables(db);
    const auto c = check();
    QCOMPARE(int(c.problem), problem);
    QCOMPARE(c.text, text);
    if (c.ok()) {
        post();
        posted(c);
    } else {
        QVERIFY_THROWS_EXCEPTION(db::DbError, post());
        QCOMPARE(dumpTables(db), before);
    }
}

// The moving-average cases, worked by hand: columns onHand ("none": no Stock row), average, qty,
// price, cost, stock (after the incoming line).
void addMovingAverageRows();

// The columns of the first row as text, reals with four decimals; "none" without a row.
QString row(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// The part's Stock row in the warehouse as "on hand@cost", four decimals each; "none".
QString stockOf(const QSqlDatabase& db, const QString& part, const QString& warehouse = QStringLiteral("总库"));

} // namespace testing
