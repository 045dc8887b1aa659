// The document services on a real account set: draft numbers, drafts used up by postings,
// reopened lines per operator, the discount rule, the average-cost adjustment and the picker
// searches.
#include "core/ledger/StockLedger.h"
#include "docservices/AverageCost.h"
#include "docservices/CustomerPickerSearch.h"
#include "docservices/Discount.h"
#include "docservices/Drafts.h"
#include "docservices/SupplierPickerSearch.h"
#include "platform/NumberText.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QSqlRecord>
#include <QtTest>

using namespace docservices;
using money::Fixed4;

namespace {

// Parses the literal straight from its text, so an expected value such as 0.3001 never passes
// through a double and compares exactly to the fourth decimal.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// The clock is frozen at 2026-02-14 with the given time, so every draft number and timestamp a
// test expects can be written out as a literal. A test passes another time to act as if it saved
// later. The lambda captures the time by value, because the context outlives this call.
ledger::Context contextFor(const QSqlDatabase& db, QTime time = QTime(9, 30, 15))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [time] { return QDateTime(QDate(2026, 2, 14), time); };
    return ctx;
}

// Sets the part, quantity and price and leaves everything else at the defaults of DraftLine. Tests
// rely on the default discount rate of 1, which is read back as dzl = 1.0 after saving. A test
// that needs a discount sets it on the line afterwards.
DraftLine part(const char* id, const char* qty, const char* price = "10")
{
    DraftLine l;
    l.partId = QString::fromLatin1(id);
    l.qty = dec(qty);
    l.price = dec(price);
    return l;
}

// Every draft gets the same header and no number. saveDraft assigns the number on the first save
// and writes it into header.id of the draft it is given, which is why the tests keep the draft in
// a variable and can later save, delete or compare by that id.
Draft purchaseDraft(QList<DraftLine> lines)
{
    Draft d;
    d.header.kind = DraftKind::PurchaseReceipt;
    d.header.date = QDate(2026, 2, 14);
    d.header.warehouse = QStringLiteral("总库");
    d.header.counterpartId = QStringLiteral("00001");
    d.header.counterpartName = QStringLiteral("华东配件");
    d.header.handler = QStringLiteral("张三");
    d.header.remark = QStringLiteral("急件");
    d.lines = std::move(lines);
    return d;
}

// The quantities of the draft's lines in row order, as "3.0000".
QStringList quantities(const QSqlDatabase& db, const QString& id)
{
    QStringList out;
    // The order by Auto_ID matters: a part may stand on two lines, and only the position tells
    // which of them was reduced. Without it SQL promises no order.
    QSqlQuery q = db::exec(db, QStringLiteral("select sl from TempSheet where id=:v0 order by Auto_ID"), {id});
    while (q.next())
        out << Fixed4::fromVariant(q.value(0)).toString(4);
    return out;
}

// Takes the maximum over the draft's rows, so 0 proves that no row is flagged, while 1 proves only
// that at least one is. A number without rows gives null and so reads as 0 too.
int saveZt(const QSqlDatabase& db, const QString& id)
{
    return db::scalar(db, QStringLiteral("select max(SaveZT) from TempSheet where id=:v0"), {id}).toInt();
}

// Runs a search exactly as a picker would, with its own arguments, and collects one field. The
// values are sorted, so tests compare which rows were found and not their order. Duplicates are
// kept, so a row returned twice by a join would make the comparison fail.
QStringList column(const QSqlDatabase& db, const masterdata::SearchQuery& s, const char* field)
{
    QStringList out;
    QSqlQuery q = db::exec(db, s.sql, s.args);
    while (q.next())
        out << q.value(QString::fromLatin1(field)).toString();
    out.sort();
    return out;
}

} // namespace

// Each slot that touches the database opens its own OpenSet, so no slot depends on rows left by
// another. A slot ending in _data fills the table for the slot with the same name, which then runs
// once per row. A failing QCOMPARE or QVERIFY returns from the slot at once, so later lines may
// count on the earlier checks.
class TstDocServices : public QObject {
    Q_OBJECT
private slots:
    void draftNumbersStayUnique();
    void draftSavedAgainReplacesItsRows();
    void draftKilledWhileSavedAgainKeepsItsRows();
    void postingsUseDraftsUp_data();
    void postingsUseDraftsUp();
    void consumingJoinsThePostingTransaction();
    void draftListTotalsFiltersAndDelete();
    void reopenedLinesBelongToTheirOperator();
    void discountRateRule_data();
    void discountRateRule();
    void discountAppliedToEveryLine();
    void averageCostAdjustment();
    void averageCostFailureLeavesTheSet();
    void supplierSearch();
    void customerSearchAndRepairFilter();
};

void TstDocServices::draftNumbersStayUnique()
{
    testing::OpenSet s;
    // One context with a frozen clock serves all three saves, so each would get second 15. A
    // number already taken moves on by one second: 093015, then 093016, then 093017.
    const ledger::Context ctx = contextFor(s.db());
    Draft a = purchaseDraft({part("P1", "1")});
    Draft b = purchaseDraft({part("P2", "2")});
    Draft c = purchaseDraft({part("P3", "3")});
    QCOMPARE(saveDraft(ctx, a), QStringLiteral("T-20260214093015"));
    QCOMPARE(saveDraft(ctx, b), QStringLiteral("T-20260214093016"));
    QCOMPARE(saveDraft(ctx, c), QStringLiteral("T-20260214093017"));
    QCOMPARE(b.header.id, QStringLiteral("T-20260214093016"));
    // Counts distinct numbers over all rows. If two drafts had shared a number their lines would
    // have merged into one draft and the count would be below 3.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(distinct id) from TempSheet")).toInt(), 3);

    // The document date gives the day, the clock the time; just before midnight it wraps.
    Draft late = purchaseDraft({part("P4", "1")});
    late.header.date = QDate(2026, 1, 31);
    QCOMPARE(saveDraft(contextFor(s.db(), QTime(23, 59, 59)), late), QStringLiteral("T-20260131235959"));
    // With 235959 taken by the draft before it, the next second wraps to 000000 while the day
    // stays 20260131. The number must keep the document's day and not roll over to 1 February.
    Draft later = purchaseDraft({part("P4", "1")});
    later.header.date = QDate(2026, 1, 31);
    QCOMPARE(saveDraft(contextFor(s.db(), QTime(23, 59, 59)), later), QStringLiteral("T-20260131000000"));
}

void TstDocServices::draftSavedAgainReplacesItsRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    Draft d = purchaseDraft({part("P1", "3", "12.5"), part("P2", "1.25")});
    const QString id = saveDraft(ctx, d);

    // The header on every line; a purchase draft has no line amount.
    QSqlQuery q = db::exec(db, QStringLiteral("select Zt,Date_Time,W_Name,Provide_id,Provide_Name,Personnel_Name,dj_bz,SaveZT,"
                                              "ze is null,dzl from TempSheet where id=:v0"),
                           {id});
    // The comparisons sit inside the loop, so a query without rows would pass them all unseen.
    // Counting the rows and checking for 2 afterwards closes that gap.
    int rows = 0;
    while (q.next()) {
        ++rows;
        QCOMPARE(q.value(0).toInt(), 2);
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-02-14"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("总库"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("00001"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("华东配件"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("张三"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("急件"));
        QCOMPARE(q.value(7).toInt(), 0);
        QVERIFY(q.value(8).toBool());
        QCOMPARE(q.value(9).toDouble(), 1.0);
    }
    QCOMPARE(rows, 2);

    // Reopened and saved again later: same number, only the new lines.
    std::optional<Draft> loaded = loadDraft(db, id);
    // Leaves the slot when nothing was loaded, so the optional is not dereferenced empty below.
    QVERIFY(loaded);
    QCOMPARE(loaded->lines.size(), 2);
    QCOMPARE(loaded->lines[0].price, dec("12.5"));
    QCOMPARE(loaded->header.counterpartName, QStringLiteral("华东配件"));
    loaded->lines.removeLast();
    loaded->lines[0].qty = dec("4");
    // The loaded draft carries its number in the header, so this save replaces the rows under that
    // number. The clock now says 10:00:00, and a draft treated as new would have come back as
    // T-20260214100000. P2 was removed and P1 changed to 4, so exactly one row of 4.0000 may
    // remain.
    QCOMPARE(saveDraft(contextFor(db, QTime(10, 0, 0)), *loaded), id);
    QCOMPARE(quantities(db, id), QStringList{QStringLiteral("4.0000")});
    // An unknown number gives an empty optional rather than an exception or a draft without lines.
    QVERIFY(!loadDraft(db, QStringLiteral("T-19990101000000")));
}

void TstDocServices::draftKilledWhileSavedAgainKeepsItsRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    Draft d = purchaseDraft({part("P1", "3"), part("P2", "2")});
    saveDraft(contextFor(db), d);
    const QStringList before = testing::dumpTables(db);

    // Copied after saveDraft has filled in the number, so the child process saves over the same
    // draft instead of creating a second one.
    Draft again = d;
    again.lines[0].qty = dec("9");
    // The child dies while it is inserting the new rows, at a point where the old ones may already
    // be deleted. Removing and inserting must therefore share one transaction, or the draft would
    // be left with some or none of its lines. The lambda is mutable because saveDraft writes to
    // the draft it is given.
    const testing::ChildEnd end = testing::postInChild(
        db.databaseName(), {QStringLiteral("TempSheet"), QStringLiteral("INSERT"), 2},
        [again](const QSqlDatabase& child) mutable { saveDraft(contextFor(child), again); });
    QCOMPARE(end, testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
}

// Draft and posted lines are written as part:qty, and left holds the open quantities in row order.
// The last column is used twice: as the SaveZT flag expected in the table and, when 1, as the
// expected return value true of consumeDraft.
void TstDocServices::postingsUseDraftsUp_data()
{
    QTest::addColumn<QStringList>("draft");   // part:qty per line
    QTest::addColumn<QStringList>("posted");  // part:qty per posted line
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("saveZt");

    // Posted quantities fill the lines of a part from the top: of the 4 for A, 3 close the first
    // line and the remaining 1 reduces the third from 2 to 1. B goes from 4 to 3. Taking 4 from
    // both A lines would wrongly leave 0 on each.
    QTest::newRow("part on two lines taken once")
        << QStringList{"A:3", "B:4", "A:2"} << QStringList{"A:4", "B:1"}
        << QStringList{"0.0000", "3.0000", "1.0000"} << 0;
    // Two posted lines of the same part add up: 1 + 1 takes 2 from the first line, leaving 1, and
    // the second line is not reached.
    QTest::newRow("posted twice on one part")
        << QStringList{"A:3", "A:2"} << QStringList{"A:1", "A:1"} << QStringList{"1.0000", "2.0000"} << 0;
    QTest::newRow("everything posted") << QStringList{"A:3", "B:4", "A:2"} << QStringList{"B:4", "A:5"}
                                       << QStringList{"0.0000", "0.0000", "0.0000"} << 1;
    // The 6 pieces of A beyond the draft are dropped. They neither make a line negative nor spill
    // over to B, and the draft still counts as used up.
    QTest::newRow("more posted than drafted stops at 0")
        << QStringList{"A:1", "B:1"} << QStringList{"A:7", "B:1"} << QStringList{"0.0000", "0.0000"} << 1;
    // In binary floating point 0.1 + 0.2 is not exactly 0.3, and a tiny rest could keep the draft
    // open for good. Fixed-point arithmetic has to reach exactly 0.
    QTest::newRow("fractions add up exactly")
        << QStringList{"A:0.3"} << QStringList{"A:0.1", "A:0.2"} << QStringList{"0.0000"} << 1;
    // The rest of 0.0001 is the smallest step of four decimals, so the test for used up must
    // compare with exactly 0 and not with a tolerance.
    QTest::newRow("a tenth of a thousandth left is not used up")
        << QStringList{"A:0.3001"} << QStringList{"A:0.3"} << QStringList{"0.0001"} << 0;
    QTest::newRow("codes match ignoring case") << QStringList{"ab:2"} << QStringList{"AB:2"} << QStringList{"0.0000"} << 1;
    // A posted part that the draft does not contain is ignored: no exception, no change, and the
    // draft stays open.
    QTest::newRow("other parts untouched") << QStringList{"A:2"} << QStringList{"C:2"} << QStringList{"2.0000"} << 0;
}

void TstDocServices::postingsUseDraftsUp()
{
    QFETCH(QStringList, draft);
    QFETCH(QStringList, posted);
    QFETCH(QStringList, left);
    QFETCH(int, saveZt);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    QList<DraftLine> lines;
    // The temporary byte arrays live until the end of the full expression, so the character
    // pointers stay valid while part() reads them. The case texts are plain ASCII, so Latin-1
    // loses nothing.
    for (const QString& l : draft)
        lines << part(l.section(u':', 0, 0).toLatin1().constData(), l.section(u':', 1).toLatin1().constData());
    Draft d = purchaseDraft(lines);
    const QString id = saveDraft(contextFor(db), d);
    QList<PostedLine> post;
    for (const QString& p : posted)
        post << PostedLine{p.section(u':', 0, 0), dec(p.section(u':', 1).toLatin1().constData())};

    // consumeDraft writes only inside an open transaction, so the test plays the part of the
    // posting that surrounds it and commits afterwards.
    db::Transaction tx(db);
    QCOMPARE(consumeDraft(db, id, post), saveZt == 1);
    tx.commit();
    QCOMPARE(quantities(db, id), left);
    // The fetched variable saveZt hides the helper of the same name, so the helper needs the
    // leading :: here.
    QCOMPARE(::saveZt(db, id), saveZt);
}

void TstDocServices::consumingJoinsThePostingTransaction()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    Draft d = purchaseDraft({part("A", "3")});
    const QString id = saveDraft(contextFor(db), d);
    const QStringList before = testing::dumpTables(db);
    const QList<PostedLine> all{PostedLine{QStringLiteral("A"), dec("3")}};

    // Outside a posting it refuses to write.
    QVERIFY_THROWS_EXCEPTION(db::DbError, consumeDraft(db, id, all));
    // A posting that fails after using the draft up leaves it open.
    try {
        db::Transaction tx(db);
        QVERIFY(consumeDraft(db, id, all));
        // Leaves the block before commit, so the transaction object is destroyed uncommitted and
        // rolls back. Both the reduced quantity and the flag must return to their old values,
        // which the comparison of the full table dump checks.
        throw db::DbError(QStringLiteral("injected"));
    } catch (const db::DbError&) {
    }
    QCOMPARE(testing::dumpTables(db), before);

    // Killed in mid-posting: the same.
    const testing::ChildEnd end = testing::postInChild(db.databaseName(), {QStringLiteral("TempSheet"), QStringLiteral("UPDATE"), 2},
                                                       [id, all](const QSqlDatabase& child) { consumeDraft(child, id, all); });
    QCOMPARE(end, testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);

    // The quick repair order uses a draft up at once.
    db::Transaction tx(db);
    // Sets only the flag: the quantity stays at 3.0000, while consumeDraft would have brought it
    // to 0. Whether a draft is used up must therefore be read from SaveZT and not derived from its
    // quantities.
    markDraftUsedUp(db, id);
    tx.commit();
    QCOMPARE(saveZt(db, id), 1);
    QCOMPARE(quantities(db, id), QStringList{QStringLiteral("3.0000")});
}

void TstDocServices::draftListTotalsFiltersAndDelete()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    Draft a = purchaseDraft({part("A", "3", "0.1"), part("B", "0.333", "3")});
    // Only the second line gets a discount, so the expected total shows that the rate is applied
    // per line and not to the whole draft.
    a.lines[1].discountRate = dec("0.9");
    saveDraft(contextFor(db), a);
    Draft b = purchaseDraft({part("A", "1")});
    // The later date serves two checks: it puts this draft first in the list, and it puts it
    // outside the date range of 14 February used further down.
    b.header.date = QDate(2026, 2, 20);
    b.header.counterpartName = QStringLiteral("100%配件");
    saveDraft(contextFor(db), b);
    Draft sale = purchaseDraft({part("A", "1")});
    // The sale lies in the same table on the same day, so the counts below hold only if the list
    // filters by kind.
    sale.header.kind = DraftKind::Sale;
    saveDraft(contextFor(db), sale);

    QList<DraftSummary> list = listDrafts(db, DraftKind::PurchaseReceipt);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].header.id, b.header.id); // newest date first
    QCOMPARE(list[1].totalQty, dec("3.333"));
    QCOMPARE(list[1].total, dec("1.1991")); // 0.3 + 0.333 × 3 × 0.9 = 0.3 + 0.8991

    DraftFilter f;
    // The percent sign is searched for as a character. Taken as a LIKE wildcard it would match
    // both purchase drafts and give 2 instead of 1.
    f.counterpart = QStringLiteral("%");
    QCOMPARE(listDrafts(db, DraftKind::PurchaseReceipt, f).size(), 1);
    f = {};
    // Both ends of the range are inclusive: with from and to on the same day, that day's draft is
    // still listed.
    f.from = QDate(2026, 2, 14);
    f.to = QDate(2026, 2, 14);
    QCOMPARE(listDrafts(db, DraftKind::PurchaseReceipt, f).size(), 1);

    // A used-up draft shows only when asked for, and can be deleted.
    db::Transaction tx(db);
    markDraftUsedUp(db, a.header.id);
    tx.commit();
    QCOMPARE(listDrafts(db, DraftKind::PurchaseReceipt).size(), 1);
    f = {};
    f.showUsedUp = true;
    QCOMPARE(listDrafts(db, DraftKind::PurchaseReceipt, f).size(), 2);
    // The result counts deleted rows, one per line of the draft, and not drafts. This draft has
    // two lines.
    QCOMPARE(deleteDraft(db, a.header.id), 2);
    QCOMPARE(listDrafts(db, DraftKind::PurchaseReceipt, f).size(), 1);
}

void TstDocServices::reopenedLinesBelongToTheirOperator()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    Draft d = purchaseDraft({part("A", "3"), part("B", "0"), part("C", "2")});
    const QString id = saveDraft(contextFor(db), d);
    const QString zhang = QStringLiteral("张三"), li = QStringLiteral("李四");

    // Opening copies the open lines into rows owned by the operator and returns how many there
    // are. The same draft can be open for two operators at once, each with separate rows, ids,
    // ticks and quantities.
    QCOMPARE(openDraftLines(db, zhang, id), 2); // the line with nothing open is left out
    QCOMPARE(openDraftLines(db, li, id), 2);
    QList<OpenLine> lines = openLines(db, zhang, id);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].selected);
    QCOMPARE(lines[0].takeQty, dec("3"));

    setOpenLineQty(db, zhang, lines[0].autoId, dec("1.5"));
    setOpenLineQty(db, zhang, lines[1].autoId, dec("0")); // ticked but 0: not taken over
    QCOMPARE(chosenOpenLines(db, zhang, id).size(), 1);
    QCOMPARE(chosenOpenLines(db, zhang, id)[0].takeQty, dec("1.5"));
    // Unticking restores the full quantity; ticking again keeps it.
    setOpenLineSelected(db, zhang, lines[0].autoId, false);
    QVERIFY(chosenOpenLines(db, zhang, id).isEmpty());
    setOpenLineSelected(db, zhang, lines[0].autoId, true);
    QCOMPARE(chosenOpenLines(db, zhang, id)[0].takeQty, dec("3"));
    // Another operator's rows are his own, also against a row id of someone else.
    setOpenLineQty(db, li, lines[0].autoId, dec("99"));
    QCOMPARE(chosenOpenLines(db, zhang, id)[0].takeQty, dec("3"));
    QCOMPARE(chosenOpenLines(db, li, id).size(), 2);
    setAllOpenLinesSelected(db, li, false);
    QVERIFY(chosenOpenLines(db, li, id).isEmpty());
    QCOMPARE(chosenOpenLines(db, zhang, id).size(), 1);

    // A new choice replaces only the operator's own rows.
    Draft other = purchaseDraft({part("X", "1")});
    const QString otherId = saveDraft(contextFor(db), other);
    openDraftLines(db, zhang, otherId);
    QVERIFY(openLines(db, zhang, id).isEmpty());
    QCOMPARE(openLines(db, li, id).size(), 2);

    // A posted document's movement lines, counterpart from the movement.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Sl,Dj,dzl,DW_ID,DW_Name,W_Name) values"
                                "('RK2026021401-0001',2,'A',5,2,1,'00001','华东配件','总库')"));
    // Opening posted lines also replaces what the operator had open before. The query below reads
    // a single row for the operator and would show a quantity of 1.0 if the line of part X were
    // still there.
    QCOMPARE(openPostedLines(db, zhang, QStringLiteral("RK2026021401-0001")), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select Provide_Name||'/'||T_SL||'/'||SaveZT from T_OpenTempSP where U_Name=:v0"), {zhang})
                 .toString(),
             QStringLiteral("华东配件/5.0/0"));
}

// The rate must be greater than 0 and at most 1. An empty refusal means accepted. The rows at 1
// and 1.001, and at 0.001 and 0, sit on both sides of each limit.
void TstDocServices::discountRateRule_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("above 1") << "1.5" << QStringLiteral("折扣率不能大于1！");
    QTest::newRow("just above 1") << "1.001" << QStringLiteral("折扣率不能大于1！");
    QTest::newRow("1") << "1" << QString();
    QTest::newRow("0.85") << "0.85" << QString();
    QTest::newRow("smallest") << "0.001" << QString();
    QTest::newRow("0") << "0" << QStringLiteral("折扣率必须大于0！");
    QTest::newRow("negative") << "-0.5" << QStringLiteral("折扣率必须大于0！");
}

void TstDocServices::discountRateRule()
{
    QFETCH(QString, rate);
    QFETCH(QString, refusal);
    QCOMPARE(discountRateRefusal(Fixed4::fromString(rate)), refusal);
}

void TstDocServices::discountAppliedToEveryLine()
{
    // The first line already has an amount and the second an old rate of 0.9, because the new rate
    // must replace both. Compounding on the second line would use 0.9 × 0.85 = 0.765 and give
    // about 1.98 instead of 2.1993.
    QList<DiscountLine> lines{{dec("3"), dec("12.5"), dec("1"), dec("37.5")},
                              {dec("0.333"), dec("7.77"), dec("0.9"), {}},
                              {dec("1"), dec("0.0003"), dec("1"), {}}};
    applyDiscount(lines, dec("0.85"));
    QCOMPARE(lines[0].rate, dec("0.85"));
    QCOMPARE(lines[0].amount, dec("31.875"));  // 3 × 12.5 × 0.85
    QCOMPARE(lines[1].amount, dec("2.1993"));  // 0.333 × 7.77 = 2.58741 → 2.5874; × 0.85 = 2.19929
    QCOMPARE(lines[2].amount, dec("0.0003"));  // 0.000255 rounds half away from zero
}

void TstDocServices::averageCostAdjustment()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',8,12.3456)"));
    const QStringList before = testing::dumpTables(db);

    // The cost is what gets checked and stored. The last two texts are the old and new cost as
    // shown and typed, and they go only into the log sentence.
    CostAdjustment a{QStringLiteral("P1"), QStringLiteral("总库"), dec("-1"), QStringLiteral("12.3456元"), QStringLiteral("-1.00")};
    QCOMPARE(adjustAverageCost(ctx, a).result, CostResult::Refused);
    QCOMPARE(adjustAverageCost(ctx, a).message, QStringLiteral("成本均价不能小于0！"));
    a.cost = dec("12.3456");
    // The new cost equals the stored one, so nothing is written, not even a log entry. The typed
    // text still says -1.00, which shows that the decision rests on the cost and not on the text.
    QCOMPARE(adjustAverageCost(ctx, a).result, CostResult::Unchanged);
    QCOMPARE(testing::dumpTables(db), before);

    a.cost = dec("13");
    a.typedNew = QStringLiteral("13.00");
    QCOMPARE(adjustAverageCost(ctx, a).result, CostResult::Stored);
    QCOMPARE(db::scalar(db, QStringLiteral("select Part_CB||'/'||Part_SL from Stock where P_ID='P1'")).toString(),
             QStringLiteral("13.0/8.0"));
    // The history row holds the time from the context's clock, the old and new cost, the quantity
    // in stock at that moment and the operator's name rather than the code. The stock quantity
    // itself stays at 8.
    QCOMPARE(db::scalar(db, QStringLiteral("select Date_Time||'|'||P_ID||'|'||Y_CB||'|'||H_CB||'|'||SL||'|'||U_Name||'|'||W_Name "
                                           "from CB_Change"))
                 .toString(),
             QStringLiteral("2026-02-14 09:30:15|P1|12.3456|13.0|8.0|admin|总库"));
    QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")).toString(),
             QStringLiteral("[调整均价]配件编码：P1 由12.3456元调整至13.00元"));
    QCOMPARE(money::plainText(dec("12.3400")), QStringLiteral("12.34"));
    QCOMPARE(money::plainText(dec("3")), QStringLiteral("3"));
    QCOMPARE(money::plainText(dec("0")), QStringLiteral("0"));
}

void TstDocServices::averageCostFailureLeavesTheSet()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',8,12)"));
    const QStringList before = testing::dumpTables(db);
    CostAdjustment a{QStringLiteral("P1"), QStringLiteral("总库"), dec("9"), QStringLiteral("12元"), QStringLiteral("9.00")};

    // A part without stock there, and a failure at each write after the first.
    CostAdjustment missing = a;
    // No stock row matches this part, and that must raise an error instead of passing as an update
    // of zero rows.
    missing.partId = QStringLiteral("P9");
    QVERIFY_THROWS_EXCEPTION(db::DbError, adjustAverageCost(ctx, missing));
    for (const char* table : {"CB_Change", "UseLog"}) {
        // raise(abort) undoes only the failing statement, so the writes before it disappear only
        // if the adjustment rolls back its transaction. The trigger is temporary and belongs to
        // this connection. It must be dropped in each round, since the next one creates it under
        // the same name.
        db::exec(db, QStringLiteral("create temp trigger fail before insert on %1 begin select raise(abort,'injected'); end")
                         .arg(QString::fromLatin1(table)));
        QVERIFY_THROWS_EXCEPTION(db::DbError, adjustAverageCost(ctx, a));
        db::exec(db, QStringLiteral("drop trigger fail"));
        QCOMPARE(testing::dumpTables(db), before);
    }
    // The lambda builds a new context on the child's own connection. The ctx above holds the
    // parent's and must not be carried into the other process.
    const testing::ChildEnd end = testing::postInChild(db.databaseName(), {QStringLiteral("UseLog"), QStringLiteral("INSERT"), 1},
                                                       [a](const QSqlDatabase& child) { adjustAverageCost(contextFor(child), a); });
    QCOMPARE(end, testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
}

void TstDocServices::supplierSearch()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // Supplier 00003 is stopped and so may never be found, even by its own name. The names with a
    // percent sign and an underscore are there to show that LIKE wildcards in the typed text are
    // taken literally.
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Tel,Provide_Stop) values"
                                "('00001','华东配件','HDPJ','0571-8888',0),('00002','100%汽配','QP','139',0),"
                                "('00003','停用配件','TYPJ','0571-9999',1),('00004','A_B配件','ABPJ','',0)"));
    QCOMPARE(column(db, supplierPickerSearch({}), "Provide_id"), (QStringList{"00001", "00002", "00004"}));
    // The blanks around the text are trimmed, and the rest may match anywhere in the phone number.
    QCOMPARE(column(db, supplierPickerSearch(QStringLiteral(" 8888 ")), "Provide_id"), QStringList{"00001"});
    QCOMPARE(column(db, supplierPickerSearch(QStringLiteral("hdpj")), "Provide_id"), QStringList{"00001"});
    QCOMPARE(column(db, supplierPickerSearch(QStringLiteral("%")), "Provide_id"), QStringList{"00002"});
    QCOMPARE(column(db, supplierPickerSearch(QStringLiteral("_")), "Provide_id"), QStringList{"00004"});
    QVERIFY(column(db, supplierPickerSearch(QStringLiteral("停用")), "Provide_id").isEmpty());
    // The quote, the bracket and the comment marks are searched for as plain text. No supplier
    // contains them, so the result is empty and not the whole list.
    QVERIFY(column(db, supplierPickerSearch(QStringLiteral("') or 1=1 --")), "Provide_id").isEmpty());
    // Every column of the supplier comes with it.
    QSqlQuery q = db::exec(db, supplierPickerSearch({}).sql);
    // Compares with the columns the table has now, so a column added to ProvideBasic later must
    // come through the search as well.
    QCOMPARE(q.record().count(), db::columnNames(db, QStringLiteral("ProvideBasic")).size());
}

void TstDocServices::customerSearchAndRepairFilter()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // The types form a chain: 00000003 lies under 00000002, which lies under 00000001. Customer
    // 00003 hangs directly on the middle type and the others on the lowest, so each level of the
    // type filter gives a result that can be told apart.
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
                                "('00000001','00000002','维修类',0,0),('00000002','00000003','大客户',0,0)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Tel,CarNO,C_ZT,C_Type,C_Stop,C_Money) values"
                                "('00001','张三汽修','ZSQX','13900001111','浙A12345','维修客户','00000003',0,-50),"
                                "('00002','李四配件','LSPJ','0571-1234','','配件销售客户','00000003',0,20),"
                                "('00003','王五','WW','','浙B_777','',  '00000002',0,0),"
                                "('00004','停用客户','TYKH','','','维修客户','00000003',1,0)"));
    const auto all = CustomerFilter::All, repair = CustomerFilter::Repair;
    QCOMPARE(column(db, customerPickerSearch({}, all), "C_ID"), (QStringList{"00001", "00002", "00003"}));
    // Customer 00004 is a repair customer as well but is stopped, so the kind filter and the stop
    // filter must both apply.
    QCOMPARE(column(db, customerPickerSearch({}, repair), "C_ID"), QStringList{"00001"});
    QCOMPARE(column(db, customerPickerSearch(QStringLiteral("1111"), all), "C_ID"), QStringList{"00001"}); // phone
    QCOMPARE(column(db, customerPickerSearch(QStringLiteral("a123"), all), "C_ID"), QStringList{"00001"}); // plate
    QCOMPARE(column(db, customerPickerSearch(QStringLiteral("_"), all), "C_ID"), QStringList{"00003"});
    // The name exists, but on a parts customer: the kind filter still applies when text is typed.
    QVERIFY(column(db, customerPickerSearch(QStringLiteral("李四"), repair), "C_ID").isEmpty());
    QVERIFY(column(db, customerPickerSearch(QStringLiteral("停用"), all), "C_ID").isEmpty());
    // The type tree: descendants included, every kind (a parts customer, one of no kind), never
    // a stopped one.
    QCOMPARE(column(db, customerPickerTypeFilter(QStringLiteral("00000002")), "C_ID"), (QStringList{"00001", "00002", "00003"}));
    QCOMPARE(column(db, customerPickerTypeFilter(QStringLiteral("00000001")), "C_ID"), (QStringList{"00001", "00002", "00003"}));
    QCOMPARE(column(db, customerPickerTypeFilter(QStringLiteral("00000003")), "C_ID"), (QStringList{"00001", "00002"}));
    // The prepayment is the balance turned round.
    QCOMPARE(column(db, customerPickerSearch(QStringLiteral("张三"), all), "yfk"), QStringList{"50"});
}

// Runs with a QCoreApplication only, so the test needs no display. The moc file has to be included
// after the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(TstDocServices)
#include "tst_docservices.moc"
