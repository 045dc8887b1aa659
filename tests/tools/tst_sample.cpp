// drevola-sample: a new set is complete, consistent and the same for the same seed; posting
// documents into it keeps the books consistent, also when the run is killed part-way.
#include "core/ledger/MovementTotals.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "support/AccountWindows.h"
#include "support/Books.h"
#include "tools/SampleSet.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QtTest>
#include <csignal>

namespace {

using money::Money;

struct Run {
    int code = -1;
    QString err;
};

Run runSample(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("DREVOLA_SAMPLE"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// The counts a run reported on its line that starts with head ("reversed: sale 2, loss 1 (3.0 s)").
QMap<QString, int> reported(const QString& err, const QString& head)
{
    QMap<QString, int> out;
    for (const QString& line : err.split(u'\n'))
        if (line.startsWith(head))
            for (const QString& item : line.mid(head.size()).section(QStringLiteral(" ("), 0, 0).split(QStringLiteral(", ")))
                out.insert(item.section(u' ', 0, -2), item.section(u' ', -1).toInt());
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// What the generic invariants do not cover: points and count cards against their ledgers.
QStringList loyaltyBreaches(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q = db::exec(db, QStringLiteral(
        "select C_ID, C_Jf, (select coalesce(sum(jf_zj-jf_js),0) from jfjl j where j.C_ID=c.C_ID),"
        " (select dqjf from jfjl j where j.C_ID=c.C_ID order by id desc limit 1) from CustomerBasic c"));
    while (q.next()) {
        const Money points = Money::fromVariant(q.value(1));
        if (points != Money::fromVariant(q.value(2)) || points.isNegative()
            || (!q.isNull(3) && points != Money::fromVariant(q.value(3))))
            out << QStringLiteral("points of %1: %2, ledger %3, last %4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
    }
    // A card's uses are booked by name: per customer and card name, bought − used = left.
    q = db::exec(db, QStringLiteral(
        "select C_ID, jcmc, sum(cs), sum(sycs), min(sycs),"
        " (select coalesce(sum(xfcs),0) from jcxf f where f.C_ID=m.C_ID and f.jcmc=m.jcmc)"
        " from jcxm m group by C_ID, jcmc"));
    while (q.next())
        if (q.value(2).toInt() - q.value(5).toInt() != q.value(3).toInt() || q.value(4).toInt() < 0)
            out << QStringLiteral("card %1/%2: bought %3, used %4, left %5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(5).toString(),
                            q.value(3).toString());
    // Every card sold has its kind-1 header.
    if (count(db, QStringLiteral("select count(*) from jcxm")) != count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=1 and sm like '计次交费:%'")))
        out << QStringLiteral("count cards and their headers differ");
    return out;
}

QStringList allBreaches(const QString& path)
{
    QStringList out;
    {
        const QSqlDatabase db = db::openSqlite(QStringLiteral("check"), path);
        out = testing::checkInvariants(db) + loyaltyBreaches(db) + ledger::checkMovementTotals(db);
    }
    db::closeConnection(QStringLiteral("check"));
    return out;
}

int countIn(const QString& path, const QString& sql)
{
    int n = 0;
    {
        const QSqlDatabase db = db::openSqlite(QStringLiteral("count"), path);
        n = count(db, sql);
    }
    db::closeConnection(QStringLiteral("count"));
    return n;
}

} // namespace

class TestSample : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void smallSet();
    void customers();
    void arguments();
    void post();
    void dates();
    void everyKindReversed();
    void killedPost_data();
    void killedPost();
    void killedProcess();

private:
    QTemporaryDir m_dir;
    QString m_base; // a small set made once, copied by the posting tests
    QString copyOfBase(const QString& name);
    void customersOf(const QString& path);
};

void TestSample::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_base = m_dir.filePath(QStringLiteral("base.db"));
    sample::createSampleSet(m_base, {.parts = 60, .suppliers = 3, .customers = 120, .seed = 11});
}

QString TestSample::copyOfBase(const QString& name)
{
    const QString path = m_dir.filePath(name);
    QFile::remove(path);
    if (!QFile::copy(m_base, path))
        qFatal("cannot copy the base set");
    return path;
}

void TestSample::smallSet()
{
    const QString a = m_dir.filePath(QStringLiteral("a.db"));
    const QString b = m_dir.filePath(QStringLiteral("b.db"));
    const QString c = m_dir.filePath(QStringLiteral("c.db"));
    const QStringList size{QStringLiteral("--parts"), QStringLiteral("2500"), QStringLiteral("--suppliers"), QStringLiteral("7"),
                           QStringLiteral("--customers"), QStringLiteral("300")};
    Run r = runSample(QStringList{QStringLiteral("new"), a} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("parts 2500/2500")));
    QVERIFY(r.err.contains(QStringLiteral("customers 300/300")));
    QCOMPARE(runSample(QStringList{QStringLiteral("new"), b} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("5")}).code, 0);
    QCOMPARE(runSample(QStringList{QStringLiteral("new"), c} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("6")}).code, 0);

    // An existing file is refused and left alone.
    const QByteArray before = fileBytes(a);
    r = runSample({QStringLiteral("new"), a});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("already exists")));
    QCOMPARE(fileBytes(a), before);

    {
        const QSqlDatabase da = db::openSqlite(QStringLiteral("a"), a);
        const QSqlDatabase db2 = db::openSqlite(QStringLiteral("b"), b);
        const QSqlDatabase dc = db::openSqlite(QStringLiteral("c"), c);
        QCOMPARE(count(da, QStringLiteral("select count(*) from PartBasic")), 2500);
        QCOMPARE(count(da, QStringLiteral("select count(*) from WareBasic")), 6);
        QCOMPARE(count(da, QStringLiteral("select count(*) from ProvideBasic")), 7);
        QCOMPARE(count(da, QStringLiteral("select count(*) from CustomerBasic")), 300);
        QVERIFY(count(da, QStringLiteral("select count(*) from PersonnelBasic")) > 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Settlement")) > 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Part_Class")) > 50);
        // Every part sits on a model below the root, with a short name; stock is opening stock.
        QCOMPARE(count(da, QStringLiteral("select count(*) from PartBasic p left join Part_Class c on c.Child_Num=p.P_Specifications "
                                          "where c.ID is null or p.P_NameShort='' or c.Child_Num='00000001'")), 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Stock")) > 1000);
        QCOMPARE(count(da, QStringLiteral("select count(*) from StockChange where Zt<>1")), 0);
        QCOMPARE(testing::checkInvariants(da), QStringList());
        QCOMPARE(loyaltyBreaches(da), QStringList());
        QCOMPARE(testing::dumpTables(da), testing::dumpTables(db2));
        QVERIFY(testing::dumpTables(da) != testing::dumpTables(dc));
    }
    for (const char* n : {"a", "b", "c"})
        db::closeConnection(QString::fromLatin1(n));
}

void TestSample::customers()
{
    customersOf(m_base);
    db::closeConnection(QStringLiteral("base"));
}

void TestSample::customersOf(const QString& path)
{
    const QSqlDatabase db = db::openSqlite(QStringLiteral("base"), path);
    const auto n = [&](const char* sql) { return count(db, QString::fromUtf8(sql)); };
    QCOMPARE(n("select count(*) from CustomerBasic"), 120);
    // One walk-in default customer.
    QCOMPARE(n("select count(*) from CustomerBasic where mr<>0"), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Name from CustomerBasic where mr<>0")).toString(), QStringLiteral("散客"));
    // A small type tree below the root; every customer has a type of it, below the first level.
    QVERIFY(n("select count(*) from Customer_Type where Father_Num<>'0' and Father_Num<>'00000001'") >= 4);
    QCOMPARE(n("select count(*) from CustomerBasic c left join Customer_Type t on t.Child_Num=c.C_Type"
               " where t.ID is null or t.Father_Num in ('0','00000001') or c.C_Name='' or c.C_NameShort=''"), 0);
    // Both kinds; repair customers have one to three vehicles, parts customers none, and CarNO
    // lists the plates in order.
    QVERIFY(n("select count(*) from CustomerBasic where C_ZT='维修客户'") > 20);
    QVERIFY(n("select count(*) from CustomerBasic where C_ZT='配件销售客户'") > 20);
    QCOMPARE(n("select count(*) from CustomerBasic where C_ZT not in ('维修客户','配件销售客户')"), 0);
    QCOMPARE(n("select count(*) from CustomerBasic c where (select count(*) from C_CarBasic v where v.C_ID=c.C_ID)"
               " not between (case C_ZT when '维修客户' then 1 else 0 end) and (case C_ZT when '维修客户' then 3 else 0 end)"), 0);
    QCOMPARE(n("select count(*) from CustomerBasic c where CarNO<>coalesce((select group_concat(C_CarNO,'') from"
               " (select C_CarNO from C_CarBasic v where v.C_ID=c.C_ID order by rowid)),'')"), 0);
    QCOMPARE(n("select count(distinct C_CarNO) from C_CarBasic"), n("select count(*) from C_CarBasic"));
    QCOMPARE(n("select count(*) from C_CarBasic where C_CarNO='' or CarType='' or Mileage='' or ProduceDate not like '____-__-__'"), 0);
    // Phone numbers are text: mobiles of 11 digits, landlines with their leading zero.
    QCOMPARE(n("select count(*) from CustomerBasic where mr=0 and not (C_Tel glob '1[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"
               " or C_Tel glob '0[0-9]*-[2-8][0-9][0-9][0-9][0-9][0-9][0-9][0-9]')"), 0);
    QVERIFY(n("select count(*) from CustomerBasic where C_Tel like '0%'") > 0);
    // Opening balances, both ways, each with its opening row; points for members, with their
    // ledger row; count cards sold to some.
    QCOMPARE(n("select count(*) from PJ_CK where Dj_zt=3 and sm='期初建账'"), n("select count(*) from CustomerBasic where Customer_Qcje<>0"));
    QVERIFY(n("select count(*) from CustomerBasic where C_Money>0") > 0);
    QVERIFY(n("select count(*) from CustomerBasic where C_Money<0") > 0);
    QVERIFY(n("select count(*) from CustomerBasic c join Customer_Type t on t.Child_Num=c.C_Type"
              " where t.NoteName='会员客户' and C_Jf>0") > 5);
    QCOMPARE(n("select count(*) from jfjl where bz<>'添加客户时积分'"), 0);
    QVERIFY(n("select count(*) from jcxm") > 0);
    QCOMPARE(n("select count(*) from jcxm where sycs<>cs or cs<=0 or je<=0"), 0);
    QVERIFY(db::scalar(db, QStringLiteral("select jcmc from jcmc")).toString().contains(QStringLiteral("洗车")));
    QCOMPARE(testing::checkInvariants(db), QStringList());
    QCOMPARE(loyaltyBreaches(db), QStringList());
}

void TestSample::arguments()
{
    const QString file = m_dir.filePath(QStringLiteral("none.db"));
    const QList<QStringList> wrong{
        {QStringLiteral("new")},
        {QStringLiteral("new"), file, QStringLiteral("--customers"), QStringLiteral("100000")},
        {QStringLiteral("new"), file, QStringLiteral("--parts")},
        {QStringLiteral("new"), file, QStringLiteral("--durable")},
        {QStringLiteral("post"), file},
        {QStringLiteral("post"), file, QStringLiteral("--documents"), QStringLiteral("-3")},
        {QStringLiteral("post"), file, QStringLiteral("--documents"), QStringLiteral("5"), QStringLiteral("--parts"), QStringLiteral("5")},
        {QStringLiteral("make"), file},
    };
    for (const QStringList& args : wrong)
        QVERIFY2(runSample(args).code == 2, qPrintable(args.join(u' ')));
    QVERIFY(!QFile::exists(file));
    const Run r = runSample({QStringLiteral("post"), file, QStringLiteral("--documents"), QStringLiteral("5")});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("does not exist")));
    QVERIFY(!QFile::exists(file));

    // A set without customers has nothing to post on, and is left as it was.
    const QString empty = m_dir.filePath(QStringLiteral("empty.db"));
    sample::createSampleSet(empty, {.parts = 5, .suppliers = 1, .customers = 0, .seed = 1});
    const QByteArray before = fileBytes(empty);
    const Run none = runSample({QStringLiteral("post"), empty, QStringLiteral("--documents"), QStringLiteral("5")});
    QCOMPARE(none.code, 1);
    QVERIFY(none.err.contains(QStringLiteral("no active customers")));
    QCOMPARE(fileBytes(empty), before);
}

void TestSample::post()
{
    const QString a = copyOfBase(QStringLiteral("post-a.db"));
    const QString b = copyOfBase(QStringLiteral("post-b.db"));
    const int jfjl = countIn(a, QStringLiteral("select count(*) from jfjl"));
    const int jcxm = countIn(a, QStringLiteral("select count(*) from jcxm"));
    const QStringList args{QStringLiteral("--documents"), QStringLiteral("400"), QStringLiteral("--seed"), QStringLiteral("3")};
    Run r = runSample(QStringList{QStringLiteral("post"), a} + args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("documents 400/400")));
    QCOMPARE(runSample(QStringList{QStringLiteral("post"), b} + args).code, 0);

    // Every kind came, and each document is one row of its ledger.
    {
        const QSqlDatabase db = db::openSqlite(QStringLiteral("post"), a);
        const int credits = count(db, QStringLiteral("select count(*) from jfjl where jf_zj>0 and bz<>'添加客户时积分'"));
        const int debits = count(db, QStringLiteral("select count(*) from jfjl where jf_js>0"));
        const int topUps = count(db, QStringLiteral("select count(*) from jcxm")) - jcxm;
        const int uses = count(db, QStringLiteral("select count(*) from jcxf"));
        const int receipts = count(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=1"));
        const int returns = count(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=2"));
        const int payments = count(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=3 and Sm like '付款:%'"));
        const int customerReceipts = count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=3 and sm like '收款:%'"));
        const int sales = count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=1 and sm like '销售:%'"));
        const int salesReturns = count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=2"));
        QVERIFY(credits > 0 && debits > 0 && topUps > 0 && uses > 0 && receipts > 0 && returns > 0 && payments > 0
                && customerReceipts > 0);
        QVERIFY(sales > 0 && salesReturns > 0);
        // A reversal is a document of its own and takes a document out of the live tables into the
        // archive: the kinds in turn, each reversal counted under its kind.
        const auto archivedOf = [&](const QString& lines) {
            return count(db, QStringLiteral("select count(distinct id) from Del_StockChange where %1").arg(lines));
        };
        const QMap<QString, int> reversed = reported(r.err, QStringLiteral("reversed: "));
        QCOMPARE(reversed.size(), 10);
        int reversals = 0;
        for (int n : reversed)
            reversals += n;
        QVERIFY(reversals > 0);
        QVERIFY(r.err.contains(QStringLiteral("reversal %1,").arg(reversals)));
        const int reversedReceipts = archivedOf(QStringLiteral("Zt=2"));
        const int reversedSales = archivedOf(QStringLiteral("Zt=4"));
        const int reversedStocktakes = archivedOf(QStringLiteral("Ztsm in ('盘点报损','盘点报溢')"));
        // Expenses, other income, deposits, withdrawals and transfers (two rows under one id).
        const int expenses = count(db, QStringLiteral("select count(*) from Fy_Sr_jl where zt=0"));
        const int incomes = count(db, QStringLiteral("select count(*) from Fy_Sr_jl where zt=1"));
        const int deposits = count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID like 'CR%' and je>0"));
        const int withdrawals = count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID like 'CR%' and je<0"));
        const int transfers = count(db, QStringLiteral("select count(distinct T_ID) from Xj_Yh_jl where T_ID like 'ZZ%'"));
        QVERIFY(expenses > 0 && incomes > 0 && deposits > 0 && withdrawals > 0 && transfers > 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID like 'ZZ%'")), 2 * transfers);
        QVERIFY(r.err.contains(QStringLiteral("expense %1, other income %2, deposit %3, withdrawal %4, transfer %5")
                                   .arg(expenses).arg(incomes).arg(deposits).arg(withdrawals).arg(transfers)));
        // Transfers, losses and overflows: one number each, every transfer with both halves; the
        // stocktakes' results apart.
        const auto stockDocs = [&](int zt) {
            return count(db, QStringLiteral("select count(distinct id) from StockChange where Zt=%1 and Ztsm not like '盘点%'").arg(zt));
        };
        const int stocktakes = count(db, QStringLiteral("select count(distinct pd_id) from StockPD where PDZT=1"));
        QVERIFY(stocktakes > 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD where PDZT=0")), 0);
        QVERIFY(count(db, QStringLiteral("select count(*) from StockChange where Ztsm like '盘点%'")) > 0);
        const int stockTransfers = stockDocs(7);
        QVERIFY(stockTransfers > 0 && stockDocs(9) > 0 && stockDocs(10) > 0);
        QCOMPARE(stockDocs(8), stockTransfers);
        // Those made: the live ones and those reversed since.
        const auto madeOf = [&](int zt) {
            return stockDocs(zt) + archivedOf(QStringLiteral("Zt=%1 and Ztsm not like '盘点%'").arg(zt));
        };
        QVERIFY(r.err.contains(QStringLiteral("stock transfer %1, loss %2, overflow %3, stocktake %4")
                                   .arg(madeOf(7)).arg(madeOf(9)).arg(madeOf(10)).arg(stocktakes)));
        // Repair orders and settlements are kind-4 documents; a reverse settlement archives one and
        // leaves a reverse-settled record until it is settled again.
        const int repairs = count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=4"));
        const QRegularExpressionMatch w = QRegularExpression(QStringLiteral(
            "repair order (\\d+), settlement (\\d+), reverse settlement (\\d+), re-settlement (\\d+)")).match(r.err);
        QVERIFY(w.hasMatch());
        const int reverseSettled = w.captured(3).toInt();
        QVERIFY(w.captured(1).toInt() > 0 && w.captured(2).toInt() > 0 && reverseSettled > 0);
        QCOMPARE(w.captured(1).toInt() + w.captured(2).toInt() + w.captured(4).toInt(), repairs + archivedOf(QStringLiteral("Zt=6")));
        QCOMPARE(count(db, QStringLiteral("select count(*) from wx_fjz")), reverseSettled - w.captured(4).toInt());
        // Every archived document was reversed by a reversal or a reverse settlement.
        QCOMPARE(archivedOf(QStringLiteral("1=1")), reversals + reverseSettled);
        // Repair sheets: estimates, and dispatch and issue sheets left open by plate (until a
        // workshop settlement of the plate closes them).
        const int estimates = count(db, QStringLiteral("select count(distinct id) from Quotations"));
        const QRegularExpressionMatch sheets =
            QRegularExpression(QStringLiteral("estimate (\\d+), dispatch (\\d+), parts issue (\\d+)")).match(r.err);
        QVERIFY(sheets.hasMatch());
        const int dispatches = sheets.captured(2).toInt();
        const int issues = sheets.captured(3).toInt();
        QCOMPARE(sheets.captured(1).toInt(), estimates);
        QVERIFY(estimates > 0 && issues > 0 && dispatches > 0);
        QVERIFY(count(db, QStringLiteral("select count(*) from Pgd where WX_ZT=0")) > 0);
        QCOMPARE(credits + debits + topUps + uses + receipts + returns + payments + customerReceipts + sales + salesReturns
                     + reversals + expenses + incomes + deposits + withdrawals + transfers + stockTransfers + stockDocs(9)
                     + stockDocs(10) + stocktakes + repairs + reverseSettled + estimates + dispatches + issues
                     + archivedOf(QStringLiteral("1=1")) - reversedStocktakes,
                 400);
        QVERIFY(r.err.contains(QStringLiteral("customer receipt %1").arg(customerReceipts)));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("counter sale (\\d+), credit sale (\\d+), sales return (\\d+)")).match(r.err);
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1).toInt() + m.captured(2).toInt(), sales + reversedSales);
        QCOMPARE(m.captured(3).toInt(), salesReturns + archivedOf(QStringLiteral("Zt=5")));
        // Sales come at the counter paid in full and on account unpaid or paid in part.
        QVERIFY(count(db, QStringLiteral("select count(*) from PJ_CK where Dj_zt=1 and sm like '销售:%' and SS_je<YS_je-YH_je")) > 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from jfjl")), jfjl + credits + debits);
        QVERIFY(r.err.contains(QStringLiteral("points credit %1, points debit %2, count-card top-up %3, count-card use %4, "
                                              "purchase receipt %5, purchase return %6, supplier payment %7")
                                   .arg(credits).arg(debits).arg(topUps).arg(uses).arg(receipts + reversedReceipts)
                                   .arg(returns + archivedOf(QStringLiteral("Zt=3"))).arg(payments)));
        // Receipts come with several lines, some on credit, some paid in part.
        QVERIFY(count(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=1 and SF_je=0")) > 0);
        QVERIFY(count(db, QStringLiteral("select count(*) from PJ_RK where dj_zt=1 and SF_je>0 and SF_je<YF_je-YH_je")) > 0);
        QVERIFY(count(db, QStringLiteral("select count(*) from (select id from StockChange where Zt=2 group by id having count(*)>1)")) > 0);
        // Documents come after the set was made.
        QVERIFY(db::scalar(db, QStringLiteral("select min(rq) from jcxf")).toString()
                > db::scalar(db, QStringLiteral("select max(rq) from jcxm where id<=:v0"), {jcxm}).toString());
        QCOMPARE(testing::checkInvariants(db), QStringList());
        QCOMPARE(testing::accountWindowBreaches(db), QStringList());
        QCOMPARE(loyaltyBreaches(db), QStringList());

        // The same seed on the same set posts the same documents.
        const QSqlDatabase other = db::openSqlite(QStringLiteral("post-b"), b);
        QCOMPARE(testing::dumpTables(db), testing::dumpTables(other));
    }
    db::closeConnection(QStringLiteral("post"));
    db::closeConnection(QStringLiteral("post-b"));

    // A second run goes on after the first: the books still hold. One that syncs every commit
    // posts the same documents.
    const QStringList more{QStringLiteral("--documents"), QStringLiteral("50")};
    r = runSample(QStringList{QStringLiteral("post"), a} + more);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(allBreaches(a), QStringList());
    r = runSample(QStringList{QStringLiteral("post"), b} + more + QStringList{QStringLiteral("--durable")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    {
        const QSqlDatabase da = db::openSqlite(QStringLiteral("post"), a);
        const QSqlDatabase db2 = db::openSqlite(QStringLiteral("post-b"), b);
        QCOMPARE(testing::dumpTables(da), testing::dumpTables(db2));
    }
    db::closeConnection(QStringLiteral("post"));
    db::closeConnection(QStringLiteral("post-b"));
}

// The moments the documents of a set carry, one row each: day and time of day.
const char* const kMoments =
    "select substr(t,1,10) d, substr(t,12) h from (select Date_Time t from PJ_CK union all select Date_Time from PJ_RK"
    " union all select Date_Time from StockChange union all select rq from jfjl union all select rq from jcxm"
    " union all select rq from jcxf union all select rq from Fy_Sr_jl union all select rq from Xj_Yh_jl)";

// A run's documents end on its last day at the latest, about a hundred a day in shop hours; a
// second run goes on after the first, and once the days run out puts more on a day.
void TestSample::dates()
{
    const QString path = copyOfBase(QStringLiteral("dates.db"));
    const auto closeSet = qScopeGuard([] { db::closeConnection(QStringLiteral("dates")); });
    const QSqlDatabase db = db::openSqlite(QStringLiteral("dates"), path);
    const QString moments = QString::fromUtf8(kMoments);
    const auto latest = [&] { return db::scalar(db, QStringLiteral("select max(d||' '||h) from (%1)").arg(moments)).toString(); };
    const QString made = latest();
    const QDate today = QDate::fromString(made.left(10), Qt::ISODate).addDays(30);
    QVERIFY(today.isValid());
    const QString byDay = QStringLiteral("select d, count(distinct h), min(h), max(h) from (%1) where d||' '||h>:v0 group by d order by d")
                              .arg(moments);

    sample::postDocuments(db, {.documents = 300, .seed = 4, .today = today});
    QStringList days;
    QSqlQuery q = db::exec(db, byDay, {made});
    while (q.next()) {
        days << q.value(0).toString();
        // Repair sheets and reverse settlements leave no row here, and a reversal moves its
        // document out of these tables: fewer than a hundred.
        QVERIFY2(q.value(1).toInt() > 70 && q.value(1).toInt() <= 100, qPrintable(q.value(0).toString()));
        // Points rows keep the minute alone ("08:00"), which sorts before "08:00:00".
        QVERIFY2(q.value(2).toString() >= QStringLiteral("08:00") && q.value(3).toString() < QStringLiteral("19:00:00"),
                 qPrintable(q.value(0).toString() + u' ' + q.value(2).toString() + u' ' + q.value(3).toString()));
    }
    q.finish();
    QCOMPARE(days, (QStringList{today.addDays(-2).toString(Qt::ISODate), today.addDays(-1).toString(Qt::ISODate),
                                today.toString(Qt::ISODate)}));

    // Posted to again on the same last day: after the first run, still on that day.
    const QString first = latest();
    sample::postDocuments(db, {.documents = 150, .seed = 5, .today = today});
    q = db::exec(db, byDay, {first});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), today.toString(Qt::ISODate));
    QVERIFY(q.value(2).toString() > first.mid(11) && q.value(3).toString() < QStringLiteral("19:00:00"));
    QVERIFY(!q.next());
    q.finish();
    QCOMPARE(testing::checkInvariants(db), QStringList());
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
}

// A set as "new" makes it, with 6,000 documents posted: the archive holds documents of every kind
// the business history reverses, stocktake results among them, and one that a later payment or
// receipt had paid in part; the books hold, and the accounts windows show the balances.
void TestSample::everyKindReversed()
{
    const QString path = m_dir.filePath(QStringLiteral("reversed.db"));
    sample::createSampleSet(path, {});
    const auto closeSet = qScopeGuard([] { db::closeConnection(QStringLiteral("reversed")); });
    const QSqlDatabase db = db::openSqlite(QStringLiteral("reversed"), path);
    sample::postDocuments(db, {.documents = 6000, .seed = 1});
    const QList<std::pair<const char*, const char*>> kinds{
        {"purchase receipt", "Zt=2"}, {"purchase return", "Zt=3"}, {"sale", "Zt=4"},
        {"sales return", "Zt=5"},     {"repair order", "Zt=6"},    {"transfer", "Zt=7"},
        {"loss", "Zt=9 and Ztsm='配件报损'"},   {"overflow", "Zt=10 and Ztsm='配件报溢'"},
        {"stocktake result", "Zt in (9,10) and Ztsm in ('盘点报损','盘点报溢')"}};
    for (const auto& [kind, lines] : kinds)
        QVERIFY2(count(db, QStringLiteral("select count(distinct id) from Del_StockChange where %1").arg(QString::fromUtf8(lines))) > 0,
                 kind);
    // A transfer goes with both halves; a document with a header takes it along.
    QCOMPARE(count(db, QStringLiteral("select count(distinct id) from Del_StockChange where Zt=8")),
             count(db, QStringLiteral("select count(distinct id) from Del_StockChange where Zt=7")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from Del_pj")),
             count(db, QStringLiteral("select count(distinct id) from Del_StockChange where Zt between 2 and 6")));
    QVERIFY(count(db, QStringLiteral("select count(*) from Del_pj d where exists(select 1 from KhFk k where k.FkTo_ID=d.id and "
                                     "k.Fk_ID<>d.id) or exists(select 1 from GhsFk g where g.FkTo_ID=d.id and g.Fk_ID<>d.id)")) > 0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
    // Each supplier's and customer's balance as the accounts windows and the payment and receipt
    // dialogs show it, money paid on documents since reversed included.
    QCOMPARE(testing::accountWindowBreaches(db), QStringList());
    QCOMPARE(loyaltyBreaches(db), QStringList());
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
}

void TestSample::killedPost_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<QString>("ledger"); // one row of it per document of the kind killed
    QTest::newRow("points, first write") << "CustomerBasic" << "UPDATE" << 1 << "jfjl";
    QTest::newRow("points, ledger row") << "jfjl" << "INSERT" << 9 << "jfjl";
    QTest::newRow("card use, count") << "jcxm" << "UPDATE" << 4 << "jcxf";
    QTest::newRow("card use, use row") << "jcxf" << "INSERT" << 5 << "jcxf";
    QTest::newRow("top-up, card") << "jcxm" << "INSERT" << 2 << "jcxm";
    // Top-ups, customer receipts, sales, sales returns and repair orders each write one header; one
    // reversed meanwhile has moved its header to the archive.
    QTest::newRow("top-up, receipt or sale, header")
        << "PJ_CK" << "INSERT" << 3
        << "(select id from PJ_CK union all select id from Del_pj d where exists(select 1 from Del_StockChange s where s.id=d.id "
           "and s.Zt in (4,5,6)))";
    // A receipt or purchase return reversed meanwhile has moved its header to the archive.
    QTest::newRow("purchase, header") << "PJ_RK" << "INSERT" << 3
                                      << "(select id from PJ_RK union all select id from Del_pj d where exists(select 1 from Del_StockChange s "
                                         "where s.id=d.id and s.Zt in (2,3)))";
}

// Killed at a write inside the n-th document of a kind: the n−1 before it stay posted, the n-th
// leaves nothing, and the books hold.
void TestSample::killedPost()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    QFETCH(int, occurrence);
    QFETCH(QString, ledger);
    const QString path = copyOfBase(QStringLiteral("killed.db"));
    const QString rows = QStringLiteral("select count(*) from %1").arg(ledger);
    const int before = countIn(path, rows);
    const testing::ChildEnd end = testing::postInChild(
        path, {table, event, occurrence}, [](const QSqlDatabase& db) { sample::postDocuments(db, {.documents = 500, .seed = 7}); },
        true);
    QCOMPARE(end, testing::ChildEnd::Killed);
    QCOMPARE(countIn(path, rows), before + occurrence - 1);
    QCOMPARE(allBreaches(path), QStringList());
}

// The command itself, killed while it posts with its relaxed sync.
void TestSample::killedProcess()
{
    const QString path = copyOfBase(QStringLiteral("killed-process.db"));
    QProcess p;
    p.setReadChannel(QProcess::StandardError);
    p.start(qEnvironmentVariable("DREVOLA_SAMPLE"), {QStringLiteral("post"), path, QStringLiteral("--documents"), QStringLiteral("10000000")});
    QString err;
    while (!err.contains(QStringLiteral("documents 2000/")) && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        err += QString::fromLocal8Bit(p.readAllStandardError());
    }
    QVERIFY2(p.state() == QProcess::Running, qPrintable(err));
    ::kill(pid_t(p.processId()), SIGKILL);
    p.waitForFinished();
    QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    QVERIFY(countIn(path, QStringLiteral("select count(*) from jfjl")) + countIn(path, QStringLiteral("select count(*) from jcxf"))
                + countIn(path, QStringLiteral("select count(*) from PJ_RK where dj_zt in (1,2)"))
                + countIn(path, QStringLiteral("select count(*) from Fy_Sr_jl"))
                + countIn(path, QStringLiteral("select count(distinct T_ID) from Xj_Yh_jl"))
                + countIn(path, QStringLiteral("select count(distinct id) from StockChange where Zt in (7,9,10)"))
                + countIn(path, QStringLiteral("select count(*) from PJ_CK where Dj_zt in (1,2,4)"))
            > 1000);
    QCOMPARE(allBreaches(path), QStringList());
}

QTEST_MAIN(TestSample)
#include "tst_sample.moc"
