// The business statement window with its detail, and the business report window: the all-time
// column kept from the opening, the text export read back, a loss row's document, the labour-only
// day, the day's printed summary from the shipped template, and the export and print refused
// without their right.
#include "cashflow/ReportForms.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/TemplateFiles.h"
#include "platform/reportkit/DateRangeBar.h"
#include "support/FilterRowTests.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString today(const char* time) { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QString::fromLatin1(time); }

// This month: a sale of 60 (cost 30), a loss of 2 at 10, a repair order of labour only (100).
void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,W_Name,YS_je,SS_je,SS,YH_je,XS_CB) values"
                                "('CK1',1,:v0,'总库',60,60,60,0,30),('WX1',4,:v0,'总库',100,100,100,0,0)"),
             {today("10:00:00")});
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,Cb,wx_zt,W_Name,Date_Time) values"
                                "('BS20261201000000',9,'配件报损','P1',10,-2,1,10,0,'总库',:v0),"
                                "('WX1',6,'维修项目','L1',100,1,1,0,1,'总库',:v0)"),
             {today("11:00:00")});
}

QString cell(QTreeWidget* t, int line, int column)
{
    QTreeWidgetItemIterator it(t);
    for (int i = 0; *it && i < line; ++i)
        ++it;
    return *it ? (*it)->text(column) : QString();
}

// The text of a PDF, laid out in lines as printed.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestCashReportForms : public QObject {
    Q_OBJECT
private slots:
    // The shipped templates wherever the test binary lies.
    void initTestCase() { report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR)); }
    void statementWindow();
    void businessReportWindow();
    void filterRows();
};

void TestCashReportForms::statementWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    TF_Money_Jyqk w;
    w.show();
    QCOMPARE(cell(w.RzTreeView1, 1, 0), QStringLiteral("销售收入"));
    QCOMPARE(cell(w.RzTreeView1, 1, 1), QStringLiteral("￥60.00"));
    QCOMPARE(cell(w.RzTreeView1, 1, 2), QStringLiteral("￥60.00"));
    QCOMPARE(cell(w.RzTreeView1, 15, 2), QStringLiteral("￥110.00")); // 160 − 30 − 20
    // A later sale shows in the month on "查询"; the all-time column stays as opened.
    db::exec(s.db(), QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,YS_je,XS_CB) values('CK2',1,:v0,40,0)"), {today("12:00:00")});
    w.BitBtn1->click();
    QCOMPARE(cell(w.RzTreeView1, 1, 2), QStringLiteral("￥100.00"));
    QCOMPARE(cell(w.RzTreeView1, 1, 1), QStringLiteral("￥60.00"));
    // A month without documents.
    w.DateTimePicker1->setDate(QDate(2001, 1, 1));
    w.query();
    QCOMPARE(cell(w.RzTreeView1, 0, 2), QStringLiteral("￥0.00"));
    QCOMPARE(cell(w.RzTreeView1, 0, 1), QStringLiteral("￥160.00"));

    // The export: text, ".txt" appended, a line per statement line indented by a tab per level,
    // ";" between the name and the two amounts.
    const QString base = s.home.path(QStringLiteral("jyqk"));
    s.files.answerNext(base);
    w.SpeedButton1->click();
    QCOMPARE(s.files.asked().size(), 1);
    QCOMPARE(s.files.asked()[0].filter, QStringLiteral("文本文件 (*.txt)"));
    QCOMPARE(s.messages.last(), QStringLiteral("导出完成！"));
    QFile file(base + QStringLiteral(".txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines.mid(0, 5), QStringList({QStringLiteral("收入类;￥160.00;￥0.00"), QStringLiteral("\t销售收入;￥60.00;￥0.00"),
                                          QStringLiteral("\t维修收入;￥100.00;￥0.00"), QStringLiteral("\t商品类收入;￥0.00;￥0.00"),
                                          QStringLiteral("\t\t报溢收入;￥0.00;￥0.00")}));
    QCOMPARE(lines[15], QStringLiteral("利润;￥110.00;￥0.00"));
    QCOMPARE(lines[16], QString());

    // The loss line's detail: its "BS" document prints as a loss.
    w.DateTimePicker1->setDate(QDate::currentDate());
    QTreeWidgetItemIterator it(w.RzTreeView1);
    for (int i = 0; i < 11; ++i)
        ++it;
    w.RzTreeView1->setCurrentItem(*it);
    QString method;
    int rows = -1;
    QString month;
    {
        testing::ModalWatch watch([&](QWidget* m) {
            if (auto* d = qobject_cast<TF_Money_Mx*>(m)) {
                grid::DataGrid* g = d->body->DBGridEh1;
                rows = g->rowCount();
                month = d->body->Label2->text();
                g->setCurrentRow(0);
                if (const auto m = d->body->frame().pages[0].reprint.methodFor({}, g->currentValue(QStringLiteral("id")).toString()))
                    method = docprint::methodName(*m);
            }
            m->close();
        });
        w.showDetail();
    }
    QCOMPARE(rows, 1);
    QCOMPARE(month, QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
    QCOMPARE(method, QStringLiteral("PrintBSD"));
    if (!qEnvironmentVariableIsEmpty("DREVOLA_SHOTS"))
        w.grab().save(qEnvironmentVariable("DREVOLA_SHOTS") + QStringLiteral("/money_jyqk.png"));
}

void TestCashReportForms::businessReportWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("总库")};
    seed(s.db());
    TF_yybb w;
    w.show();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    // Goods 20 out (the loss), turnover 160, profit 160 − 30 − 20.
    QCOMPARE(w.DBGridEh1->footerSum(QStringLiteral("ck_je")).toString(2), QStringLiteral("20.00"));
    QCOMPARE(w.DBGridEh1->footerSum(QStringLiteral("xs_je")).toString(2), QStringLiteral("160.00"));
    QCOMPARE(w.DBGridEh1->footerSum(QStringLiteral("lr_je")).toString(2), QStringLiteral("110.00"));
    // A query leaves its first row current, so "查看明细" acts without a click first: the day's
    // summary from the shipped template, in the preview.
    QCOMPARE(w.DBGridEh1->currentRow(), 0);
    s.messages.clear();
    const QString pdf = s.home.path(QStringLiteral("mrbb.pdf"));
    bool previewed = false;
    {
        testing::ModalWatch watch([&](QWidget* m) {
            if (auto* p = qobject_cast<report::PreviewDialog*>(m))
                previewed = p->exportPdfTo(pdf);
            m->close();
        });
        w.SpeedButton3->click();
    }
    QVERIFY(previewed);
    QCOMPARE(s.messages.texts(), QStringList{"导出完成！"});
    const QString printed = pdfText(pdf);
    for (const QString& shown : {QStringLiteral("统计日期：") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")),
                                 QStringLiteral("仓库名称：所有仓库"), QStringLiteral("报损出库 +20.00"), QStringLiteral("营业总额 +160.00"),
                                 QStringLiteral("当日报损 +20.00"), QStringLiteral("当日毛利 +110.00")})
        QVERIFY2(printed.contains(QRegularExpression(shown)), qPrintable(shown + QStringLiteral(" not in:\n") + printed));
    // The monthly tab runs when asked.
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    w.BitBtn2->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->currentRow(), 0);

    // Export and print need U_Other position 7.
    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[rights::U_Other - 1] = QStringLiteral("1111110111");
    QStringList shown;
    for (const auto& run : {std::function<void()>([&w] { w.exportChecked(); }), std::function<void()>([&w] { w.printChecked(); })}) {
        testing::ModalWatch watch([&](QWidget* m) {
            shown << QString::fromLatin1(m->metaObject()->className());
            m->close();
        });
        run();
    }
    QCOMPARE(shown, QStringList({QStringLiteral("TF_Popedom"), QStringLiteral("TF_Popedom")}));
}

// The statement's detail and both business report grids filter their rows by the text typed
// under a title.
void TestCashReportForms::filterRows()
{
    testing::OpenSet s;
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("总库")};
    seed(s.db());
    const QDate day = QDate::currentDate();
    const QDate before = day.addMonths(-1);
    db::exec(s.db(), QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,W_Name,YS_je,SS_je,SS,YH_je,XS_CB) values('CK0',1,:v0,'总库',10,10,10,0,5)"),
             {before.toString(QStringLiteral("yyyy-MM-dd 10:00:00"))});

    TF_Money_Mx detail(0, day.toString(QStringLiteral("yyyy-MM")));
    testing::checkFilterRow(detail.body->DBGridEh1, QStringLiteral("id"), QStringLiteral("CK"));

    TF_yybb w;
    w.dayDates->setRange(before, day);
    w.BitBtn1->click();
    testing::checkFilterRow(w.DBGridEh1, QStringLiteral("rq"), day.toString(QStringLiteral("yyyy-MM-dd")));
    w.PageControl1->setCurrentIndex(1);
    w.monthDates->setRange(before, day);
    w.BitBtn2->click();
    testing::checkFilterRow(w.DBGridEh2, QStringLiteral("rq"), day.toString(QStringLiteral("yyyy-MM")));
}

QTEST_MAIN(TestCashReportForms)
#include "tst_cash_report_forms.moc"
