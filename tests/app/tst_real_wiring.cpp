// The program as main wires it: every module's registration (startup::registerFunctions) and no
// printer, print hook, design hook or sheet printer of the test's own. One document of each kind
// is posted through the services into a small set; every window that lists documents opens each
// kind it lists, by "查看单据" and by a double click, in the print family's preview of that
// kind's template with the document's number. The entry forms' "打印", "单据设置" and print after
// posting, the settlement dialogs' print after posting and the repair sheets' printer go the
// same way.
#include "app/Startup.h"
#include "cashflow/BusinessStatement.h"
#include "cashflow/ReportForms.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/RemindForms.h"
#include "docservices/designer/ReportDesigner.h"
#include "docservices/entry/EntryForm.h"
#include "docservices/print/PrintMethods.h"
#include "core/Functions.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/reports/MovementPages.h"
#include "inventory/StockForms.h"
#include "inventory/StockListForms.h"
#include "inventory/StockPosting.h"
#include "inventory/StockQueryForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/PreviewDialog.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"
#include "platform/reportkit/DateRangeBar.h"
#include "posting/Reversal.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/analysis/AnalysisForms.h"
#include "docservices/WorkLines.h"
#include "purchasing/payment/PaymentForms.h"
#include "purchasing/payment/PaymentPosting.h"
#include "purchasing/payment/SupplierAccountsWindow.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/EstimateQuery.h"
#include "repair/intake/RepairSheets.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/RepairOrderForm.h"
#include "repair/posting/RepairQueryForm.h"
#include "sales/SalePosting.h"
#include "sales/receipt/CustomerAccountsWindow.h"
#include "sales/receipt/ReceiptForms.h"
#include "sales/receipt/ReceiptPosting.h"
#include "salesreports/CustomerEventsForm.h"
#include "support/Books.h"
#include "support/EntryFormTests.h"
#include "support/FormTests.h"
#include "support/GoodsEntryForms.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

using money::Money;
using money::Qty;

const QDate kDay(2024, 5, 6);

QDateTime at(int hour, int minute = 0) { return QDateTime(kDay, QTime(hour, minute)); }

// The shipped templates' names by the two letters a document's number starts with.
const QHash<QString, QString> kTemplates{
    {"RK", "入库单"}, {"CT", "采购退货单"}, {"CK", "销售单"},  {"XT", "销售退货单"}, {"WX", "快修单"},  {"GJ", "维修估价单"},
    {"DB", "调拔单"}, {"BS", "报损单"},     {"BY", "报溢单"},  {"SK", "收款单"},     {"FK", "付款单"}};

ledger::Context context(const QDateTime& when)
{
    ledger::Context ctx = testing::fixedContext(DM()->ADOConnection1(), when);
    ctx.params.fkc = true;
    return ctx;
}

Money money_(int v) { return Money::fromInt(v); }

// The documents, one of each kind, by their two letters; "BS2" a loss reversed since.
QHash<QString, QString> g_numbers;
// The two letters of every number a window opened as it should.
QSet<QString> g_opened;

void postDocuments(const QSqlDatabase& db)
{
    db::execScript(db, QStringLiteral(
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','单位客户');\n"
        "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Money,C_Jf,mr,C_Stop) values"
        "('K1','李记汽修','ljqx','00000002','李明','0571-1234','杭州市莫干山路3号','维修客户',0,0,1,0);\n"
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money,mr) "
        "values('G1','华通配件','王强','0571-8888','杭州市文一路8号',0,1);\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('01','王芳',0);\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','保养',0);\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套');\n"
        "insert or ignore into Settlement(Settlement) values('现金')"));
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("二号库")});

    const auto purchase = [](purchasing::DocKind kind, int hour, int qty, int paid) {
        const ledger::Context ctx = context(at(hour));
        purchasing::PurchaseDoc d;
        d.kind = kind;
        d.date = kDay;
        d.number = purchasing::nextNumber(ctx, kind, kDay);
        d.supplierId = QStringLiteral("G1");
        d.warehouse = QStringLiteral("总库");
        d.handler = QStringLiteral("王芳");
        d.settlement = QStringLiteral("现金");
        d.lines << purchasing::PurchaseLine{QStringLiteral("P1"), Qty::fromInt(qty), money_(10)};
        d.paid = money_(paid);
        return purchasing::post(ctx, d).number;
    };
    g_numbers["RK"] = purchase(purchasing::DocKind::Receipt, 8, 10, 60);
    g_numbers["CT"] = purchase(purchasing::DocKind::Return, 9, 1, 10);

    const auto sale = [](sales::DocKind kind, int hour, int qty, int paid) {
        const ledger::Context ctx = context(at(hour));
        sales::SaleDoc d;
        d.kind = kind;
        d.date = kDay;
        d.number = sales::nextNumber(ctx, kind, kDay);
        d.customerId = QStringLiteral("K1");
        d.warehouse = QStringLiteral("总库");
        d.handler = QStringLiteral("王芳");
        d.settlement = QStringLiteral("现金");
        sales::SaleLine l;
        l.partId = QStringLiteral("P1");
        l.qty = Qty::fromInt(qty);
        l.price = money_(20);
        l.rate = money_(1);
        d.lines << l;
        d.paid = money_(paid);
        d.repayDateOn = kind == sales::DocKind::Sale;
        d.repayDate = kDay.addDays(3);
        return sales::post(ctx, d).number;
    };
    g_numbers["CK"] = sale(sales::DocKind::Sale, 10, 2, 10);
    g_numbers["XT"] = sale(sales::DocKind::Return, 11, 1, 20);

    {
        const ledger::Context ctx = context(at(12));
        repair::RepairOrder o;
        o.number = repair::nextNumber(ctx, kDay);
        o.date = kDay;
        o.customerId = QStringLiteral("K1");
        o.carNo = QStringLiteral("浙A12345");
        o.category = QStringLiteral("保养");
        o.arrived = at(12);
        o.due = at(17);
        o.handler = QStringLiteral("王芳");
        o.warehouse = QStringLiteral("总库");
        o.settlement = QStringLiteral("现金");
        repair::PartLine p;
        p.partId = QStringLiteral("P1");
        p.qty = Qty::fromInt(1);
        p.price = money_(20);
        p.rate = money_(1);
        p.amount = money_(20);
        o.parts << p;
        repair::LabourLine l;
        l.itemId = QStringLiteral("R1");
        l.hours = Qty::fromInt(1);
        l.price = money_(30);
        l.amount = money_(30);
        l.mechanic = QStringLiteral("王芳");
        o.labour << l;
        o.received = Money();
        g_numbers["WX"] = repair::post(ctx, o).number;
    }

    const auto settle = [](const settle::Side& side, int hour, const QString& counterpart, const QString& paid) {
        settle::Document d;
        d.counterpartId = counterpart;
        d.date = kDay;
        d.amount = money_(20);
        d.settlement = QStringLiteral("现金");
        d.handler = QStringLiteral("王芳");
        d.ticked = {paid};
        return settle::post(context(at(hour)), side, d).number;
    };
    g_numbers["SK"] = settle(receipt::customerSide(), 13, QStringLiteral("K1"), g_numbers["CK"]);
    g_numbers["FK"] = settle(payment::supplierSide(), 14, QStringLiteral("G1"), g_numbers["RK"]);

    const auto stock = [](posting::StockKind kind, int hour) {
        const ledger::Context ctx = context(at(hour));
        inventory::StockDocument d;
        d.kind = kind;
        d.date = kDay;
        d.number = inventory::nextNumber(ctx, kind, kDay);
        d.warehouse = QStringLiteral("总库");
        d.receiver = kind == posting::StockKind::Transfer ? QStringLiteral("二号库") : QString();
        d.handler = QStringLiteral("王芳");
        d.lines << inventory::StockDocLine{QStringLiteral("P1"), money_(10), Qty::fromInt(1), {}};
        return inventory::post(ctx, d).number;
    };
    g_numbers["DB"] = stock(posting::StockKind::Transfer, 15);
    g_numbers["BS"] = stock(posting::StockKind::Loss, 16);
    g_numbers["BY"] = stock(posting::StockKind::Overflow, 17);
    g_numbers["BS2"] = stock(posting::StockKind::Loss, 18);
    reversal::post(context(at(19)), g_numbers["BS2"], 9);

    {
        repairintake::EstimateDoc e;
        e.date = kDay;
        e.customerId = QStringLiteral("K1");
        e.customerName = QStringLiteral("李记汽修");
        e.plate = QStringLiteral("浙A12345");
        e.handler = QStringLiteral("王芳");
        e.category = QStringLiteral("保养");
        e.arrival = at(8);
        e.promised = at(17);
        repairintake::EstimatePartLine p;
        p.p_id = QStringLiteral("P1");
        p.p_name = QStringLiteral("刹车片");
        p.dj = money_(20);
        p.sl = Qty::fromInt(1);
        p.zje = money_(20);
        e.parts << p;
        g_numbers["GJ"] = repairintake::saveEstimate(context(at(8)), e).number;
    }
}

// What one preview showed: its template's name and "单号".
struct Shown {
    QString name;
    QString number;
    bool operator==(const Shown&) const = default;
};

QString describe(const QList<Shown>& shown)
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.name + u' ' + s.number;
    return out.join(QStringLiteral(", "));
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every modal window while it lives, each noted and closed: a preview by its template's name and
// number; the designer as "设计" and the file it designs; the print dialog as "打印" and the text
// of what it printed (into a PDF file in place of a printer).
class Previews {
public:
    explicit Previews(const QString& pdf = {})
        : m_watch(
              [this, pdf](QWidget* w) {
                  if (auto* p = qobject_cast<report::PreviewDialog*>(w)) {
                      m_shown << Shown{p->report()->reportTemplate() ? p->report()->reportTemplate()->name : QString(),
                                       p->report()->variables().value(QStringLiteral("单号"))};
                  } else if (auto* d = qobject_cast<designer::ReportDesigner*>(w)) {
                      m_shown << Shown{QStringLiteral("设计"), QFileInfo(d->path()).fileName()};
                  } else if (auto* d = qobject_cast<QPrintDialog*>(w); d && !pdf.isEmpty()) {
                      d->printer()->setOutputFormat(QPrinter::PdfFormat);
                      d->printer()->setOutputFileName(pdf);
                      m_printed << pdf;
                      d->done(QDialog::Accepted);
                      return;
                  } else {
                      m_shown << Shown{QString::fromLatin1(w->metaObject()->className()), {}};
                  }
                  w->close();
              },
              testing::ModalWatch::Every)
    {
    }
    QList<Shown> take() { return std::exchange(m_shown, {}); }
    // The text of each print made through the print dialog.
    QStringList printed() const
    {
        QStringList out;
        for (const QString& pdf : m_printed)
            out << pdfText(pdf);
        return out;
    }

private:
    QList<Shown> m_shown;
    QStringList m_printed;
    testing::ModalWatch m_watch;
};

// Walks the rows of a page: each made current and viewed, by the view button on even rows and a
// double click on odd ones where the page offers it. Every row must open one preview: its
// number's template with its number. What went otherwise is noted in problems; the two letters
// of the numbers viewed are returned, sorted, once each, joined by spaces.
struct Walk {
    QStringList problems;

    QString page(const QString& where, grid::DataGrid* g, const QString& idField, QAbstractButton* view, bool doubleClick)
    {
        QStringList seen;
        if (g->rowCount() == 0)
            problems << where + QStringLiteral(": no rows");
        for (int r = 0; r < g->rowCount(); ++r) {
            g->setCurrentRow(r);
            const QString id = g->currentValue(idField).toString();
            Previews previews;
            if (doubleClick && r % 2 == 1)
                emit g->view()->doubleClicked(g->view()->currentIndex());
            else
                view->click();
            const QList<Shown> shown = previews.take();
            const QList<Shown> expected{{kTemplates.value(id.left(2)), id}};
            if (shown != expected)
                problems << QStringLiteral("%1 row %2 (%3): shown [%4]").arg(where).arg(r).arg(id, describe(shown));
            else
                g_opened << id.left(2);
            if (!seen.contains(id.left(2)))
                seen << id.left(2);
        }
        seen.sort();
        return seen.join(u' ');
    }
};

// The header of the preview view opens for the row of g whose number is id: "联系地址",
// "客户编号" and "客户类型" joined by '|'.
QString reprintHeader(grid::DataGrid* g, const QString& id, const std::function<void()>& view)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("id")).toString() == id)
            g->setCurrentRow(r);
    QStringList header;
    testing::ModalWatch watch([&](QWidget* w) {
        if (auto* p = qobject_cast<report::PreviewDialog*>(w))
            for (const char* name : {"联系地址", "客户编号", "客户类型"})
                header << p->report()->variables().value(QString::fromUtf8(name));
        w->close();
    });
    view();
    return header.join(u'|');
}

// A window as the program opens it: made by the factory its module registered under formClass.
template <class W>
std::unique_ptr<W> opened(const char* formClass)
{
    std::unique_ptr<QWidget> w(functions::Registry::instance().form(QString::fromLatin1(formClass))(nullptr));
    if (!qobject_cast<W*>(w.get()))
        return nullptr;
    return std::unique_ptr<W>(static_cast<W*>(w.release()));
}

// A query window shown with the day's range and queried.
template <class W>
void queryDay(W& w)
{
    w.show();
    w.dates->setRange(kDay, kDay);
    w.runQuery();
}

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class TestRealWiring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void movementQueries();
    void eventWindows();
    void repairQuery();
    void stockLists();
    void partMovements();
    void businessStatement();
    void businessHistory();
    void accountsWindows();
    void paymentHistories();
    void reminders();
    void estimateQuery();
    void everyMethodOpensFromAWindow();

    void goodsEntryForms_data();
    void goodsEntryForms();
    void stockEntryForm();
    void settlementDialogs();
    void repairSheets();

private:
    std::unique_ptr<testing::OpenSet> m_set;
    QTemporaryDir m_out;
};

void TestRealWiring::initTestCase()
{
    report::setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    startup::registerFunctions();
    m_set = std::make_unique<testing::OpenSet>();
    testing::workshopSession();
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("二号库")};
    loginState().CompanyName = QStringLiteral("恒通汽配维修中心");
    postDocuments(m_set->db());
    QVERIFY(m_out.isValid());
}

void TestRealWiring::cleanupTestCase() { m_set.reset(); }

void TestRealWiring::init() { m_set->messages.clear(); }

// No window said anything: no template missing, no error.
void TestRealWiring::cleanup() { QCOMPARE(m_set->messages.texts(), QStringList()); }

// 进退货查询 and 销售及退货查询: the documents page (button and double click) and the journal page.
void TestRealWiring::movementQueries()
{
    Walk walk;
    const QList<std::tuple<const char*, QString, QString>> windows{
        {"TF_P_RKTH", QStringLiteral("进退货查询"), QStringLiteral("CT RK")},
        {"TF_S_XS_TH", QStringLiteral("销售及退货查询"), QStringLiteral("CK XT")}};
    for (const auto& [formClass, name, kinds] : windows) {
        const std::unique_ptr<reports::MovementWindow> w = opened<reports::MovementWindow>(formClass);
        QVERIFY(w);
        w->show();
        w->dates->setRange(kDay, kDay);
        w->runQuery();
        QCOMPARE(walk.page(name + QStringLiteral(" 单据"), w->DBGridEh1, "id", w->SpeedButton3, true), kinds);
        w->PageControl1->setCurrentIndex(2);
        w->runQuery();
        QCOMPARE(walk.page(name + QStringLiteral(" 流水"), w->DBGridEh3, "id", w->SpeedButton3, false), kinds);
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 供货商事件跟踪 and 客户事件跟踪.
void TestRealWiring::eventWindows()
{
    Walk walk;
    {
        TF_p_ghssjgz w;
        queryDay(w);
        QCOMPARE(walk.page("供货商事件跟踪", w.DBGridEh1, "id", w.SpeedButton3, true), QStringLiteral("CT FK RK"));
    }
    {
        TF_s_khsjgz w;
        queryDay(w);
        QCOMPARE(walk.page("客户事件跟踪", w.DBGridEh1, "id", w.SpeedButton3, true), QStringLiteral("CK SK WX XT"));
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 维修查询: the orders, their labour and their parts.
void TestRealWiring::repairQuery()
{
    Walk walk;
    TF_wx_cx w;
    w.show();
    for (reportkit::DateRangeBar* d : {w.dates1, w.dates2, w.dates3, w.dates4, w.dates5})
        d->setRange(kDay, kDay);
    const QList<grid::DataGrid*> grids{w.DBGridEh1, w.DBGridEh2, w.DBGridEh3};
    for (int tab = 0; tab < 3; ++tab) {
        w.PageControl1->setCurrentIndex(tab);
        w.runQuery();
        QCOMPARE(walk.page(QStringLiteral("维修查询 %1").arg(tab + 1), grids[tab], "id", w.SpeedButton3, true), QStringLiteral("WX"));
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 库存调拨查询 (both halves of the transfer) and 报损报溢查询.
void TestRealWiring::stockLists()
{
    Walk walk;
    {
        TF_KC_ChangeCX w;
        queryDay(w);
        QCOMPARE(w.DBGridEh1->rowCount(), 2);
        QCOMPARE(walk.page("库存调拨查询", w.DBGridEh1, "id", w.SpeedButton11, true), QStringLiteral("DB"));
    }
    {
        TF_BsByCX w;
        queryDay(w);
        QCOMPARE(walk.page("报损报溢查询", w.DBGridEh1, "id", w.SpeedButton11, true), QStringLiteral("BS BY"));
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 商品明细: every movement of the part, kinds 2 to 10.
void TestRealWiring::partMovements()
{
    Walk walk;
    TF_KC_MX w;
    w.setPart(QStringLiteral("P1"), QStringLiteral("刹车片"), QString());
    w.show();
    w.dates->setRange(kDay, kDay);
    w.query();
    QCOMPARE(walk.page("商品明细", w.DBGridEh1, "id", w.SpeedButton11, true),
             QStringLiteral("BS BY CK CT DB RK WX XT"));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 经营情况明细: every line of the month's statement that lists documents.
void TestRealWiring::businessStatement()
{
    Walk walk;
    QStringList seen;
    for (int line = 0; line < cashflow::kStatementLines - 1; ++line) {
        cashflow::StatementDetail w(line, kDay.toString(QStringLiteral("yyyy-MM")), nullptr);
        w.show();
        if (w.DBGridEh1->rowCount() == 0)
            continue;
        seen += walk.page(QStringLiteral("经营情况明细 ") + w.Label4->text(), w.DBGridEh1, "id", w.SpeedButton3, true).split(u' ');
    }
    seen.removeDuplicates();
    QCOMPARE(sorted(seen).join(u' '), QStringLiteral("BS BY CK CT WX XT"));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 经营历程: every goods document live, and the reversed loss from the archive.
void TestRealWiring::businessHistory()
{
    Walk walk;
    TFzhcx w;
    queryDay(w);
    QCOMPARE(walk.page("经营历程", w.DBGridEh1, "id", w.SpeedButton3, true), QStringLiteral("BS BY CK CT DB RK WX XT"));
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(walk.page("经营历程 红冲", w.DBGridEh2, "id", w.SpeedButton3, true), QStringLiteral("BS"));
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("id")).toString(), g_numbers["BS2"]);
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));

    // A reprint carries the header the print after posting gives: the counterpart's address, and
    // the sale's customer code and type.
    w.PageControl1->setCurrentIndex(0);
    const auto view = [&] { w.SpeedButton3->click(); };
    QCOMPARE(reprintHeader(w.DBGridEh1, g_numbers["RK"], view), QStringLiteral("杭州市文一路8号||"));
    QCOMPARE(reprintHeader(w.DBGridEh1, g_numbers["CT"], view), QStringLiteral("杭州市文一路8号||"));
    QCOMPARE(reprintHeader(w.DBGridEh1, g_numbers["CK"], view), QStringLiteral("杭州市莫干山路3号|K1|单位客户"));
}

// 收款账务 and 付款账务: the ledger, the documents that carried money and the reconciliation.
void TestRealWiring::accountsWindows()
{
    Walk walk;
    const auto pages = [&](settle::AccountsWindow& w, const QString& name, const QStringList& expected) {
        w.show();
        w.DateTimePicker1->setDate(kDay);
        w.DateTimePicker2->setDate(kDay);
        w.BitBtn1Click();
        const QList<std::pair<grid::DataGrid*, QString>> grids{{w.DBGridEh2, "id"}, {w.DBGridEh4, "ID"}, {w.DBGridEh3, "id"}};
        for (int i = 0; i < 3; ++i) {
            w.PageControl1->setCurrentIndex(i + 1);
            QVERIFY(QTest::qWaitFor([&] { return !w.reading(); }, 60000));
            QCOMPARE(walk.page(QStringLiteral("%1 %2").arg(name).arg(i + 2), grids[i].first, grids[i].second, w.SpeedButton3, true),
                     expected[i]);
        }
    };
    {
        TF_SK w;
        pages(w, QStringLiteral("收款账务"), {"CK SK WX XT", "CK SK WX XT", "CK WX XT"});
    }
    {
        TF_FK w;
        pages(w, QStringLiteral("付款账务"), {"CT FK RK", "CT FK RK", "CT RK"});
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 收款过程 and 付款过程 of the sale and the receipt: the document's own payment and the later one.
void TestRealWiring::paymentHistories()
{
    Walk walk;
    {
        TF_SK_Procedure d;
        d.setDocument(g_numbers["CK"]);
        d.show();
        QCOMPARE(walk.page("收款过程", d.DBGridEh2, "Fk_ID", d.Button1, true), QStringLiteral("CK SK"));
    }
    {
        TF_FK_Procedure d;
        d.setDocument(g_numbers["RK"]);
        d.show();
        QCOMPARE(walk.page("付款过程", d.DBGridEh2, "Fk_ID", d.Button1, true), QStringLiteral("FK RK"));
    }
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// 客户提醒: the sale and the repair order owing, and the repair order to deliver.
void TestRealWiring::reminders()
{
    Walk walk;
    TF_Remind w(nullptr, kDay);
    w.show();
    w.PageControl1->setCurrentIndex(TF_Remind::Repayment);
    w.repayment.choices[2]->click(); // all
    w.repayment.query->click();
    QCOMPARE(walk.page("还款提醒", w.repayment.grid, "id", w.SpeedButton3, true), QStringLiteral("CK WX"));
    w.PageControl1->setCurrentIndex(TF_Remind::Delivery);
    w.delivery.choices[2]->click();
    w.delivery.query->click();
    QCOMPARE(walk.page("交车提醒", w.delivery.grid, "id", w.SpeedButton3, true), QStringLiteral("WX"));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
    // The sale's reprint with the customer's address, code and type.
    w.PageControl1->setCurrentIndex(TF_Remind::Repayment);
    QCOMPARE(reprintHeader(w.repayment.grid, g_numbers["CK"], [&] { w.SpeedButton3->click(); }),
             QStringLiteral("杭州市莫干山路3号|K1|单位客户"));
}

// 估价单查询.
void TestRealWiring::estimateQuery()
{
    Walk walk;
    repairintake::EstimateQueryWindow w;
    queryDay(w);
    QCOMPARE(walk.page("估价单查询", w.DBGridEh1, "id", w.SpeedButton3, false), QStringLiteral("GJ"));
    QVERIFY2(walk.problems.isEmpty(), qPrintable(walk.problems.join(u'\n')));
}

// The print family's table of methods, each opened from some window above with its number.
void TestRealWiring::everyMethodOpensFromAWindow()
{
    QStringList missing;
    for (const docprint::MethodInfo& m : docprint::methods())
        if (!g_opened.contains(m.prefix))
            missing << m.name;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

// The goods entry forms: "打印单据" previews the form under its number, "单据设置" designs the
// kind's template, and the print after posting goes through the print dialog under the number
// posted with the form's header.
void TestRealWiring::goodsEntryForms_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("printedShows");
    QTest::newRow("purchase receipt") << int(testing::GoodsForm::Receipt) << "入库单" << "rkd.json"
                                      << QStringList{"华通配件", "杭州市文一路8号"};
    QTest::newRow("purchase return") << int(testing::GoodsForm::PurchaseReturn) << "采购退货单" << "thd.json"
                                     << QStringList{"华通配件", "杭州市文一路8号"};
    QTest::newRow("sale") << int(testing::GoodsForm::Sale) << "销售单" << "xsd.json"
                          << QStringList{"李记汽修", "杭州市莫干山路3号", "客户编号：K1"};
    QTest::newRow("sales return") << int(testing::GoodsForm::SaleReturn) << "销售退货单" << "xsthd.json" << QStringList{"李记汽修"};
}

void TestRealWiring::goodsEntryForms()
{
    QFETCH(int, kind);
    QFETCH(QString, templateName);
    QFETCH(QString, file);
    QFETCH(QStringList, printedShows);
    const std::unique_ptr<docentry::EntryForm> f(testing::makeGoodsForm(testing::GoodsForm(kind)));
    f->show();
    testing::addGoodsLine(f.get(), 50);
    for (QComboBox* list : {f->AdvComboBox1, f->AdvComboBox2, f->AdvComboBox3})
        list->setCurrentIndex(0);
    const QString shown = f->AdvEdit6->text();
    {
        Previews previews;
        f->SpeedButton5->click();
        f->design();
        QCOMPARE(previews.take(), QList<Shown>({{templateName, shown}, {QStringLiteral("设计"), file}}));
    }
    const QString pdf = m_out.filePath(file + QStringLiteral(".pdf"));
    f->CheckBox2->setChecked(true);
    testing::answerPrompt(false); // the save prompt first, then what the save shows
    Previews previews(pdf);
    f->save();
    QCOMPARE(db::scalar(m_set->db(), QStringLiteral("select count(*) from StockChange where id=:v0"), {shown}).toInt(), 1);
    const QStringList printed = previews.printed();
    QCOMPARE(printed.size(), 1);
    for (const QString& s : QStringList{shown, templateName} + printedShows)
        QVERIFY2(printed.first().contains(s), qPrintable(s + QStringLiteral(" not in:\n") + printed.first()));
}

// The loss form, as the goods forms; the other stock forms share its body.
void TestRealWiring::stockEntryForm()
{
    TF_Bsd f;
    f.show();
    f.AdvComboBox1->setCurrentText(QStringLiteral("总库"));
    f.AdvComboBox2->setCurrentText(QStringLiteral("王芳"));
    docservices::WorkLine line;
    line.docNo = f.number();
    line.partId = QStringLiteral("P1");
    line.qty = Qty::fromInt(1);
    line.price = money_(10);
    line.operatorName = loginState().UserName;
    docservices::addWorkLine(m_set->db(), line);
    f.LoadLines();
    const QString shown = f.number();
    {
        Previews previews;
        f.printSheet();
        f.design();
        QCOMPARE(previews.take(), QList<Shown>({{QStringLiteral("报损单"), shown}, {QStringLiteral("设计"), QStringLiteral("bsd.json")}}));
    }
    const QString pdf = m_out.filePath(QStringLiteral("bsd.pdf"));
    Previews previews(pdf);
    f.CheckBox2->setChecked(true);
    f.save();
    const QStringList printed = previews.printed();
    QCOMPARE(printed.size(), 1);
    QVERIFY2(printed.first().contains(shown) && printed.first().contains(QStringLiteral("报损单")), qPrintable(printed.first()));
}

// 收款单 and 付款单: "设计…" designs the voucher's template; the print after saving goes through the
// print dialog with the number saved.
void TestRealWiring::settlementDialogs()
{
    const QList<std::tuple<bool, QString, QString, QString>> sides{
        {true, QStringLiteral("K1"), QStringLiteral("skd.json"), QStringLiteral("收款单")},
        {false, QStringLiteral("G1"), QStringLiteral("fkd.json"), QStringLiteral("付款单")}};
    for (const auto& [customer, counterpart, file, name] : sides) {
        std::unique_ptr<settle::SettleDialog> d;
        if (customer)
            d = std::make_unique<TF_SK_SKD>();
        else
            d = std::make_unique<TF_FK_FKD>();
        d->setCounterpart(counterpart);
        d->AdvComboBox3->setCurrentIndex(d->AdvComboBox3->findText(QStringLiteral("现金")));
        d->AdvComboBox2->setCurrentIndex(d->AdvComboBox2->findText(QStringLiteral("王芳")));
        d->show();
        {
            Previews previews;
            d->Button1->click();
            QCOMPARE(previews.take(), QList<Shown>({{QStringLiteral("设计"), file}}));
        }
        d->AdvEdit8->setValue(money_(5));
        d->CheckBox1->setChecked(true);
        const QString pdf = m_out.filePath(file + QStringLiteral(".pdf"));
        Previews previews(pdf);
        m_set->messages.answerNext(QMessageBox::Yes);
        d->Button2Click();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        m_set->messages.clear(); // the confirmation asked
        const QStringList printed = previews.printed();
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().contains(d->postedNumber()) && printed.first().contains(name), qPrintable(printed.first()));
    }
}

// The repair sheets print through the sheet printer: the repair order's and the estimate's preview.
void TestRealWiring::repairSheets()
{
    Previews previews;
    {
        TF_wx_wxd f;
        f.show();
        f.preview();
        QCOMPARE(previews.take(), QList<Shown>({{QStringLiteral("快修单"), f.number()}}));
    }
    {
        TF_wx_Quotations f;
        f.show();
        f.printEstimate();
        QCOMPARE(previews.take(), QList<Shown>({{QStringLiteral("维修估价单"), f.AdvEdit12->text()}}));
    }
}

QTEST_MAIN(TestRealWiring)
#include "tst_real_wiring.moc"
