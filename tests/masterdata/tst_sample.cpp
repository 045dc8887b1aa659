// drevola-sample new: a small set is complete, consistent, and the same for the same seed.
#include "platform/Db.h"
#include "support/Books.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString err;
};

// A crash gives -1, so it can't pass for one of the codes 0, 1 and 2 expected below. The wait
// lasts two minutes at most.
Run runSample(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("DREVOLA_SAMPLE"), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

} // namespace

class TestSample : public QObject {
    Q_OBJECT
private slots:
    void smallSet();
};

void TestSample::smallSet()
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.db"));
    const QString b = dir.filePath(QStringLiteral("b.db"));
    const QString c = dir.filePath(QStringLiteral("c.db"));
    const QStringList size{QStringLiteral("--parts"), QStringLiteral("2500"), QStringLiteral("--suppliers"), QStringLiteral("7")};
    Run r = runSample(QStringList{QStringLiteral("new"), a} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("5")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.err.contains(QStringLiteral("parts 2500/2500")));
    QCOMPARE(runSample(QStringList{QStringLiteral("new"), b} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("5")}).code, 0);
    QCOMPARE(runSample(QStringList{QStringLiteral("new"), c} + size + QStringList{QStringLiteral("--seed"), QStringLiteral("6")}).code, 0);

    // An existing file is refused and left alone.
    const QByteArray before = [&] { QFile f(a); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // A path alone is a valid request, so only the existing file can stop it, with code 1. Leaving
    // out the path is a different refusal, code 2.
    r = runSample({QStringLiteral("new"), a});
    QCOMPARE(r.code, 1);
    QVERIFY(r.err.contains(QStringLiteral("already exists")));
    QCOMPARE([&] { QFile f(a); f.open(QIODevice::ReadOnly); return f.readAll(); }(), before);
    QCOMPARE(runSample({QStringLiteral("new")}).code, 2);

    {
        // The handles get a block of their own because Qt wants no QSqlDatabase copy alive when
        // its connection is removed; the loop after the block closes the same three names.
        const QSqlDatabase da = db::openSqlite(QStringLiteral("a"), a);
        const QSqlDatabase db2 = db::openSqlite(QStringLiteral("b"), b);
        const QSqlDatabase dc = db::openSqlite(QStringLiteral("c"), c);
        QCOMPARE(count(da, QStringLiteral("select count(*) from PartBasic")), 2500);
        QCOMPARE(count(da, QStringLiteral("select count(*) from WareBasic")), 6);
        QCOMPARE(count(da, QStringLiteral("select count(*) from ProvideBasic")), 7);
        QVERIFY(count(da, QStringLiteral("select count(*) from PersonnelBasic")) > 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Settlement")) > 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Part_Class")) > 50);
        // Every part sits on a model below the root, with a short name; stock is opening stock.
        QCOMPARE(count(da, QStringLiteral("select count(*) from PartBasic p left join Part_Class c on c.Child_Num=p.P_Specifications "
                                          "where c.ID is null or p.P_NameShort='' or c.Child_Num='00000001'")), 0);
        QVERIFY(count(da, QStringLiteral("select count(*) from Stock")) > 1000);
        QCOMPARE(count(da, QStringLiteral("select count(*) from StockChange where Zt<>1")), 0);
        QCOMPARE(testing::checkInvariants(da), QStringList());
        QCOMPARE(testing::dumpTables(da), testing::dumpTables(db2));
        QVERIFY(testing::dumpTables(da) != testing::dumpTables(dc));
    }
    for (const char* n : {"a", "b", "c"})
        db::closeConnection(QString::fromLatin1(n));
}

QTEST_MAIN(TestSample)
#include "tst_sample.moc"
