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

// The moving-average cases, worked by hand: columns onHand ("none": no Stock row), average, qty,
// price, cost, stock (after the incoming line).
void addMovingAverageRows();

// The columns of the first row as text, reals with four decimals; "none" without a row.
QString row(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// The part's Stock row in the warehouse as "on hand@cost", four decimals each; "none".
QString stockOf(const QSqlDatabase& db, const QString& part, const QString& warehouse = QStringLiteral("总库"));

} // namespace testing
