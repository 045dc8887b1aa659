// Factory repair records on a set made from the real template: registration and its refusals,
// editing and completion (the appended line, twice, and back to "正在维修"), remarks kept as
// stored and shown normalised, the list's filters and joins, the part chooser's pages, and a
// failed write that leaves every table as it was.
#include "platform/Db.h"
#include "sales/factory/FactoryRepairs.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace factory;

namespace {

// Parts P1 刹车片 (short SCP), P2 机油, P3 雨刮 stopped; a sale of P1 and P2 to 张三, of P3 to 李四,
// and a purchase of P2 from 张三 that is no sale.
void fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Brand,P_Address,P_StopUse) values"
                 "('P1','刹车片','SCP','套','T1','B1','上海',0),('P2','机油','JY','桶','T2','B2','广州',0),"
                 "('P3','雨刮','YG','个','T3','B3','北京',1)");
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,Date_Time,DW_Name) values"
                 "('XS1',4,'P1',-1,'2026-03-01 10:00:00','张三'),('XS2',4,'P2',-2,'2026-03-02 10:00:00','张三'),"
                 "('XS3',4,'P3',-1,'2026-03-03 10:00:00','李四'),('RK1',2,'P2',5,'2026-03-04 10:00:00','张三')");
}

Registration reg(const QString& customer, const QString& part, const QDate& date, const QString& remark = {})
{
    Registration r;
    r.customer = customer;
    r.linkman = QStringLiteral("王五");
    r.tel = QStringLiteral("123");
    r.partId = part;
    r.partName = part.isEmpty() ? QString() : QStringLiteral("名称");
    r.date = date;
    r.remark = remark;
    return r;
}

QVariantMap row(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q = db::exec(db, "select * from FcWx where id=:v0", {id});
    QVariantMap m;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            m[q.record().fieldName(i)] = q.value(i);
    return m;
}

QStringList column(const QSqlDatabase& db, const SearchQuery& sq, const QString& field)
{
    QSqlQuery q = db::exec(db, sq.sql, sq.args);
    QStringList out;
    while (q.next())
        out << q.value(field).toString();
    return out;
}

} // namespace

class TestFactoryRepairs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registersAndRefuses();
    void editAndComplete();
    void remarksKeepStoredBreaks();
    void shownRemarkTable_data();
    void shownRemarkTable();
    void listFilters();
    void chooserPages();
    void failedWritesChangeNothing();
};

void TestFactoryRepairs::registersAndRefuses()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const QStringList before = testing::dumpTables(db);
    // Refusals, in the window's order; nothing is written.
    for (const auto& [r, text] : QList<std::pair<Registration, QString>>{
             {reg(QStringLiteral("   "), QStringLiteral("P1"), QDate(2026, 3, 5)), QStringLiteral("客户名称不能为空！")},
             {reg(QString(), QString(), QDate(2026, 3, 5)), QStringLiteral("客户名称不能为空！")},
             {reg(QStringLiteral("张三"), QString(), QDate(2026, 3, 5)), QStringLiteral("配件不能为空！")}}) {
        QCOMPARE(refusalText(check(r)), text);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, registerRepair(db, r, QStringLiteral("admin")));
    }
    QCOMPARE(testing::dumpTables(db), before);

    // A customer not in the customer list registers as typed.
    Registration r = reg(QStringLiteral("路人甲"), QStringLiteral("P1"), QDate(2026, 3, 5), QStringLiteral("异响"));
    r.days = 45;
    const qint64 id = registerRepair(db, r, QStringLiteral("operator1"));
    const QVariantMap m = row(db, id);
    QCOMPARE(m.value("DW_Name").toString(), QStringLiteral("路人甲"));
    QCOMPARE(m.value("Linkman").toString(), QStringLiteral("王五"));
    QCOMPARE(m.value("Tel").toString(), QStringLiteral("123"));
    QCOMPARE(m.value("P_ID").toString(), QStringLiteral("P1"));
    QCOMPARE(m.value("Date_Time").toString(), QStringLiteral("2026-03-05"));
    QCOMPARE(m.value("WX_Date").toInt(), 45);
    QCOMPARE(m.value("WX_BZ").toString(), QStringLiteral("异响"));
    QCOMPARE(m.value("WX_ZT").toString(), kRepairing);
    QCOMPARE(m.value("U_Name").toString(), QStringLiteral("operator1"));
    // Values with quotes and wildcards are stored as typed.
    const qint64 id2 = registerRepair(db, reg(QStringLiteral("O'Neil %_"), QStringLiteral("P2"), QDate(2026, 3, 5)),
                                      QStringLiteral("admin"));
    QCOMPARE(row(db, id2).value("DW_Name").toString(), QStringLiteral("O'Neil %_"));
    QVERIFY(id2 > id);
    // Nothing but FcWx changed.
    QCOMPARE(db::scalar(db, "select count(*) from StockChange").toInt(), 4);
}

void TestFactoryRepairs::editAndComplete()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const qint64 id = registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P1"), QDate(2026, 3, 5),
                                             QStringLiteral("异响")), QStringLiteral("admin"));
    // Still at the factory: date, days and remark change, nothing appended.
    editRepair(db, {id, QDate(2026, 3, 6), 20, QStringLiteral("异响，已寄出"), false}, QDate(2026, 3, 7));
    QVariantMap m = row(db, id);
    QCOMPARE(m.value("Date_Time").toString(), QStringLiteral("2026-03-06"));
    QCOMPARE(m.value("WX_Date").toInt(), 20);
    QCOMPARE(m.value("WX_BZ").toString(), QStringLiteral("异响，已寄出"));
    QCOMPARE(m.value("WX_ZT").toString(), kRepairing);

    // Repaired: LF, CR, today and "; 维修完成".
    const QString once = QStringLiteral("异响，已寄出\n\r2026-04-01; 维修完成");
    editRepair(db, {id, QDate(2026, 3, 6), 20, QStringLiteral("异响，已寄出"), true}, QDate(2026, 4, 1));
    m = row(db, id);
    QCOMPARE(m.value("WX_BZ").toString(), once);
    QCOMPARE(m.value("WX_ZT").toString(), kRepaired);

    // Saved repaired again from what the dialog shows: the line is appended a second time, the
    // first one kept as stored.
    editRepair(db, {id, QDate(2026, 3, 6), 20, shownRemark(once), true}, QDate(2026, 4, 2));
    const QString twice = once + QStringLiteral("\n\r2026-04-02; 维修完成");
    QCOMPARE(row(db, id).value("WX_BZ").toString(), twice);

    // Back to "正在维修": the remark stays as edited, completion lines included.
    editRepair(db, {id, QDate(2026, 3, 6), 20, shownRemark(twice), false}, QDate(2026, 4, 3));
    m = row(db, id);
    QCOMPARE(m.value("WX_BZ").toString(), twice);
    QCOMPARE(m.value("WX_ZT").toString(), kRepairing);

    // A record that is gone is an error, not a silent success.
    const QStringList before = testing::dumpTables(db);
    QVERIFY_THROWS_EXCEPTION(db::DbError, editRepair(db, {id + 100, QDate(2026, 3, 6), 1, QString(), true}, QDate()));
    QCOMPARE(testing::dumpTables(db), before);
}

void TestFactoryRepairs::remarksKeepStoredBreaks()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const QString stored = QStringLiteral("第一行\r\n第二行\n\r第三行\r第四行");
    const qint64 id = registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P1"), QDate(2026, 3, 5), stored),
                                     QStringLiteral("admin"));
    const QString shown = QStringLiteral("第一行\n第二行\n第三行\n第四行");
    // The list shows it normalised.
    const QList<QVariantList> rows = recordRows(db, {QDate(2026, 3, 1), QDate(2026, 3, 31), {}, {}});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].last().toString(), shown);
    // Left as shown: the stored breaks stay.
    editRepair(db, {id, QDate(2026, 3, 5), 30, shown, false}, QDate(2026, 3, 9));
    QCOMPARE(row(db, id).value("WX_BZ").toString(), stored);
    editRepair(db, {id, QDate(2026, 3, 5), 30, shown, true}, QDate(2026, 3, 9));
    QCOMPARE(row(db, id).value("WX_BZ").toString(), stored + QStringLiteral("\n\r2026-03-09; 维修完成"));
    // Changed by the operator: the text as edited.
    editRepair(db, {id, QDate(2026, 3, 5), 30, QStringLiteral("新的\n说明"), false}, QDate(2026, 3, 9));
    QCOMPARE(row(db, id).value("WX_BZ").toString(), QStringLiteral("新的\n说明"));
}

void TestFactoryRepairs::shownRemarkTable_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << "abc" << "abc";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("LF") << "a\nb" << "a\nb";
    QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
    QTest::newRow("LF CR") << "a\n\rb" << "a\nb";
    QTest::newRow("CR") << "a\rb" << "a\nb";
    QTest::newRow("two LF CR") << "a\n\r\n\rb" << "a\n\nb";
    QTest::newRow("CR LF CR") << "a\r\n\rb" << "a\n\nb";
    QTest::newRow("blank line") << "a\n\nb" << "a\n\nb";
    QTest::newRow("trailing") << "a\n\r" << "a\n";
}

void TestFactoryRepairs::shownRemarkTable()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(shownRemark(stored), shown);
}

void TestFactoryRepairs::listFilters()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const QString op = QStringLiteral("admin");
    const qint64 a = registerRepair(db, reg(QStringLiteral("张三修理厂"), QStringLiteral("P1"), QDate(2026, 3, 1)), op);
    const qint64 b = registerRepair(db, reg(QStringLiteral("李四"), QStringLiteral("P2"), QDate(2026, 3, 31)), op);
    const qint64 c = registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P3"), QDate(2026, 3, 15)), op);
    registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P1"), QDate(2026, 2, 28)), op);
    registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P2"), QDate(2026, 4, 1)), op);
    // A part no longer in PartBasic drops out of the list.
    registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("GONE"), QDate(2026, 3, 10)), op);

    auto ids = [&](const RecordFilter& f) {
        QList<qint64> out;
        for (const QVariantList& r : recordRows(db, f))
            out << r[0].toLongLong();
        return out;
    };
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    // Both days included, newest id first; a stopped part still shows.
    QCOMPARE(ids({from, to, {}, {}}), (QList<qint64>{c, b, a}));
    QCOMPARE(ids({from, to, QStringLiteral("张三"), {}}), (QList<qint64>{c, a}));
    QCOMPARE(ids({from, to, QStringLiteral("  "), {}}), (QList<qint64>{c, b, a}));
    QCOMPARE(ids({from, to, {}, QStringLiteral("机油")}), (QList<qint64>{b}));
    QCOMPARE(ids({from, to, {}, QStringLiteral("scp")}), (QList<qint64>{a}));
    QCOMPARE(ids({from, to, {}, QStringLiteral("P")}), (QList<qint64>{c, b, a}));
    QCOMPARE(ids({from, to, QStringLiteral("%"), {}}), QList<qint64>{});
    QCOMPARE(ids({QDate(2026, 3, 15), QDate(2026, 3, 15), {}, {}}), (QList<qint64>{c}));
    // The part's fields come from PartBasic.
    const QList<QVariantList> rows = recordRows(db, {from, from, {}, {}});
    QCOMPARE(rows.size(), 1);
    const QStringList fields = recordFields();
    QCOMPARE(rows[0][fields.indexOf("P_Name")].toString(), QStringLiteral("刹车片"));
    QCOMPARE(rows[0][fields.indexOf("P_Address")].toString(), QStringLiteral("上海"));
    QCOMPARE(rows[0][fields.indexOf("WX_ZT")].toString(), kRepairing);
}

void TestFactoryRepairs::chooserPages()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // The customer's sale lines only (no purchase), newest first; the name is trimmed.
    QCOMPARE(column(db, boughtParts(QStringLiteral(" 张三 "), {}), "P_ID"), (QStringList{"P2", "P1"}));
    QCOMPARE(column(db, boughtParts(QStringLiteral("张三"), {}), "Date_Time"),
             (QStringList{"2026-03-02 10:00:00", "2026-03-01 10:00:00"}));
    QCOMPARE(column(db, boughtParts(QStringLiteral("张三"), QStringLiteral("刹车")), "P_ID"), QStringList{"P1"});
    // Customers not in the list, and a blank name, have no bought parts.
    QCOMPARE(column(db, boughtParts(QStringLiteral("路人甲"), {}), "P_ID"), QStringList{});
    QCOMPARE(column(db, boughtParts(QStringLiteral("  "), {}), "P_ID"), QStringList{});
    // All parts not stopped; the text matches code, name or short name.
    QCOMPARE(column(db, allParts({}), "P_ID"), (QStringList{"P1", "P2"}));
    QCOMPARE(column(db, allParts(QStringLiteral("jy")), "P_ID"), QStringList{"P2"});
    QCOMPARE(column(db, allParts(QStringLiteral("雨刮")), "P_ID"), QStringList{});
    QCOMPARE(column(db, allParts(QStringLiteral("'")), "P_ID"), QStringList{});

    db::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Stop) values('K1','张三',0),('K2','停用客户',1)");
    const QStringList names = customerNames(db);
    QVERIFY(names.contains(QStringLiteral("张三")));
    QVERIFY(!names.contains(QStringLiteral("停用客户")));
}

void TestFactoryRepairs::failedWritesChangeNothing()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    const qint64 id = registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P1"), QDate(2026, 3, 5),
                                             QStringLiteral("异响")), QStringLiteral("admin"));
    for (const char* event : {"insert", "update"}) {
        db::exec(db, QStringLiteral("create temp trigger fail_fcwx before %1 on FcWx begin select raise(abort, 'injected'); end")
                         .arg(QLatin1String(event)));
        const QStringList before = testing::dumpTables(db);
        if (QLatin1String(event) == QLatin1String("insert"))
            QVERIFY_THROWS_EXCEPTION(db::DbError, registerRepair(db, reg(QStringLiteral("张三"), QStringLiteral("P2"),
                                                                         QDate(2026, 3, 6)), QStringLiteral("admin")));
        else
            QVERIFY_THROWS_EXCEPTION(db::DbError, editRepair(db, {id, QDate(2026, 3, 7), 5, QStringLiteral("x"), true},
                                                             QDate(2026, 3, 8)));
        QCOMPARE(testing::dumpTables(db), before);
        QVERIFY(!db::inTransaction(db));
        db::exec(db, "drop trigger fail_fcwx");
    }
    // A killed process mid-write leaves the record as it was.
    const QStringList before = testing::dumpTables(db);
    const QString path = db.databaseName();
    QCOMPARE(testing::postInChild(path, {QStringLiteral("FcWx"), QStringLiteral("UPDATE")},
                                  [&](const QSqlDatabase& child) {
                                      editRepair(child, {id, QDate(2026, 3, 7), 5, QStringLiteral("x"), true},
                                                 QDate(2026, 3, 8));
                                  }),
             testing::ChildEnd::Killed);
    QCOMPARE(testing::dumpTables(db), before);
}

QTEST_MAIN(TestFactoryRepairs)
#include "tst_factory_repairs.moc"
