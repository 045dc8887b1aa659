// The reminders on a real account set over seeded dates around 29 February 2024: each tab's date
// choices (empty dates overdue, "近 0 天" empty, the leap day inside "近 1 天"), the sales
// conditions, two vehicle dates on one day, and the window's tabs, day box and setting.
#include "core/Functions.h"
#include "customers/CustomerRegistration.h"
#include "customers/RemindForms.h"
#include "customers/RemindService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace customers;

using testing::gridColumn;

namespace {

// Handed to each query builder and window as their today, so results don't move with the machine's
// clock. In the leap year 2024 one day on is 29 February and two days on is 1 March.
const QDate kToday(2024, 2, 28);

// One row of PJ_CK. The fields stand in the order of the placeholders :v0 to :v10 in seed(), so a
// new field needs its place in the struct, the insert and the bound list alike.
struct Doc {
    const char* id;
    int kind;
    // A customer code. The name is looked up from it during the insert, so CustomerBasic has to be
    // filled first.
    const char* customer;
    const char* date;
    // Amount, paid and discount. The debt is ys - ss - yh: S3 gives 30 - 30 - 0 = 0 and so is no
    // debt.
    double ys, ss, yh;
    QVariant hk, jc, nextBy; // QVariant() is NULL
    const char* tel;
};

// Binds UTF-8 text as a string. t("") is an empty string, a different case from a NULL, and the
// queries have to cope with both.
QVariant t(const char* s) { return QString::fromUtf8(s); }

// Customers 0001 (phone), 0002 (no phone), 0003 (no documents), 0004 (stopped); documents
// S1-S7 of 0001 and S3 of 0002; vehicles of 0001 and 0003.
void seed(const QSqlDatabase& db)
{
    // The codes are fixed here because the documents and vehicles below refer to them.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Linkman,C_Stop) values"
                                "('0001','张三','13900000001','张',0),('0002','李四','','李',0),"
                                "('0003','王五','13900000003','王',0),('0004','赵六','13900000004','赵',1)"));
    // Each row carries a case of its own: S2 an empty repayment date and S7 a NULL one, S4 the
    // leap day and a phone with blanks around it, S5 a date with a time, S6 a negative amount.
    const Doc docs[] = {
        {"S1", 1, "0001", "2024-02-28 10:00:00", 100, 40, 10, t("2024-02-28"), t("2024-02-28"), t(""), "13800000001"},
        {"S2", 4, "0001", "2024-02-10 09:00:00", 200, 0, 0, t(""), t("2024-02-28 09:00:00"), t("2024-03-30"), "13800000002"},
        {"S3", 1, "0002", "2024-01-01 08:00:00", 30, 30, 0, t("2024-02-27"), t(""), t(""), "13800000003"},
        {"S4", 4, "0001", "2024-02-25 11:00:00", 30, 0, 0, t("2024-02-29"), t(""), t("2024-02-29"), " 13800000004 "},
        {"S5", 1, "0001", "2024-02-26 12:00:00", 20, 0, 0, t("2024-03-01 10:00:00"), QVariant(), QVariant(), ""},
        {"S6", 2, "0001", "2024-02-27 13:00:00", -15, 0, 0, t("2024-02-28"), t(""), t(""), "13800000006"},
        {"S7", 4, "0001", "2024-02-27 14:00:00", 5, 0, 0, QVariant(), t("2024-02-27"), t(""), "13800000007"},
    };
    // :v2 appears twice in the statement, once as the stored code and once to look up the name,
    // but is bound once. The fixed 1000 in lcs is read back by debtColumnAndFields().
    for (const Doc& d : docs)
        db::exec(db,
                 QStringLiteral("insert into PJ_CK(id,Dj_zt,C_id,C_Name,Date_Time,YS_je,SS_je,YH_je,HK_Date_Time,JC_Date_Time,"
                                "Next_by,Tel,lcs) values(:v0,:v1,:v2,(select C_Name from CustomerBasic where C_ID=:v2),:v3,:v4,"
                                ":v5,:v6,:v7,:v8,:v9,:v10,1000)"),
                 {t(d.id), d.kind, t(d.customer), t(d.date), d.ys, d.ss, d.yh, d.hk, d.jc, d.nextBy, t(d.tel)});
    // Four dates are filled in: two for 浙A1 on the same day, one each for 浙A2 and 浙A3. The empty
    // and the NULL date must not give a row.
    db::exec(db, QStringLiteral("insert into C_CarBasic(C_ID,C_CarNO,CarType,InsuranceDate,CensorDate) values"
                                "('0001','浙A1','轿车','2024-02-28','2024-02-28'),"
                                "('0001','浙A2','客车','2024-02-29',''),"
                                "('0003','浙A3','货车',NULL,'2023-12-01')"));
}

// Sorts the values as text, so expected lists don't depend on the order the query returns.
// Duplicates stay in, so a row delivered twice fails the comparison.
QStringList column(const QSqlDatabase& db, const RemindQuery& q, const QString& field)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value(field).toString();
    out.sort();
    return out;
}

QStringList ids(const QSqlDatabase& db, const RemindQuery& q) { return column(db, q, QStringLiteral("id")); }

} // namespace

// Tests that read seeded rows open and seed their own account set, so none relies on what another
// left behind. Qt Test pairs each _data slot with the slot of the same name.
class TstReminders : public QObject {
    Q_OBJECT
private slots:
    void dueChoicesOfTheDocumentTabs_data();
    void dueChoicesOfTheDocumentTabs();
    void debtColumnAndFields();
    void vehicleDatesGiveOneRowEach();
    void salesConditions_data();
    void salesConditions();
    void windowOpensOnTheDefaultChoices();
    void exportSaysDoneOnce();
    void dayBoxAndSettingOfTheWindow();
    void registeredForTheToolbar();
};

void TstReminders::dueChoicesOfTheDocumentTabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("due");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("expected");
    // The enum travels as an int because the column is declared as int; the test casts it back.
    // Expected ids must be written in sorted order, since ids() sorts.
    const auto add = [](const char* name, int tab, Due due, int days, QStringList expected) {
        QTest::newRow(name) << tab << int(due) << days << expected;
    };
    // Repayments: sales and repair orders with debt; S3 is paid, S6 a return.
    add("repay today", 0, Due::Today, 0, {"S1"});
    // For repayments a document without a date counts as overdue, whether the date is empty (S2)
    // or NULL (S7). S1, due today, does not.
    add("repay overdue: empty and missing dates", 0, Due::Overdue, 0, {"S2", "S7"});
    add("repay all", 0, Due::All, 0, {"S1", "S2", "S4", "S5", "S7"});
    // The range starts the day after today, so S1, due on the 28th, is outside it and 0 days leave
    // nothing.
    add("repay within 0 days", 0, Due::Within, 0, {});
    add("repay within 1 day: the leap day", 0, Due::Within, 1, {"S4"});
    // S5 is due on 2024-03-01 10:00:00, the last day of the range. Compared as plain text it would
    // sort after 2024-03-01 and drop out, so the limit has to take in the whole day.
    add("repay within 2 days: a date with its time", 0, Due::Within, 2, {"S4", "S5"});
    // Deliveries: repair orders with a delivery date.
    add("deliver today", 1, Due::Today, 0, {"S2"});
    // Unlike repayments, an empty delivery date is not overdue: S4 has none and stays out. S7 was
    // due on the 27th.
    add("deliver overdue", 1, Due::Overdue, 0, {"S7"});
    add("deliver all", 1, Due::All, 0, {"S2", "S7"});
    add("deliver within 5", 1, Due::Within, 5, {});
    // Maintenance: repair orders with a next date.
    add("service today", 2, Due::Today, 0, {});
    // S7 has an empty next date and is not listed, for the same reason as with deliveries.
    add("service overdue", 2, Due::Overdue, 0, {});
    add("service all", 2, Due::All, 0, {"S2", "S4"});
    add("service within 1", 2, Due::Within, 1, {"S4"});
    // 28 February plus 31 days is 30 March, the next date of S2. One day less ends on 29 March and
    // leaves S2 out, which the row for 30 days shows.
    add("service within 31: a month on", 2, Due::Within, 31, {"S2", "S4"});
    add("service within 30", 2, Due::Within, 30, {"S4"});
}

void TstReminders::dueChoicesOfTheDocumentTabs()
{
    QFETCH(int, tab);
    QFETCH(int, due);
    QFETCH(int, days);
    QFETCH(QStringList, expected);
    testing::OpenSet s;
    seed(s.db());
    const Due d = Due(due);
    // The three builders take the same arguments, so one table of data drives them all; a tab
    // other than 0 or 1 means maintenance.
    const RemindQuery q = tab == 0 ? repaymentReminders(d, days, kToday)
                          : tab == 1 ? deliveryReminders(d, days, kToday)
                                     : maintenanceReminders(d, days, kToday);
    QCOMPARE(ids(s.db(), q), expected);
    // An index serves each tab: the whole document table is never read.
    QString plan;
    // The plan is asked with the same arguments as the query and for each data row, so every due
    // choice listed above is covered. Column 3 of SQLite's answer is the text of the step.
    QSqlQuery p = db::exec(s.db(), QStringLiteral("explain query plan ") + q.sql, q.args);
    while (p.next())
        plan += p.value(3).toString() + u'\n';
    QVERIFY2(!plan.contains(QStringLiteral("SCAN PJ_CK")), qPrintable(plan));
}

void TstReminders::debtColumnAndFields()
{
    testing::OpenSet s;
    seed(s.db());
    // The builder is called twice with equal arguments, once for the text and once for its values.
    QSqlQuery r = db::exec(s.db(), repaymentReminders(Due::Today, 0, kToday).sql, repaymentReminders(Due::Today, 0, kToday).args);
    QVERIFY(r.next());
    QCOMPARE(r.value(QStringLiteral("qk")).toDouble(), 50.0); // 100 - 40 - 10
    QCOMPARE(r.value(QStringLiteral("HK_Date_Time")).toString(), QStringLiteral("2024-02-28"));
    QCOMPARE(r.value(QStringLiteral("C_Name")).toString(), QStringLiteral("张三"));
    // Ends the open select before the next query runs on the same connection.
    r.finish();
    const RemindQuery m = maintenanceReminders(Due::Within, 1, kToday);
    QSqlQuery mq = db::exec(s.db(), m.sql, m.args);
    QVERIFY(mq.next());
    QCOMPARE(mq.value(QStringLiteral("lcs")).toInt(), 1000);
    // S4 is the one document whose next date falls within a day, so the first row is known without
    // sorting.
    QCOMPARE(mq.value(QStringLiteral("Next_by")).toString(), QStringLiteral("2024-02-29"));
}

void TstReminders::vehicleDatesGiveOneRowEach()
{
    testing::OpenSet s;
    seed(s.db());
    // Joins plate, kind of date and date into one string, so that a row with the right plate but
    // the wrong kind or day is noticed.
    const auto rows = [&](Due due, int days) {
        QStringList out;
        const RemindQuery q = vehicleReminders(due, days, kToday);
        QSqlQuery r = db::exec(s.db(), q.sql, q.args);
        while (r.next())
            out << r.value(QStringLiteral("C_CarNO")).toString() + QLatin1Char(' ') + r.value(QStringLiteral("lx")).toString() + QLatin1Char(' ')
                       + r.value(QStringLiteral("tx")).toString();
        out.sort();
        return out;
    };
    // Both dates of 浙A1 fall on today, and each must come as a row of its own instead of one row
    // per vehicle.
    QCOMPARE(rows(Due::Today, 0), (QStringList{"浙A1 保险到期 2024-02-28", "浙A1 年审到期 2024-02-28"}));
    QString plan;
    const RemindQuery today = vehicleReminders(Due::Today, 0, kToday);
    QSqlQuery p = db::exec(s.db(), QStringLiteral("explain query plan ") + today.sql, today.args);
    while (p.next())
        plan += p.value(3).toString() + u'\n';
    // Both index names have to appear in the one plan, since the query looks up two date columns.
    QVERIFY2(plan.contains(QStringLiteral("ix_C_CarBasic_insurance")) && plan.contains(QStringLiteral("ix_C_CarBasic_censor")),
             qPrintable(plan));
    QCOMPARE(rows(Due::Within, 1), QStringList{"浙A2 保险到期 2024-02-29"});
    // 浙A3 has no insurance date, and that is not reported as overdue; its censor date of 1
    // December is.
    QCOMPARE(rows(Due::Overdue, 0), QStringList{"浙A3 年审到期 2023-12-01"});
    QCOMPARE(rows(Due::All, 0).size(), 4);
}

// The total is passed as text and turned into Money by the test, so a limit such as 330.01 doesn't
// pass through a double.
void TstReminders::salesConditions_data()
{
    QTest::addColumn<bool>("byDays");
    QTest::addColumn<int>("days");
    QTest::addColumn<bool>("byTotal");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QStringList>("expected");
    // 0001 bought last today, 330 in all (a return counts negative); 0002 on 1 January, 30;
    // 0003 never; 0004 is stopped.
    QTest::newRow("no condition") << false << 0 << false << "0" << QStringList{"0001", "0002", "0003"};
    // 30 days before 28 February is 29 January. 0002 last bought before that, and 0003, without
    // any document, counts as idle too.
    QTest::newRow("30 days idle") << true << 30 << false << "0" << QStringList{"0002", "0003"};
    QTest::newRow("0 days idle: not today") << true << 0 << false << "0" << QStringList{"0002", "0003"};
    // 58 days back is exactly 1 January. A purchase on the limit day is not idle long enough, so
    // 0002 drops out; with 57 days the limit is 2 January and it returns.
    QTest::newRow("58 days idle: 1 January is the limit") << true << 58 << false << "0" << QStringList{"0003"};
    QTest::newRow("57 days idle") << true << 57 << false << "0" << QStringList{"0002", "0003"};
    // 0003 has no sum at all and must count as 0, not be lost because it has no documents.
    QTest::newRow("below 100") << false << 0 << true << "100" << QStringList{"0002", "0003"};
    QTest::newRow("below 30: not equal") << false << 0 << true << "30" << QStringList{"0003"};
    // The documents of 0001 add up to 100 + 200 + 30 + 20 - 15 + 5 = 340, less the discount of 10
    // on S1, which gives 330 and lies just under the limit.
    QTest::newRow("below 330.01") << false << 0 << true << "330.01" << QStringList{"0001", "0002", "0003"};
    // The conditions are joined with and: 0002 is idle long enough, but its total of 30 is not
    // below 30.
    QTest::newRow("both") << true << 30 << true << "30" << QStringList{"0003"};
}

void TstReminders::salesConditions()
{
    QFETCH(bool, byDays);
    QFETCH(int, days);
    QFETCH(bool, byTotal);
    QFETCH(QString, total);
    QFETCH(QStringList, expected);
    testing::OpenSet s;
    seed(s.db());
    // The two flags decide whether their values apply. The rows with a flag off still pass a 0,
    // which must then not filter.
    SalesReminder f;
    f.byIdleDays = byDays;
    f.idleDays = days;
    f.byTotal = byTotal;
    f.belowTotal = money::Money::fromString(total);
    QCOMPARE(column(s.db(), salesReminders(f, kToday), QStringLiteral("C_ID")), expected);
}

void TstReminders::windowOpensOnTheDefaultChoices()
{
    testing::OpenSet s;
    seed(s.db());
    TF_Remind w(nullptr, kToday);
    QCOMPARE(w.objectName(), QStringLiteral("F_Remind"));
    QCOMPARE(w.windowTitle(), QStringLiteral("提醒查询"));
    QCOMPARE(w.PageControl1->count(), 5);
    QCOMPARE(w.PageControl1->tabText(3), QStringLiteral("车辆保养提醒"));
    QCOMPARE(w.currentTab(), TF_Remind::Repayment);
    // Tabs 1, 3 and 5 are queried on "当天"; 2 and 4 wait for their query.
    QCOMPARE(gridColumn(w.repayment.grid, QStringLiteral("id")), QStringList{"S1"});
    QCOMPARE(w.repayment.grid->footerText(QStringLiteral("qk")), QStringLiteral("50.00"));
    QCOMPARE(gridColumn(w.delivery.grid, QStringLiteral("id")), QStringList{"S2"});
    // The two rows are the insurance and the censor date of 浙A1.
    QCOMPARE(w.other.grid->rowCount(), 2);
    QCOMPARE(w.DBGridEh6->rowCount(), 0);
    QCOMPARE(w.maintenance.grid->rowCount(), 0);
    QCOMPARE(w.DBGridEh6->objectName(), QStringLiteral("DBGridEh6"));
    // The object names matter beyond the form: the saved layouts are keyed by them, as in
    // DBGridEh4.Next_by.
    QCOMPARE(w.maintenance.grid->objectName(), QStringLiteral("DBGridEh4"));
    // Each footer starts with the count's caption, or with the count itself.
    struct Footer {
        grid::DataGrid* grid;
        QStringList firstTwo;
    };
    for (const Footer& f : {Footer{w.repayment.grid, {"记录数：", "1"}}, Footer{w.delivery.grid, {"记录数：", "1"}},
                            Footer{w.other.grid, {"记录数：", "2"}}, Footer{w.DBGridEh6, {"记录数：", "0"}},
                            Footer{w.maintenance.grid, {"0", ""}}})
        QCOMPARE((QStringList{f.grid->footerText(0), f.grid->footerText(1)}), f.firstTwo);

    w.PageControl1->setCurrentIndex(TF_Remind::Sales);
    w.BitBtn6->click();
    QCOMPARE(w.DBGridEh6->rowCount(), 3);
    QCOMPARE(w.AdvEdit7->text(), QStringLiteral("0")); // empty boxes become 0
    QVERIFY(!w.SpeedButton3->isEnabled());
    // 0002 has no phone and is skipped; 0004 is stopped and not in the list.
    QCOMPARE(w.smsNumbers(), (QStringList{"13900000001", "13900000003"}));
    w.PageControl1->setCurrentIndex(TF_Remind::Other);
    // The numbers come from the current tab, and this one gives none although its grid holds two
    // rows.
    QVERIFY(w.smsNumbers().isEmpty());
}

// "导出" writes the current tab's list and says "导出完成！" once; an empty list asks nothing.
void TstReminders::exportSaysDoneOnce()
{
    testing::OpenSet s;
    seed(s.db());
    TF_Remind w(nullptr, kToday);
    const QString chosen = s.home.path(QStringLiteral("还款提醒"));
    // The answer is queued before the click because the file question comes up during it.
    s.files.answerNext(chosen);
    w.SpeedButton1->click();
    // Compares the whole list of messages, so a second one would fail.
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("导出完成！")});
    QCOMPARE(s.messages.shown().first().caption, QStringLiteral("系统信息"));
    // The chosen name had no extension; the export added it.
    excel::Workbook book(chosen + QStringLiteral(".xlsx"));
    QVERIFY2(book.isOpen(), qPrintable(book.errorText()));
    QCOMPARE(book.cell(2, 1), QStringLiteral("S1"));

    s.messages.clear();
    w.PageControl1->setCurrentIndex(TF_Remind::Maintenance);
    w.SpeedButton1->click();
    // The count still stands at 1 from the first export, so no file question was asked for the
    // empty list.
    QCOMPARE(s.files.asked().size(), 1);
    QVERIFY(s.messages.texts().isEmpty());
}

void TstReminders::dayBoxAndSettingOfTheWindow()
{
    testing::OpenSet s;
    seed(s.db());
    TF_Remind w(nullptr, kToday);
    w.show();
    // Focus and typed keys need an active window, so the test waits for it first.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!w.repayment.days->isEnabled());
    // The choices follow today, overdue, all, within; the day box is enabled for the last one
    // alone.
    w.repayment.choices[3]->click();
    QVERIFY(w.repayment.days->isEnabled());
    QCOMPARE(w.repayment.grid->rowCount(), 0); // an empty day box is 0 days
    w.repayment.days->setFocus();
    testing::typeAndEnter(QStringLiteral("2"));
    // Two days reach 1 March, so S4 and S5 appear once Enter is pressed.
    QCOMPARE(gridColumn(w.repayment.grid, QStringLiteral("id")), (QStringList{"S4", "S5"}));
    // The numbers of the list, trimmed, without the empty one, in list order.
    QCOMPARE(w.smsNumbers(), QStringList{"13800000004"});
    w.repayment.choices[1]->click();
    QVERIFY(!w.repayment.days->isEnabled());
    QCOMPARE(gridColumn(w.repayment.grid, QStringLiteral("id")), (QStringList{"S2", "S7"}));

    w.PageControl1->setCurrentIndex(TF_Remind::Maintenance);
    w.maintenance.choices[2]->click();
    QCOMPARE(w.maintenance.grid->rowCount(), 2);

    // The start-up setting is written at once.
    QVERIFY(w.CheckBox1->isChecked());
    w.CheckBox1->click();
    // The default passed here is true, so a setting that was not written would read as true and
    // fail.
    QVERIFY(!IniFile(apphome::sysSetupIni()).readBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true));
    w.SpeedButton6->click();
    QVERIFY(!w.isVisible());
    // The grid layouts were kept on close.
    QVERIFY(IniFile(apphome::gridIni()).valueExists(QStringLiteral("F_Remind"), QStringLiteral("DBGridEh4.Next_by")));
}

void TstReminders::registeredForTheToolbar()
{
    // The window queries while it is being built, so an account set has to be open first.
    testing::OpenSet s;
    functions::Registry r;
    customers::registerCustomers(r);
    const functions::Function* f = r.find(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton6"));
    QVERIFY(f);
    // Checks that a factory is registered before the next line calls it.
    QVERIFY(r.form(f->formClass));
    // Created without a parent, so the pointer has to delete it.
    std::unique_ptr<QWidget> w(r.form(f->formClass)(nullptr));
    QVERIFY(qobject_cast<TF_Remind*>(w.get()));
}

QTEST_MAIN(TstReminders)
#include "tst_reminders.moc"
