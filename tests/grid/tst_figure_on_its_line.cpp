// A figure typed on a line of an entry grid lands on that line, whatever the operator does next:
// arrows, Enter, Tab and clicks down and across the lines of the transfer, loss, overflow,
// stocktake, parts-issue and estimate grids, keys paced as a window takes them or coming faster;
// F10 deletes the line the operator chose. What is posted (or saved) is exactly what was typed,
// line by line.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/WorkLines.h"
#include "inventory/StockForms.h"
#include "inventory/StocktakeForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/RepairSheetParts.h"
#include "repair/intake/SheetForms.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using money::Fixed4;
namespace st = inventory::stocktake;

namespace {

const QString kStore = QStringLiteral("总库");
const QStringList kParts{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
// Stock of 总库 before: P1 20@8, P2 10@5, P3 6@4.
const QList<int> kSeedStock{20, 10, 6};

void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {kStore, QStringLiteral("分库")};
    loginState().SysFkc = true; // a transfer or loss beyond the stock posts without a question
    loginState().SysCKTS = false;
}

void seed(const QSqlDatabase& db)
{
    for (const char* sql : {
             "insert or ignore into WareBasic(id,W_Name) values('W1','总库'),('W2','分库')",
             "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice,P_Specifications) select 'P1','刹车片','套',30,"
             "min(Child_Num) from Part_Class union all select 'P2','机油滤清器','个',20,min(Child_Num) from Part_Class "
             "union all select 'P3','火花塞','个',10,min(Child_Num) from Part_Class",
             "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)",
             "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_ZT,C_Money,PJ_zk,WX_zk) values"
             "('K1','张三','张','139','维修客户',0,1,1)",
             "insert into C_CarBasic(C_CarNO,C_ID,CarType) values('AB1234','K1','轿车')",
             "insert into wxlb(wxlb) values('保养')",
             "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense) values('R1','换油',1.5,40)",
         })
        db::exec(db, QString::fromUtf8(sql));
    const QList<int> costs{8, 5, 4};
    for (int i = 0; i < kParts.size(); ++i) {
        db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库',:v0,:v1,:v2)"),
                 {kParts[i], kSeedStock[i], costs[i]});
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                    "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,'总库','2026-01-01 08:00:00')"),
                 {kParts[i], costs[i], kSeedStock[i]});
    }
}

void enterCode(QLineEdit* box, const QString& code)
{
    box->setText(code);
    QTest::keyClick(box, Qt::Key_Return);
}

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// "part=figure" of every row a statement gives (part, figure), and "@stock" when it gives a
// third column.
QString figures(const QString& sql, const QVariantList& args = {})
{
    QStringList out;
    QSqlQuery q = db::exec(conn(), sql, args);
    while (q.next()) {
        QString line = q.value(0).toString() + u'=' + Fixed4::fromVariant(q.value(1)).toString(3);
        if (q.record().count() > 2)
            line += u'@' + Fixed4::fromVariant(q.value(2)).toString(3);
        out << line;
    }
    return out.join(u';');
}

// An entry form with three lines, P1 to P3, typed down its figure column.
struct Form {
    std::function<QWidget*()> make;
    std::function<grid::DataGrid*(QWidget*)> ready;
    QString field; // the figure's column
    QString title;
    QList<int> before; // the figures of the three lines before typing
    bool deletes = true; // F10 deletes the current line
    // The figures as the form holds them, "part=figure" in part order.
    std::function<QString(QWidget*)> held;
    // Posts (or saves) the form; then the figures as booked, and the stock of 总库 after for the
    // stock kinds ("part=figure@stock").
    std::function<void(QWidget*, testing::OpenSet&)> post;
    std::function<QString(QWidget*)> booked;
    std::function<int(int seed, int figure)> stockAfter; // none: the form moves no stock
};

Form stockForm(std::function<inventory::StockEntry*()> make, int kind)
{
    Form f;
    // The document's number, read before posting takes the next one.
    const auto number = std::make_shared<QString>();
    f.make = [make] { return make(); };
    f.ready = [](QWidget* w) {
        auto* e = static_cast<inventory::StockEntry*>(w);
        e->CheckBox2->setChecked(false);
        e->AdvComboBox1->setCurrentText(kStore);
        if (e->AdvComboBox3)
            e->AdvComboBox3->setCurrentText(QStringLiteral("分库"));
        e->AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
        for (const QString& part : kParts) {
            docservices::WorkLine l;
            l.docNo = e->number();
            l.partId = part;
            l.qty = Fixed4::fromInt(1);
            l.price = Fixed4::fromInt(8);
            l.operatorName = QStringLiteral("admin");
            docservices::addWorkLine(conn(), l);
        }
        e->LoadLines();
        return e->DBGridEh1;
    };
    f.field = QStringLiteral("sl");
    f.title = QStringLiteral("数量");
    f.before = {1, 1, 1};
    f.held = [](QWidget* w) {
        return figures(QStringLiteral("select P_ID,sl from T_Table where id=:v0 order by P_ID"),
                       {static_cast<inventory::StockEntry*>(w)->number()});
    };
    f.post = [number](QWidget* w, testing::OpenSet& s) {
        *number = static_cast<inventory::StockEntry*>(w)->number();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(s.messages.texts(), QStringList());
    };
    // The movement rows of the document's kind give the figure (a transfer's two rows agree);
    // the stock is that of 总库.
    f.booked = [kind, number](QWidget*) {
        const QString sign = kind == 10 ? QStringLiteral("") : QStringLiteral("-");
        if (kind == 7) {
            const int unmatched = db::scalar(conn(), QStringLiteral("select count(*) from (select P_ID from StockChange where id=:v0 "
                                                                    "group by P_ID having sum(Sl)<>0 or count(*)<>2)"),
                                             {*number})
                                      .toInt();
            if (unmatched != 0)
                return QStringLiteral("the transfer's two rows differ");
        }
        return figures(QStringLiteral("select c.P_ID,") + sign + QStringLiteral("c.Sl,s.Part_SL from StockChange c join Stock s on "
                                                                                    "s.P_ID=c.P_ID and s.W_Name='总库' where c.id=:v0 and c.Zt=:v1 order by c.P_ID"),
                           {*number, kind});
    };
    f.stockAfter = [kind](int stock, int figure) { return kind == 10 ? stock + figure : stock - figure; };
    return f;
}

QMap<QString, Form> forms()
{
    QMap<QString, Form> m;
    m[QStringLiteral("transfer")] = stockForm([] { return new TF_KC_Change; }, 7);
    m[QStringLiteral("loss")] = stockForm([] { return new TF_Bsd; }, 9);
    m[QStringLiteral("overflow")] = stockForm([] { return new TF_Byd; }, 10);

    Form take;
    take.make = [] { return new TF_KcPd; };
    take.ready = [](QWidget* w) {
        auto* f = static_cast<TF_KcPd*>(w);
        st::StockFilter filter;
        filter.warehouse = kStore;
        f->setSheet(st::startFromStock(DM()->ledgerContext(), filter));
        f->AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
        return f->DBGridEh1;
    };
    take.field = QStringLiteral("PD_SL");
    take.title = QStringLiteral("盘点数量");
    take.before = kSeedStock;
    take.deletes = false;
    take.held = [](QWidget*) { return figures(QStringLiteral("select P_ID,PD_SL from StockPD order by P_ID")); };
    take.post = [](QWidget* w, testing::OpenSet& s) {
        s.messages.answerNext(QMessageBox::Yes);
        QTest::mouseClick(static_cast<TF_KcPd*>(w)->SpeedButton5, Qt::LeftButton);
        QCOMPARE(s.messages.last(), QStringLiteral("修正库存完成！"));
    };
    // The count is the book figure moved by the line's loss or overflow row.
    take.booked = [](QWidget*) {
        return figures(QStringLiteral("select p.P_ID,p.Part_SL+coalesce((select sum(Sl) from StockChange c where c.P_ID=p.P_ID "
                                          "and c.Zt in (9,10)),0),s.Part_SL from StockPD p join Stock s on s.P_ID=p.P_ID and "
                                          "s.W_Name=p.W_Name order by p.P_ID"));
    };
    take.stockAfter = [](int, int count) { return count; };
    m[QStringLiteral("stocktake")] = take;

    Form issue;
    issue.make = [] { return new TF_wx_wxll; };
    issue.ready = [](QWidget* w) {
        auto* f = static_cast<TF_wx_wxll*>(w);
        f->AdvComboBox2->setCurrentText(kStore);
        f->CheckBox2->setChecked(false);
        f->handlerCombo->setCurrentIndex(0);
        f->customer->setPlate(QStringLiteral("AB1234"));
        f->plateLookup();
        for (const QString& part : kParts)
            enterCode(f->AdvEdit11, part);
        return f->DBGridEh1;
    };
    issue.field = QStringLiteral("sl");
    issue.title = QStringLiteral("数量");
    issue.before = {1, 1, 1};
    issue.held = [](QWidget* w) {
        QStringList out;
        for (const repairintake::IssueLine& l : static_cast<TF_wx_wxll*>(w)->sheetLines())
            out << l.p_id + u'=' + l.sl.toString(3);
        out.sort();
        return out.join(u';');
    };
    issue.post = [](QWidget* w, testing::OpenSet& s) {
        QTest::mouseClick(static_cast<TF_wx_wxll*>(w)->Button1, Qt::LeftButton);
        QCOMPARE(s.messages.texts(), QStringList());
    };
    issue.booked = [](QWidget*) { return figures(QStringLiteral("select P_ID,sl from Lld order by P_ID")); };
    m[QStringLiteral("parts issue")] = issue;

    Form estimate;
    estimate.make = [] { return new TF_wx_Quotations; };
    estimate.ready = [](QWidget* w) {
        auto* f = static_cast<TF_wx_Quotations*>(w);
        f->CheckBox2->setChecked(false);
        f->customer->AdvEdit1->setText(QStringLiteral("张"));
        QTest::keyClick(f->customer->AdvEdit1, Qt::Key_Return);
        enterCode(f->AdvEdit24, QStringLiteral("R1"));
        for (const QString& part : kParts)
            enterCode(f->AdvEdit25, part);
        f->AdvComboBox3->setCurrentIndex(1);
        f->AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
        f->PageControl1->setCurrentIndex(1);
        return f->DBGridEh1;
    };
    estimate.field = QStringLiteral("sl");
    estimate.title = QStringLiteral("数量");
    estimate.before = {1, 1, 1};
    estimate.deletes = false; // its delete has no key
    estimate.held = [](QWidget* w) {
        QStringList out;
        for (const auto& l : static_cast<TF_wx_Quotations*>(w)->parts())
            out << l.p_id + u'=' + l.sl.toString(3);
        out.sort();
        return out.join(u';');
    };
    estimate.post = [](QWidget* w, testing::OpenSet& s) {
        QTest::mouseClick(static_cast<TF_wx_Quotations*>(w)->Button1, Qt::LeftButton);
        QCOMPARE(s.messages.texts(), QStringList());
    };
    estimate.booked = [](QWidget*) { return figures(QStringLiteral("select P_ID,sl from Quotations where WX_ZT=0 order by P_ID")); };
    m[QStringLiteral("estimate")] = estimate;
    return m;
}

// A key path: steps "t<text>" types where the focus is (the first key opens the cell's editor),
// "k<key>" presses Down, Tab, Return or F10, "c<line>" clicks that line's figure cell. The figure
// cell of the first line is current at the start. Paced: the window takes each key before the
// next comes; otherwise the keys come faster than it takes them. Changes: "line=figure", or
// "line=-" for a line F10 deleted.
struct Path {
    QString steps;
    bool paced = true;
    QString changes;
};

QMap<QString, Path> paths()
{
    return {{QStringLiteral("arrow down"), {QStringLiteral("t5 kDown t40 kReturn"), true, QStringLiteral("0=5 1=40")}},
            {QStringLiteral("arrow down, keys ahead"), {QStringLiteral("t5 kDown t40 kReturn"), false, QStringLiteral("0=5 1=40")}},
            {QStringLiteral("arrow down twice"), {QStringLiteral("t5 kDown kDown t7 kReturn"), true, QStringLiteral("0=5 2=7")}},
            {QStringLiteral("enter, then down"), {QStringLiteral("t5 kReturn kDown t40 kReturn"), true, QStringLiteral("0=5 1=40")}},
            {QStringLiteral("click another line"), {QStringLiteral("t7 c2 t3 kReturn"), true, QStringLiteral("0=7 2=3")}},
            {QStringLiteral("click, keys ahead"), {QStringLiteral("t7 c2 t3 kReturn"), false, QStringLiteral("0=7 2=3")}},
            {QStringLiteral("tab, then click"), {QStringLiteral("t5 kTab c1 t9 kReturn"), true, QStringLiteral("0=5 1=9")}},
            {QStringLiteral("click, then F10"), {QStringLiteral("t4 c1 kF10"), true, QStringLiteral("0=4 1=-")}},
            {QStringLiteral("click, F10 at once"), {QStringLiteral("t4 c1 kF10"), false, QStringLiteral("0=4 1=-")}}};
}

void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class TestFigureOnItsLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedDownAndAcross_data();
    void typedDownAndAcross();
};

void TestFigureOnItsLine::typedDownAndAcross_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("path");
    const QMap<QString, Form> all = forms();
    const QMap<QString, Path> ways = paths();
    for (auto f = all.cbegin(); f != all.cend(); ++f)
        for (auto p = ways.cbegin(); p != ways.cend(); ++p)
            if (f->deletes || !p->steps.contains(QStringLiteral("kF10")))
                QTest::newRow(qPrintable(f.key() + QStringLiteral(": ") + p.key())) << f.key() << p.key();
}

void TestFigureOnItsLine::typedDownAndAcross()
{
    QFETCH(QString, form);
    QFETCH(QString, path);
    testing::OpenSet s;
    session();
    seed(s.db());
    const Form f = forms().value(form);
    const Path p = paths().value(path);
    std::unique_ptr<QWidget> w(f.make());
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    grid::DataGrid* g = f.ready(w.get());
    QCOMPARE(testing::gridColumn(g, QStringLiteral("P_ID")), kParts);
    QTableView* v = g->view();
    v->setFocus(Qt::OtherFocusReason);
    g->setCurrentCell(0, f.field);

    const QHash<QString, Qt::Key> keys{{QStringLiteral("Down"), Qt::Key_Down}, {QStringLiteral("Tab"), Qt::Key_Tab},
                                       {QStringLiteral("Return"), Qt::Key_Return}, {QStringLiteral("F10"), Qt::Key_F10}};
    for (const QString& step : p.steps.split(u' ')) {
        const QString arg = step.mid(1);
        if (step.startsWith(u't')) {
            for (const QChar c : arg)
                QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
        } else if (step.startsWith(u'k')) {
            if (arg == QStringLiteral("F10"))
                s.messages.answerNext(QMessageBox::Yes);
            QTest::keyClick(QApplication::focusWidget(), keys.value(arg));
        } else {
            const QModelIndex at = v->model()->index(arg.toInt(), testing::titled(g, f.title));
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(at).center());
        }
        if (p.paced)
            settle();
    }
    settle();

    // The figures the path leaves, line by line (the lines are P1 to P3 in order).
    QMap<QString, QString> expected;
    for (int i = 0; i < kParts.size(); ++i)
        expected[kParts[i]] = QString::number(f.before[i]);
    for (const QString& change : p.changes.split(u' ')) {
        const QStringList c = change.split(u'=');
        if (c[1] == u'-')
            expected.remove(kParts[c[0].toInt()]);
        else
            expected[kParts[c[0].toInt()]] = c[1];
    }
    const auto shown = [&](bool withStock) {
        QStringList out;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QString line = it.key() + u'=' + Fixed4::fromString(it.value()).toString(3);
            if (withStock)
                line += u'@' + Fixed4::fromInt(f.stockAfter(kSeedStock[kParts.indexOf(it.key())], it.value().toInt())).toString(3);
            out << line;
        }
        return out.join(u';');
    };
    QCOMPARE(f.held(w.get()), shown(false));
    if (p.steps.contains(QStringLiteral("kF10")))
        QVERIFY(s.messages.texts().join(u'|').contains(QStringLiteral("删除")));

    s.messages.clear();
    f.post(w.get(), s);
    QCOMPARE(f.booked(w.get()), shown(bool(f.stockAfter)));
    if (f.stockAfter)
        QCOMPARE(testing::checkInvariants(s.db()), QStringList());
    s.messages.answerNext(QMessageBox::Yes); // a question on closing
}

QTEST_MAIN(TestFigureOnItsLine)
#include "tst_figure_on_its_line.moc"
