// Cash-flow services on a real account set: the accounts' amounts and statement over documents
// posted by the purchase, sale and receipt services, deposits, withdrawals and transfers with
// their ids, a failure injected inside a save, expense and income records, their categories,
// and the amount box's key filter.
#include "cashflow/AmountEntry.h"
#include "cashflow/CashAccounts.h"
#include "cashflow/Categories.h"
#include "cashflow/MoneyRecords.h"
#include "masterdata/SettlementService.h"
#include "platform/Db.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SalePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace cashflow;
using money::Fixed4;
using testing::count;
using testing::row;

namespace {

// Everything is posted on kDay. kFirst and kLast enclose it widely, so a range from one to the
// other takes in all movements.
const QDate kDay(2026, 12, 14);
const QDate kFirst(2000, 1, 1);
const QDate kLast(2026, 12, 31);

// The seconds matter: movement ids are built from this time, so 09:30:15 on kDay yields ids ending
// in 20261214093015.
ledger::Context at(const QSqlDatabase& db, QTime time = QTime(9, 30, 15), const QDate& day = kDay)
{
    return testing::fixedContext(db, QDateTime(day, time));
}

Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// Cash opens at 100 and the bank at 0, so an opening balance that is dropped or added twice shows
// at once in the cash figure. No stock is entered, so a test that needs the part on hand must buy
// it first.
void seedMasters(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    db::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values('现金',100),('银行',0)"));
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','华通配件',0)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1)"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片')"));
}

// Sorted because the order of the accounts is not what these tests check. An empty account name
// means all accounts.
QString amountsText(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& account = {})
{
    QStringList out;
    for (const AccountAmount& a : accountAmounts(db, from, to, account))
        out << a.account + u'=' + a.amount.toString(2);
    out.sort();
    return out.join(u' ');
}

// Account names are read as UTF-8 because they are Chinese; amounts are ASCII. The amount is
// always typed positive for a valid movement, and `deposit` alone decides the sign stored. No time
// is set, so the time of saving is used.
MovementInput movement(bool deposit, const char* account, const char* amount)
{
    MovementInput m;
    m.deposit = deposit;
    m.account = QString::fromUtf8(account);
    m.amountText = QString::fromLatin1(amount);
    m.handler = QStringLiteral("张伟");
    m.remark = QStringLiteral("备用金");
    m.day = kDay;
    return m;
}

// Both accounts are named in one input, which becomes two journal rows under one id. The amount is
// positive here as well; the row of the paying account gets the minus.
TransferInput transfer(const char* out, const char* in, const char* amount)
{
    TransferInput t;
    t.outAccount = QString::fromUtf8(out);
    t.inAccount = QString::fromUtf8(in);
    t.amountText = QString::fromLatin1(amount);
    t.handler = QStringLiteral("张伟");
    t.remark = QStringLiteral("存入银行");
    t.day = kDay;
    return t;
}

// Unlike movements, a record accepts a negative or blank amount, which the tests below rely on.
// The category need not exist in the category table for the record to be saved.
RecordInput record(const char* category, const char* amount, const char* settlement = "现金")
{
    RecordInput r;
    r.category = QString::fromUtf8(category);
    r.amountText = QString::fromLatin1(amount);
    r.handler = QStringLiteral("张伟");
    r.settlement = QString::fromUtf8(settlement);
    r.remark = QStringLiteral("十二月");
    r.day = kDay;
    return r;
}

// Cash opening 100; a cash purchase paid 30, a sales return refunding 5, a receipt of 50, an
// expense of 20, income of 7, a deposit of 10 and a transfer of 40 to the bank, all on kDay
// through the services. Returns the transfer's id.
QString seedAccounts(const QSqlDatabase& db)
{
    // Cash ends at 100 - 30 - 5 + 50 - 20 + 7 + 10 - 40 = 72 and the bank at 0 + 40 = 40. Changing
    // any amount here changes the figures in several tests.
    seedMasters(db);
    const ledger::Context ctx = at(db);

    purchasing::PurchaseDoc p;
    p.kind = purchasing::DocKind::Receipt;
    p.number = purchasing::nextNumber(ctx, p.kind, kDay);
    p.date = kDay;
    p.supplierId = QStringLiteral("G1");
    p.warehouse = QStringLiteral("总库");
    p.handler = QStringLiteral("张伟");
    p.settlement = QStringLiteral("现金");
    // The goods come to 6 × 10 = 60 but only 30 is paid. The account must fall by what was paid,
    // not by the total, and this difference would reveal a mix-up.
    p.paid = dec("30");
    p.lines = {purchasing::PurchaseLine{QStringLiteral("P1"), dec("10"), dec("6"), {}}};
    purchasing::post(ctx, p);

    // The return comes after the purchase, which has already put the part into stock.
    sales::SaleDoc r;
    r.kind = sales::DocKind::Return;
    r.number = sales::nextNumber(ctx, r.kind, kDay);
    r.date = kDay;
    r.customerId = QStringLiteral("K1");
    r.customerName = QStringLiteral("散客");
    r.warehouse = QStringLiteral("总库");
    r.handler = QStringLiteral("张伟");
    r.settlement = QStringLiteral("现金");
    // On a return, the paid amount is money handed back, so it leaves the account.
    r.paid = dec("5");
    sales::SaleLine l;
    l.partId = QStringLiteral("P1");
    l.price = dec("5");
    l.qty = dec("1");
    r.lines = {l};
    sales::post(ctx, r);

    receipt::ReceiptDoc k;
    k.counterpartId = QStringLiteral("K1");
    k.date = kDay;
    k.amount = dec("50");
    k.settlement = QStringLiteral("现金");
    k.handler = QStringLiteral("张伟");
    settle::post(at(db, QTime(9, 31)), receipt::customerSide(), k);

    // QVERIFY expands to a bare return on failure, which does not compile in a function returning
    // a QString. The void lambda gives it somewhere to return to; a failure inside still marks the
    // test failed, but the transfer below is posted all the same.
    [&] {
        QVERIFY(saveRecord(ctx, RecordKind::Expense, record("房租", "20")).ok());
        QVERIFY(saveRecord(ctx, RecordKind::Income, record("废料", "7")).ok());
        QVERIFY(saveMovement(ctx, movement(true, "现金", "10")).ok());
    }();
    return saveTransfer(ctx, transfer("现金", "银行", "40")).id;
}

// Gives one line per entry: account, amount and description. Those with an id in column 6 are
// marked with #. Only movements and transfers carry that id, and it is what makes an entry
// editable from the statement. Sorted, so the statement's own order is not checked here.
QString statementLines(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& account = {})
{
    const masterdata::SearchQuery q = accountStatementQuery(from, to, account);
    QSqlQuery s = db::exec(db, q.sql, q.args);
    QStringList out;
    while (s.next())
        out << s.value(0).toString() + u' ' + Fixed4::fromVariant(s.value(2)).toString(2) + u' ' + s.value(4).toString()
                   + (s.value(6).toString().isEmpty() ? QString() : QStringLiteral(" #"));
    out.sort();
    return out.join(u'\n');
}

// Takes the newest line by rowid, not by time, because several lines can carry the same fixed
// second.
QString lastLog(const QSqlDatabase& db)
{
    return db::scalar(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")).toString();
}

} // namespace

// Each slot that touches the database opens its own account set, so the injected triggers and
// deleted rows of one cannot reach another.
class TestCashServices : public QObject {
    Q_OBJECT
private slots:
    void accountsOverEveryKind();
    void transferPairAndDelete();
    void idsDrawnInTheTransaction();
    void failureKeepsTheOldPair();
    void movementRefusals_data();
    void movementRefusals();
    void depositModifiedKeepsIdAndOperator();
    void paymentMethodRenameMovesMovements();
    void categorySaves();
    void categoryRenameAndDelete();
    void records();
    void recordFailureWritesNothing();
    void amountKeys_data();
    void amountKeys();
    void recordAmounts_data();
    void recordAmounts();
};

void TestCashServices::accountsOverEveryKind()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedAccounts(db);
    // These are the totals worked out in seedAccounts, with the opening balance included.
    QCOMPARE(amountsText(db, kFirst, kLast), QStringLiteral("现金=72.00 银行=40.00"));
    QCOMPARE(amountsText(db, kFirst, kLast, QStringLiteral("银行")), QStringLiteral("银行=40.00"));
    // A later range still adds the opening balance, and nothing else.
    QCOMPARE(amountsText(db, QDate(2027, 1, 1), QDate(2027, 1, 31)), QStringLiteral("现金=100.00 银行=0.00"));
    // Both ends of the range are whole days.
    QCOMPARE(amountsText(db, kDay, kDay, QStringLiteral("现金")), QStringLiteral("现金=72.00"));
    // Starting a day later drops every movement and leaves the opening 100, which shows that the
    // lower end of the range takes effect.
    QCOMPARE(amountsText(db, kDay.addDays(1), kLast, QStringLiteral("现金")), QStringLiteral("现金=100.00"));

    // The document descriptions are read back from the tables because posting writes them; the
    // test checks that the statement passes them on unchanged. Only the deposit and the transfer
    // carry the # mark. The amounts add up to 72.
    QStringList expected{QStringLiteral("现金 -20.00 费用支出"),
                         QStringLiteral("现金 -30.00 ") + row(db, QStringLiteral("select Sm from PJ_RK")),
                         QStringLiteral("现金 -40.00 转账出款 #"),
                         QStringLiteral("现金 -5.00 ") + row(db, QStringLiteral("select sm from PJ_CK where Dj_zt=2")),
                         QStringLiteral("现金 10.00 现金入款 #"),
                         QStringLiteral("现金 100.00 期初建账"),
                         QStringLiteral("现金 50.00 ") + row(db, QStringLiteral("select sm from PJ_CK where Dj_zt=3")),
                         QStringLiteral("现金 7.00 其它收入")};
    // Sorted in the same way as the actual lines, or the text comparison would fail on order
    // alone.
    expected.sort();
    QCOMPARE(statementLines(db, kFirst, kLast, QStringLiteral("现金")), expected.join(u'\n'));
    // The statement sums to the summary.
    const masterdata::SearchQuery q = accountStatementQuery(kFirst, kLast, {});
    // Each amount is turned into whole ten-thousandths before adding, so the sum is exact and fits
    // fromUnits. Expected is 72 + 40 = 112 over both accounts; the transfer cancels itself out.
    QSqlQuery st = db::exec(db, QStringLiteral("select sum(cast(round(zje*10000) as integer)) from (%1)").arg(q.sql), q.args);
    QVERIFY(st.next());
    QCOMPARE(Fixed4::fromUnits(st.value(0).toLongLong()).toString(2), QStringLiteral("112.00"));
    // A month's statement reaches the movements and records of its days through their indexes.
    const masterdata::SearchQuery month = accountStatementQuery(kFirst, kLast, QStringLiteral("现金"));
    // Column 3 of SQLite's query plan holds its readable text. The records index must appear
    // twice, once for the expenses and once for the income. An expression around the date column
    // would lose the index and fail this check.
    QSqlQuery p = db::exec(db, QStringLiteral("explain query plan ") + month.sql, month.args);
    QString plan;
    while (p.next())
        plan += p.value(3).toString() + u'\n';
    QVERIFY2(plan.contains(QStringLiteral("ix_Xj_Yh_jl_date")) && plan.count(QStringLiteral("ix_Fy_Sr_jl_kind_date")) == 2,
             qPrintable(plan));
    // A document's line, an expense's or an opening's cannot be modified or deleted here.
    QCOMPARE(movementEditable({}).text, QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"));
    // An empty id is how lines of other kinds arrive from the statement, so both calls must refuse
    // it before looking for a row.
    QCOMPARE(deleteMovement(at(db), {}, QStringLiteral("现金")).text, QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestCashServices::transferPairAndDelete()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const QString id = seedAccounts(db);
    // ZZ marks a transfer, followed by date and time to the second.
    QCOMPARE(id, QStringLiteral("ZZ20261214093015"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(mc||' '||je||' '||sm||' '||rq||' '||U_Name,';') from Xj_Yh_jl where T_ID=:v0"), {id}),
             QStringLiteral("现金 -40.0 转账出款 2026-12-14 09:30:15 admin;银行 40.0 转账入款 2026-12-14 09:30:15 admin"));
    // The pair is read back as one movement, with the paying and receiving accounts told apart and
    // the amount positive again.
    const auto m = readMovement(db, id);
    QVERIFY(m);
    QVERIFY(m->transfer);
    QCOMPARE(m->outAccount + u'>' + m->inAccount + u' ' + m->amount.toString(2), QStringLiteral("现金>银行 40.00"));
    // Deleting the bank's line takes both rows and names the line chosen.
    QVERIFY(deleteMovement(at(db, QTime(10, 0)), id, QStringLiteral("银行")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID=:v0"), {id}), 0);
    // The log names the account of the chosen line and the plain amount, without sign or trailing
    // zeros, even though both rows were removed.
    QCOMPARE(lastLog(db), QStringLiteral("删除出入款:[账户名称银行];[金额40元]"));
    // Cash gets its 40 back, 72 + 40 = 112, and the bank returns to 0. Had only the chosen row
    // gone, cash would still read 72.
    QCOMPARE(amountsText(db, kFirst, kLast), QStringLiteral("现金=112.00 银行=0.00"));
    // A second delete finds nothing and writes nothing.
    const int logs = count(db, QStringLiteral("select count(*) from UseLog"));
    QCOMPARE(deleteMovement(at(db), id, QStringLiteral("银行")).text, QStringLiteral("该出入款记录已经不存在！"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), logs);
}

void TestCashServices::idsDrawnInTheTransaction()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMasters(db);
    // All four saves share one context and so the same second. An id already taken moves on to the
    // next second. Deposits and withdrawals share the CR series while transfers count separately,
    // which is why both series start at 15 and go on to 16.
    const ledger::Context ctx = at(db);
    const QString a = saveMovement(ctx, movement(true, "现金", "10")).id;
    const QString b = saveMovement(ctx, movement(false, "现金", "3")).id;
    const QString t1 = saveTransfer(ctx, transfer("现金", "银行", "1")).id;
    const QString t2 = saveTransfer(ctx, transfer("银行", "现金", "1")).id;
    QCOMPARE(QStringList({a, b, t1, t2}), QStringList({QStringLiteral("CR20261214093015"), QStringLiteral("CR20261214093016"),
                                                       QStringLiteral("ZZ20261214093015"), QStringLiteral("ZZ20261214093016")}));
    // Four ids over six rows: each transfer stores two rows under one id, as the next check
    // confirms for the second.
    QCOMPARE(count(db, QStringLiteral("select count(distinct T_ID) from Xj_Yh_jl")), 4);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID=:v0"), {t2}), 2);
    // Deleting one of the two same-second deposits leaves the other.
    QVERIFY(deleteMovement(ctx, a, QStringLiteral("现金")).ok());
    QCOMPARE(row(db, QStringLiteral("select group_concat(T_ID||' '||je||' '||sm) from Xj_Yh_jl where T_ID like 'CR%'")),
             QStringLiteral("CR20261214093016 -3.0 现金出款"));
    QCOMPARE(lastLog(db), QStringLiteral("删除出入款:[账户名称现金];[金额10元]"));
}

void TestCashServices::failureKeepsTheOldPair()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const QString id = seedAccounts(db);
    // Three dumps are used: before the trigger, with it in place, and after it is dropped. The
    // failed save is compared with the second, so the trigger itself cannot cause a difference.
    const QStringList before = testing::dumpTables(db);
    // The old pair is deleted, then the second insert fails.
    db::exec(db, QStringLiteral("create trigger fail_in after insert on Xj_Yh_jl when new.je>0 "
                                "begin select raise(abort,'injected'); end"));
    const QStringList withTrigger = testing::dumpTables(db);
    TransferInput t = transfer("现金", "银行", "25");
    // An id in the input makes this a change of an existing transfer instead of a new one.
    t.id = id;
    // The row of the paying account is negative and passes the trigger; the positive one aborts.
    // By then the old pair is gone and half of the new one is written, so only a rollback of the
    // whole transaction can restore the set.
    QVERIFY_THROWS_EXCEPTION(db::DbError, saveTransfer(at(db, QTime(11, 0)), t));
    QCOMPARE(testing::dumpTables(db), withTrigger);
    db::exec(db, QStringLiteral("drop trigger fail_in"));
    QCOMPARE(testing::dumpTables(db), before);
    // Once the fault is gone the same change goes through under a new id.
    const SavedMovement saved = saveTransfer(at(db, QTime(11, 0)), t);
    QVERIFY(saved.ok());
    // A changed transfer gets a new id from the time of the change, here 11:00:00, so callers must
    // go on with the returned id. A changed deposit or withdrawal keeps its id instead.
    QCOMPARE(saved.id, QStringLiteral("ZZ20261214110000"));
    // The old 40 is undone and 25 applied: cash is 72 + 40 - 25 = 87 and the bank 25.
    QCOMPARE(amountsText(db, kFirst, kLast), QStringLiteral("现金=87.00 银行=25.00"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'")), 2);
    // A delete whose log line fails leaves the pair.
    db::exec(db, QStringLiteral("create trigger fail_log after insert on UseLog begin select raise(abort,'injected'); end"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, deleteMovement(at(db), saved.id, QStringLiteral("现金")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID=:v0"), {saved.id}), 2);
}

// `kind` is "in", "out" or "zz" for a transfer. `change` either names the field to spoil or is
// itself the amount text to try. The field goes in as an int because the enum is not registered
// with Qt's test data.
void TestCashServices::movementRefusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Each row expects both the field to be focused and the exact message, since a dialog can use
    // the one to place the cursor and show the other.
    const auto add = [](const char* name, const char* kind, const char* change, Field f, const QString& text) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QString::fromLatin1(change) << int(f) << text;
    };
    add("deposit, no account", "in", "account", Field::Settlement, QStringLiteral("账户名称不能为空，请选择！"));
    add("deposit, no handler", "in", "handler", Field::Handler, QStringLiteral("经办人不能为空，请选择！"));
    add("deposit, 0", "in", "0", Field::Amount, QStringLiteral("入款金额必须大于0！"));
    add("withdrawal, negative", "out", "-3", Field::Amount, QStringLiteral("出款金额必须大于0！"));
    add("withdrawal, sign alone", "out", "-", Field::Amount, QStringLiteral("出款金额不是数字：-"));
    add("deposit, blank", "in", "", Field::Amount, QStringLiteral("入款金额不能为空"));
    add("transfer, no out", "zz", "out", Field::OutAccount, QStringLiteral("出款账户不能为空，请选择！"));
    add("transfer, no in", "zz", "in", Field::InAccount, QStringLiteral("入款账户不能为空，请选择！"));
    add("transfer, same", "zz", "same", Field::OutAccount, QStringLiteral("出款账户与入款账户不能相同，请选择！"));
    add("transfer, no handler", "zz", "handler", Field::Handler, QStringLiteral("经办人不能为空，请选择！"));
    add("transfer, point alone", "zz", ".", Field::Amount, QStringLiteral("出款金额不是数字：."));
}

void TestCashServices::movementRefusals()
{
    QFETCH(QString, kind);
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(QString, text);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMasters(db);
    const QStringList before = testing::dumpTables(db);
    SavedMovement out;
    // The words mean different things by branch: for a transfer "in" and "out" in `change` name an
    // account to clear, while in `kind` they choose deposit or withdrawal. Any word not matched is
    // taken as the amount, so a misspelt field name would be tested as a bad number.
    if (kind == QStringLiteral("zz")) {
        TransferInput t = transfer("现金", "银行", "5");
        if (change == QStringLiteral("out"))
            t.outAccount.clear();
        else if (change == QStringLiteral("in"))
            t.inAccount.clear();
        else if (change == QStringLiteral("same"))
            t.inAccount = QStringLiteral("现金");
        else if (change == QStringLiteral("handler"))
            t.handler.clear();
        else
            t.amountText = change;
        // Everything but the one changed field is valid, so the refusal can only come from that
        // field.
        out = saveTransfer(at(db), t);
    } else {
        MovementInput m = movement(kind == QStringLiteral("in"), "现金", "5");
        if (change == QStringLiteral("account"))
            m.account.clear();
        else if (change == QStringLiteral("handler"))
            m.handler.clear();
        else
            m.amountText = change;
        out = saveMovement(at(db), m);
    }
    QCOMPARE(int(out.field), field);
    QCOMPARE(out.text, text);
    // A refusal must leave the tables exactly as they were, with no row and no log line.
    QCOMPARE(testing::dumpTables(db), before);
}

void TestCashServices::depositModifiedKeepsIdAndOperator()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMasters(db);
    MovementInput m = movement(true, "现金", "10");
    // A time given in the input wins over the clock of the context, so the row is stamped 08:05:00
    // and not 09:30:15.
    m.time = QTime(8, 5, 0);
    const QString id = saveMovement(at(db), m).id;
    QCOMPARE(row(db, QStringLiteral("select rq,sm,U_Name from Xj_Yh_jl")), QStringLiteral("2026-12-14 08:05:00|现金入款|admin"));
    const auto read = readMovement(db, id);
    QVERIFY(read && !read->transfer && read->deposit);
    // Another operator turns it into a withdrawal from the bank on another day.
    MovementInput w = movement(false, "银行", "12.5");
    // With the id set, the save updates the row in place: account, sign, date and description all
    // change, while the id and the operator who entered it stay.
    w.id = id;
    w.day = QDate(2026, 12, 1);
    w.time = QTime(9, 0, 0);
    const int logs = count(db, QStringLiteral("select count(*) from UseLog"));
    // Saved by another operator on purpose: the row must still name admin. The log count taken
    // before stays the same, since changing a movement writes no line.
    QVERIFY(saveMovement(testing::fixedContext(db, QDateTime(kDay, QTime(10, 0)), QStringLiteral("李娜")), w).ok());
    // The row helper prints real numbers with four decimals, whereas amounts joined inside SQL
    // follow SQLite's own form, such as -40.0 elsewhere.
    QCOMPARE(row(db, QStringLiteral("select mc,je,rq,sm,U_Name,T_ID from Xj_Yh_jl")),
             QStringLiteral("银行|-12.5000|2026-12-01 09:00:00|银行出款|admin|") + id);
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), logs);
    const auto again = readMovement(db, id);
    QVERIFY(again && !again->deposit);
    QCOMPARE(again->amount.toString(2), QStringLiteral("12.50"));
    // A movement deleted meanwhile is not written again.
    db::exec(db, QStringLiteral("delete from Xj_Yh_jl"));
    // An update that finds no row must be refused, not turned into an insert; the count below
    // proves that nothing came back.
    QCOMPARE(saveMovement(at(db), w).text, QStringLiteral("该出入款记录已经不存在！"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl")), 0);
}

void TestCashServices::paymentMethodRenameMovesMovements()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedAccounts(db);
    // The journal stores the account by name, so a rename has to reach its rows too. Otherwise the
    // transfer's 40 would stay under the old name and the renamed account would show 0.
    QVERIFY(masterdata::modifySettlement(db, QStringLiteral("银行"), QStringLiteral("工商银行"), Fixed4()).ok());
    QCOMPARE(amountsText(db, kFirst, kLast), QStringLiteral("工商银行=40.00 现金=72.00"));
}

void TestCashServices::categorySaves()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // An id of 0 adds a new category. The name is trimmed before it is stored, while the remark
    // keeps its spaces.
    QVERIFY(saveCategory(db, kExpenseWord, 0, QStringLiteral(" 房租 "), QStringLiteral(" 月付 ")).ok());
    QCOMPARE(row(db, QStringLiteral("select mc,zt,bz from Fy_Sr")), QStringLiteral("房租|费用| 月付 "));
    // An income category may share an expense name; the same kind may not.
    QVERIFY(saveCategory(db, kIncomeWord, 0, QStringLiteral("房租"), {}).ok());
    const Outcome dup = saveCategory(db, kExpenseWord, 0, QStringLiteral("房租"), {});
    QCOMPARE(int(dup.field), int(Field::Name));
    QCOMPARE(dup.text, QStringLiteral("费用名称已经存在，请重新输入！"));
    // A name of blanks counts as empty because trimming comes before the check.
    QCOMPARE(saveCategory(db, kIncomeWord, 0, QStringLiteral("  "), {}).text, QStringLiteral("收入名称不能为空！"));
    // Modifying checks the name over both kinds, even when it is left unchanged.
    const qint64 expenseId = categories(db, kExpenseWord).first().id;
    QCOMPARE(saveCategory(db, kExpenseWord, expenseId, QStringLiteral("房租"), QStringLiteral("x")).text,
             QStringLiteral("费用名称已经存在，请重新输入！"));
    QVERIFY(saveCategory(db, kExpenseWord, 0, QStringLiteral("水电"), {}).ok());
    const qint64 water = categories(db, kExpenseWord).last().id;
    QVERIFY(saveCategory(db, kExpenseWord, water, QStringLiteral("水电"), QStringLiteral("季度")).ok());
    QCOMPARE(categoryNames(db, kExpenseWord), QStringList({QStringLiteral("房租"), QStringLiteral("水电")}));
    QCOMPARE(categoryNames(db, kIncomeWord), QStringList({QStringLiteral("房租")}));
}

void TestCashServices::categoryRenameAndDelete()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMasters(db);
    // The same name is entered under both kinds, with one record each, so that a rename reaching
    // the wrong kind's records would show.
    QVERIFY(saveCategory(db, kExpenseWord, 0, QStringLiteral("水电"), {}).ok());
    QVERIFY(saveCategory(db, kIncomeWord, 0, QStringLiteral("水电"), {}).ok());
    QVERIFY(saveCategory(db, kIncomeWord, 0, QStringLiteral("废料"), {}).ok());
    const ledger::Context ctx = at(db);
    QVERIFY(saveRecord(ctx, RecordKind::Expense, record("水电", "100")).ok());
    QVERIFY(saveRecord(ctx, RecordKind::Income, record("水电", "3")).ok());
    // The income name must go first: the expense rename checks both kinds.
    const qint64 incomeWater = categories(db, kIncomeWord).first().id;
    // Records hold the category by name, and the rename must follow into those of its own kind
    // only. In the journal 0 is an expense and 1 an income: the expense row keeps 水电 while the
    // income row changes.
    QVERIFY(saveCategory(db, kIncomeWord, incomeWater, QStringLiteral("水电返还"), {}).ok());
    QCOMPARE(row(db, QStringLiteral("select group_concat(zt||mc,',') from (select zt,mc from Fy_Sr_jl order by zt)")),
             QStringLiteral("0水电,1水电返还"));
    const qint64 expenseWater = categories(db, kExpenseWord).first().id;
    QVERIFY(saveCategory(db, kExpenseWord, expenseWater, QStringLiteral("水电费"), {}).ok());
    // 所有 is the choice for all categories, so the query returns the expense under its new name
    // without a category filter.
    const masterdata::SearchQuery q = recordDetailQuery(RecordKind::Expense, kDay, kDay, QStringLiteral("所有"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(mc) from (%1)").arg(q.sql), q.args), QStringLiteral("水电费"));
    // A used category cannot be deleted; the guard counts its own kind only.
    const Outcome used = deleteCategory(db, kExpenseWord, expenseWater);
    QCOMPARE(used.text, QStringLiteral("费用已经在使用，不能删除！"));
    QVERIFY(saveCategory(db, kExpenseWord, 0, QStringLiteral("废料"), {}).ok());
    const qint64 expenseScrap = categories(db, kExpenseWord).last().id;
    // A 废料 record of kind 1 is written directly. It uses the income category of that name, so the
    // expense category stays free to be deleted while the income one below is refused.
    db::exec(db, QStringLiteral("insert into Fy_Sr_jl(mc,je,zt) values('废料',1,1)"));
    QVERIFY(categoryDeletable(db, kExpenseWord, expenseScrap).ok());
    QVERIFY(deleteCategory(db, kExpenseWord, expenseScrap).ok());
    QCOMPARE(categoryNames(db, kExpenseWord), QStringList({QStringLiteral("水电费")}));
    QCOMPARE(deleteCategory(db, kIncomeWord, categories(db, kIncomeWord).last().id).text, QStringLiteral("收入已经在使用，不能删除！"));
    // A failure between the category row and the journal's keeps both names.
    db::exec(db, QStringLiteral("create trigger fail_jl after update on Fy_Sr_jl begin select raise(abort,'injected'); end"));
    // The trigger strikes when the journal rows are updated, after the category row has changed.
    // The old name must come back with the rollback, or the two tables would disagree.
    QVERIFY_THROWS_EXCEPTION(db::DbError, saveCategory(db, kExpenseWord, expenseWater, QStringLiteral("电费"), {}));
    QCOMPARE(categoryNames(db, kExpenseWord), QStringList({QStringLiteral("水电费")}));
}

void TestCashServices::records()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedMasters(db);
    const int logs = count(db, QStringLiteral("select count(*) from UseLog"));
    // Three cases in one go: an ordinary expense, a negative one that puts money back, and an
    // income with a blank amount, which is stored as 0.
    QVERIFY(saveRecord(at(db), RecordKind::Expense, record("房租", "1500")).ok());
    QVERIFY(saveRecord(at(db), RecordKind::Expense, record("房租", "-200", "银行")).ok());
    QVERIFY(saveRecord(at(db), RecordKind::Income, record("废料", "")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), logs); // adding writes no line
    QCOMPARE(row(db, QStringLiteral("select group_concat(zt||mc||je||Settlement||rq||U_Name,';') from Fy_Sr_jl")),
             QStringLiteral("0房租1500.0现金2026-12-14 09:30:15admin;0房租-200.0银行2026-12-14 09:30:15admin;1废料0.0现金2026-12-14 09:30:15admin"));
    const masterdata::SearchQuery sum = recordSummaryQuery(RecordKind::Expense, kDay, kDay, {});
    QCOMPARE(row(db, sum.sql, sum.args), QStringLiteral("房租|1300.0000"));
    // Cash is 100 - 1500 + 0 = -1400. The negative expense adds to the bank, 0 + 200 = 200. An
    // account may go below zero.
    QCOMPARE(amountsText(db, kFirst, kLast), QStringLiteral("现金=-1400.00 银行=200.00"));

    // Modify: the day chosen, the time of saving; kind and operator kept; its log line.
    const qint64 id = db::scalar(db, QStringLiteral("select id from Fy_Sr_jl where je=1500")).toLongLong();
    RecordInput m = record("房租", "1500.5");
    m.id = id;
    m.day = QDate(2026, 12, 2);
    // The row takes its date from the input and its time from the clock, hence 2026-12-02 with
    // 16:00:01. The operator stays admin although another one saves. Changing a record writes a
    // log line, unlike adding one.
    QVERIFY(saveRecord(testing::fixedContext(db, QDateTime(kDay, QTime(16, 0, 1)), QStringLiteral("李娜")), RecordKind::Expense, m).ok());
    QCOMPARE(row(db, QStringLiteral("select zt,je,rq,U_Name from Fy_Sr_jl where id=:v0"), {id}),
             QStringLiteral("0|1500.5000|2026-12-02 16:00:01|admin"));
    QCOMPARE(lastLog(db), QStringLiteral("修改费用支出"));
    // An income save cannot reach an expense row.
    QCOMPARE(saveRecord(at(db), RecordKind::Income, m).text, QStringLiteral("该记录已经不存在！"));

    // Delete with its line.
    m.amountText = QStringLiteral("1500");
    QVERIFY(saveRecord(at(db), RecordKind::Expense, m).ok());
    QVERIFY(deleteRecord(at(db), RecordKind::Expense, id).ok());
    QCOMPARE(lastLog(db), QStringLiteral("删除费用支出:[费用名称房租];[付款金额1500元]"));
    // The income was saved with a blank amount, so its delete line reads 0元.
    const qint64 income = db::scalar(db, QStringLiteral("select id from Fy_Sr_jl where zt=1")).toLongLong();
    QVERIFY(deleteRecord(at(db), RecordKind::Income, income).ok());
    QCOMPARE(lastLog(db), QStringLiteral("删除其它收入:[收入名称废料];[收款金额0元]"));
    // The 1500 expense is gone, which leaves the -200 alone in the summary.
    QCOMPARE(row(db, sum.sql, sum.args), QStringLiteral("房租|-200.0000"));

    // The dialog's refusals, in its order.
    RecordInput bad = record("", "x");
    QCOMPARE(checkRecord(RecordKind::Income, bad).text, QStringLiteral("收款金额不是数字：x"));
    bad.amountText = QStringLiteral("1");
    QCOMPARE(checkRecord(RecordKind::Income, bad).text, QStringLiteral("收入名称不能为空，请选择！"));
    bad.category = QStringLiteral("废料");
    bad.handler.clear();
    QCOMPARE(checkRecord(RecordKind::Income, bad).text, QStringLiteral("经办人不能为空，请选择！"));
    bad.handler = QStringLiteral("张伟");
    bad.settlement.clear();
    QCOMPARE(int(checkRecord(RecordKind::Expense, bad).field), int(Field::Settlement));
    QCOMPARE(checkRecord(RecordKind::Expense, bad).text, QStringLiteral("付款方式不能为空，请选择！"));
}

void TestCashServices::recordFailureWritesNothing()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // Saved before the trigger exists, to have a record to change. No masters are seeded, so
    // saving does not depend on them.
    QVERIFY(saveRecord(at(db), RecordKind::Expense, record("房租", "10")).ok());
    const qint64 id = db::scalar(db, QStringLiteral("select id from Fy_Sr_jl")).toLongLong();
    db::exec(db, QStringLiteral("create trigger fail_log after insert on UseLog begin select raise(abort,'injected'); end"));
    const QStringList before = testing::dumpTables(db);
    RecordInput m = record("房租", "99");
    m.id = id;
    // Changing and deleting both write a log line, so both hit the trigger. The record must
    // survive each with its old amount, which the single dump comparison after the two calls
    // proves.
    QVERIFY_THROWS_EXCEPTION(db::DbError, saveRecord(at(db), RecordKind::Expense, m));
    QVERIFY_THROWS_EXCEPTION(db::DbError, deleteRecord(at(db), RecordKind::Expense, id));
    QCOMPARE(testing::dumpTables(db), before);
}

// The caret is the position before which the key would be inserted. A sign passes only at the very
// start and only if none is there. A point passes if there is no other, it does not land before
// the sign, and at most two digits would follow it.
void TestCashServices::amountKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("key"); // one character, or "enter", "back", "other"
    QTest::addColumn<bool>("pass");
    const auto add = [](const char* name, const char* text, int caret, const char* key, bool pass) {
        QTest::newRow(name) << QString::fromLatin1(text) << caret << QString::fromLatin1(key) << pass;
    };
    add("digit", "12", 2, "3", true);
    add("letter", "12", 2, "a", false);
    add("other key", "12", 2, "other", false);
    add("backspace", "12.34", 5, "back", true);
    add("minus at start", "12", 0, "-", true);
    add("minus inside", "12", 1, "-", false);
    add("second sign", "-12", 0, "+", false);
    add("point", "12", 2, ".", true);
    add("second point", "1.2", 3, ".", false);
    add("point before sign", "-12", 0, ".", false);
    // In 1234 a point after the first digit would leave three decimals, 1.234, and is refused. One
    // place further right it gives 12.34 and passes.
    add("point with three after", "1234", 1, ".", false);
    add("point with two after", "1234", 2, ".", true);
    // Two decimals are the limit after the point, but a digit typed before the point is still
    // accepted, as the next case shows.
    add("third decimal", "1.23", 4, "4", false);
    add("digit before point", "1.23", 1, "4", true);
    add("second decimal", "1.2", 3, "5", true);
}

void TestCashServices::amountKeys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(QString, key);
    QFETCH(bool, pass);
    AmountKey k = AmountKey::Char;
    if (key == QStringLiteral("back"))
        k = AmountKey::Backspace;
    else if (key == QStringLiteral("other"))
        k = AmountKey::Other;
    // The character matters only for typed keys. The words "back" and "other" must not be taken
    // apart into letters, so a null character is passed for them.
    const KeyVerdict v = amountKeyFilter(text, caret, k, k == AmountKey::Char ? key.at(0) : QChar());
    QCOMPARE(v.pass, pass);
    QVERIFY(!v.moveFocus);
    // Enter is tried on every row: whatever the text and caret, it moves the focus and is not
    // typed into the box.
    const KeyVerdict enter = amountKeyFilter(text, caret, AmountKey::Enter);
    QVERIFY(enter.moveFocus && !enter.pass);
}

// A blank text counts as 0, and zero and negative amounts are accepted, unlike for deposits,
// withdrawals and transfers. A lone sign or point is no number. An empty expected value stands for
// a refusal, so an accepted blank must be written as 0.0000.
void TestCashServices::recordAmounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // empty: refused
    QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("0.0000");
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0.0000");
    QTest::newRow("minus") << QStringLiteral("-12.5") << QStringLiteral("-12.5000");
    QTest::newRow("plus") << QStringLiteral("+3") << QStringLiteral("3.0000");
    QTest::newRow("sign alone") << QStringLiteral("-") << QString();
    QTest::newRow("plus alone") << QStringLiteral("+") << QString();
    QTest::newRow("point alone") << QStringLiteral(".") << QString();
    QTest::newRow("too large") << QStringLiteral("99999999999") << QString();
}

void TestCashServices::recordAmounts()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    // The label passed in begins the refusal text, which lets one reader serve both the income and
    // the expense wording.
    const AmountReading r = readRecordAmount(text, QStringLiteral("付款金额"));
    QCOMPARE(r.ok(), !value.isEmpty());
    if (r.ok())
        QCOMPARE(r.value.toString(4), value);
    else
        QVERIFY(r.problem.startsWith(QStringLiteral("付款金额")));
}

QTEST_MAIN(TestCashServices)
#include "tst_cash_services.moc"
