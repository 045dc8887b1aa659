// The main window: start-up with login, status bar, docked tabs, rights on every menu item,
// function keys, shortcut panel, exit question.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/MainWindow.h"
#include "core/lunar/HolidayGreeting.h"
#include "core/OftenPanel.h"
#include "core/Panels.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/ExternalOpen.h"
#include "platform/IniFile.h"
#include "platform/ProgramExit.h"
#include "platform/forms/UnsavedWork.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QEventLoop>
#include <QTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <stdexcept>

namespace {

// Logs in on the next login dialog.
void loginAs(const QString& name, const QString& password)
{
    testing::onNextModal([=](QWidget* w) {
        auto* dlg = qobject_cast<TF_Login*>(w);
        QVERIFY(dlg);
        dlg->AdvComboBox1->setCurrentIndex(dlg->AdvComboBox1->findText(name));
        dlg->AdvEdit1->setText(password);
        dlg->AdvShapeButton1->click();
    });
}

QStringList tabNames(QTabWidget* pages)
{
    QStringList names;
    for (int i = 1; i < pages->count(); ++i)
        names << pages->widget(i)->objectName();
    return names;
}

} // namespace

namespace {

// A docked window's part that holds work closing would lose.
class PendingWork : public QWidget, public formkit::UnsavedWork {
public:
    using QWidget::QWidget;
    QString unsavedQuestion() const override { return question; }
    QString question;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void startsWithTheOperatorAndTheSet();
    void oneTabPerFormAndClosingGoesBack();
    void functionKeys();
    void operatorRightsDecideWhatOpens();
    void everyMenuItemOpensOrIsRefused();
    void helpAndWebsiteSayWhatTheyCannotDo();
    void shortcutsAndRecentOperations();
    void followsTheDataModule();
    void keyboardReachesTheNavigation();
    void dockedWindowTakesTheFocus();
    void windowAskedForAgainWhileItOpensOpensOnce();
    void escapeStaysWithTheModalDialog();
    void exitAsksFirst(); // closes the window: last

private:
    void closeAllTabs();
    void reloginAs(const QString& name, const QString& password);

    std::unique_ptr<testing::TestHome> m_home;
    std::unique_ptr<testing::MessageRecorder> m_messages;
    std::unique_ptr<testing::CatchProgramEnd> m_end;
    std::unique_ptr<TForm1> m_form;
};

void TestMainWindow::initTestCase()
{
    m_home = std::make_unique<testing::TestHome>();
    m_messages = std::make_unique<testing::MessageRecorder>();
    m_end = std::make_unique<testing::CatchProgramEnd>();
    registerCore(functions::Registry::instance());
    // Built as the program builds it: toolbar, home tab and menus come once the login shows.
    m_form = std::make_unique<TForm1>(nullptr, TForm1::Build::AfterLoginShows);
    // No widget before the login window: the first one wakes the accessibility bridge.
    QVERIFY(m_form->findChildren<QWidget*>().isEmpty());
    loginAs(QStringLiteral("admin"), QString());
    m_form->FormCreate();
    QVERIFY(m_form->findChild<QToolButton*>(QStringLiteral("AdvShapeButton10")));
    // The toolbar's hints: the key and what the button does.
    const QList<std::pair<const char*, const char*>> hints{
        {"AdvShapeButton3", "库存状况\n快捷键是F3\n查看当前库存数量、库存分布情况、进销存变动情况。"},
        {"AdvShapeButton4", "营业报表\n快捷键是F4\n查看当前的日报表、月报表。"},
        {"AdvShapeButton6", "提醒查询\n快捷键是F6\n查看客户还款、会员生日、其它情况的提醒。"},
        {"AdvShapeButton7", "重新登录\n快捷键是F7\n更换其它的操作员。"},
        {"AdvShapeButton16", "退出系统\n快捷键是Esc\n退出本系统。"}};
    for (const auto& [name, tip] : hints)
        QCOMPARE(m_form->findChild<QToolButton*>(QString::fromUtf8(name))->toolTip(), QString::fromUtf8(tip));
    m_form->show();
    m_form->FormShow();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Operators for the rights tests: one with the stock query only, one with nothing.
    db::exec(DM()->ADOConnection1(),
             QStringLiteral("insert into Users(id,U_Name,U_Pass,U_Setup,U_Purchase,U_Sale,U_Wx,U_Kc,U_Money,U_Other) values"
                            "('02','库管','',null,null,null,null,'000000001',null,null),('03','新人','',null,null,null,null,null,null,null)"));
}

void TestMainWindow::followsTheDataModule()
{
    const QSqlDatabase db = DM()->ADOConnection1();
    QTreeWidget* models = m_form->RzTreeView1();
    const int before = models->topLevelItem(0)->childCount();
    {
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','T1','测试车型')"));
        DM()->notifyCategoriesChanged();
        QCOMPARE(models->topLevelItem(0)->childCount(), before); // not before the commit
        tx.commit();
    }
    QCOMPARE(models->topLevelItem(0)->childCount(), before + 1);
    QCOMPARE(models->topLevelItem(0)->child(before)->text(0), QStringLiteral("测试车型"));
    db::exec(db, QStringLiteral("delete from Part_Class where Child_Num='T1'"));
    DM()->notifyCategoriesChanged();
    QCOMPARE(models->topLevelItem(0)->childCount(), before);

    auto* pane = m_form->findChild<QLabel*>(QStringLiteral("RzStatusPane1"));
    const QString name = loginState().UserName;
    loginState().UserName = QStringLiteral("改名");
    QVERIFY(!pane->text().endsWith(QStringLiteral("改名")));
    DM()->notifySessionChanged();
    QCOMPARE(pane->text(), QStringLiteral("当前操作员：改名"));
    loginState().UserName = name;
    DM()->notifySessionChanged();
}

void TestMainWindow::cleanupTestCase()
{
    m_form.reset();
    m_end.reset();
    m_messages.reset();
    m_home.reset();
}

void TestMainWindow::init()
{
    closeAllTabs();
    m_messages->clear();
}

void TestMainWindow::closeAllTabs()
{
    QTabWidget* pages = m_form->AdvPageControl1();
    while (pages->count() > 1) {
        QPointer<QWidget> w = pages->widget(pages->count() - 1);
        DM()->TabClose(pages->count() - 1);
        QTRY_VERIFY(w.isNull());
    }
}

void TestMainWindow::reloginAs(const QString& name, const QString& password)
{
    loginAs(name, password);
    m_form->relogin();
    QCOMPARE(loginState().UserName, name);
}

void TestMainWindow::startsWithTheOperatorAndTheSet()
{
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("RzStatusPane1"))->text(), QStringLiteral("当前操作员：admin"));
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("RzStatusPane2"))->text(), QStringLiteral("当前账套：默认账套"));
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from UseLog where Content='登录程序'")).toInt(), 1);
    QCOMPARE(m_form->AdvPageControl1()->tabText(0), QStringLiteral("功能导航窗口"));
    // The purchasing frame is in front after showing.
    QCOMPARE(m_form->frames()->currentWidget()->objectName(), QStringLiteral("F_Purchase1"));
    QCOMPARE(m_form->RzTreeView1()->topLevelItem(0)->text(0), QStringLiteral("所有车型"));
}

void TestMainWindow::oneTabPerFormAndClosingGoesBack()
{
    QTabWidget* pages = m_form->AdvPageControl1();
    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton3"));
    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton3"));
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_KC_Stock")});
    QCOMPARE(pages->tabText(1), QStringLiteral("库存综合查询"));
    QVERIFY(pages->widget(1)->findChild<QLabel*>(QStringLiteral("PlaceholderLabel"))->text().contains(QStringLiteral("尚未完成")));
    // The menu's stock query opens the same tab.
    m_form->findChild<QAction*>(QStringLiteral("N36"))->trigger();
    QCOMPARE(pages->count(), 2);

    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton4"));
    functions::run(QStringLiteral("Purchase"), QStringLiteral("AdvShapeButton1"));
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->currentIndex(), 3);
    QPointer<QWidget> last = pages->widget(3);
    DM()->TabClose();
    QTRY_VERIFY(last.isNull());
    QCOMPARE(pages->currentIndex(), 2);
    QCOMPARE(pages->widget(2)->objectName(), QStringLiteral("F_yybb"));
}

void TestMainWindow::functionKeys()
{
    QTabWidget* pages = m_form->AdvPageControl1();
    // On the home tab F3 opens the stock query.
    pages->setCurrentIndex(0);
    QTest::keyClick(m_form.get(), Qt::Key_F3);
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_KC_Stock")});
    // With a docked tab active the keys go to its form: F4 opens nothing, Esc closes the form.
    QTest::keyClick(pages->currentWidget(), Qt::Key_F4);
    QCOMPARE(pages->count(), 2);
    QPointer<QWidget> form = pages->currentWidget();
    QTest::keyClick(m_form->findChild<QTabWidget*>(QStringLiteral("AdvPageControl1")), Qt::Key_Escape);
    QTRY_VERIFY(form.isNull());
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(m_messages->shown().isEmpty()); // no exit question
}

void TestMainWindow::operatorRightsDecideWhatOpens()
{
    reloginAs(QStringLiteral("库管"), QString());
    QCOMPARE(m_form->findChild<QLabel*>(QStringLiteral("RzStatusPane1"))->text(), QStringLiteral("当前操作员：库管"));
    QTabWidget* pages = m_form->AdvPageControl1();
    const int recentBefore = db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from Often where zt=2")).toInt();

    m_form->findChild<QToolButton*>(QStringLiteral("AdvShapeButton3"))->click();
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_KC_Stock")});

    QString refusal;
    testing::onNextModal([&](QWidget* w) {
        refusal = w->objectName() + u'|' + w->findChild<QLabel*>(QStringLiteral("Label1"))->text();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    m_form->findChild<QAction*>(QStringLiteral("N19"))->trigger();
    QCOMPARE(refusal, QStringLiteral("F_Popedom|您没有权限操作该功能！"));
    QCOMPARE(tabNames(pages), QStringList{QStringLiteral("F_KC_Stock")});
    // Only the stock query was recorded.
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from Often where zt=2")).toInt(), recentBefore + 1);
    reloginAs(QStringLiteral("admin"), QString());
}

void TestMainWindow::everyMenuItemOpensOrIsRefused()
{
    const QList<QAction*> actions = m_form->menuBar()->findChildren<QAction*>();
    QList<QAction*> items;
    for (QAction* a : actions)
        if (!a->menu() && !a->objectName().isEmpty())
            items << a;
    QCOMPARE(items.size(), 65);

    // With no right at all, every guarded item shows the refusal and opens nothing.
    reloginAs(QStringLiteral("新人"), QString());
    int refused = 0;
    for (QAction* a : items) {
        QString shown;
        testing::ModalWatch watch([&](QWidget* w) {
            shown = w->objectName();
            w->close();
        });
        a->trigger();
        QTest::qWait(20);
        if (shown == QStringLiteral("F_Popedom"))
            ++refused;
        closeAllTabs();
    }
    // Every item but the six that test no right: 修改密码, 升级数据库, 连接数据库, 软件帮助, 维修类别设置, 故障描述设置.
    QCOMPARE(refused, 59);

    // admin opens each: a docked tab, a dialog, or a placeholder tab for what is not built yet.
    reloginAs(QStringLiteral("admin"), QString());
    for (QAction* a : items) {
        if (a->objectName() == QStringLiteral("N47"))
            continue; // the help document is opened by the desktop (helpAndWebsiteSayWhatTheyCannotDo)
        QString dialog;
        testing::ModalWatch watch([&](QWidget* w) {
            dialog = w->objectName();
            w->close();
        });
        const int tabs = m_form->AdvPageControl1()->count();
        a->trigger();
        QTest::qWait(20);
        const bool opened = !dialog.isEmpty() || m_form->AdvPageControl1()->count() == tabs + 1;
        QVERIFY2(opened, qPrintable(a->objectName() + u' ' + a->text()));
        QVERIFY2(dialog != QStringLiteral("F_Popedom"), qPrintable(a->objectName()));
        closeAllTabs();
    }
}

// 软件帮助 and 访问网站 hand their file or address to the desktop; where that cannot be done here
// (no help file, no address, nothing to show it with) they say so.
void TestMainWindow::helpAndWebsiteSayWhatTheyCannotDo()
{
    testing::MessageRecorder messages;
    QList<QUrl> opened;
    bool desktopTakes = false;
    const external::Opener before = external::setOpener([&](const QUrl& url) {
        opened << url;
        return desktopTakes;
    });
    const auto restore = qScopeGuard([&] { external::setOpener(before); });

    QAction* help = m_form->findChild<QAction*>(QStringLiteral("N47"));
    QVERIFY(help);
    const QString doc = apphome::path(QStringLiteral("KorvelDrevola操作说明.doc"));
    QFile::remove(doc);
    help->trigger();
    QVERIFY(messages.last().startsWith(QStringLiteral("没有找到帮助文件：")));
    QVERIFY(opened.isEmpty());
    {
        QFile f(doc);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const auto removeDoc = qScopeGuard([&] { QFile::remove(doc); });
    messages.clear();
    help->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(doc)});
    QVERIFY(messages.last().startsWith(QStringLiteral("无法打开帮助文件：")));
    desktopTakes = true;
    messages.clear();
    help->trigger();
    QCOMPARE(opened.size(), 2);
    QVERIFY(messages.shown().isEmpty());

    auto* web = m_form->findChild<QToolButton*>(QStringLiteral("AdvShapeButton8"));
    QVERIFY(web);
    IniFile ini(apphome::sysSetupIni());
    ini.writeString(QStringLiteral("Form1"), QStringLiteral("WebAddress"), QString());
    web->click();
    QVERIFY(messages.last().startsWith(QStringLiteral("没有设置本软件的网站地址。")));
    QCOMPARE(opened.size(), 2);
    ini.writeString(QStringLiteral("Form1"), QStringLiteral("WebAddress"), QStringLiteral("https://shop.example/help"));
    desktopTakes = false;
    messages.clear();
    web->click();
    QCOMPARE(opened.last(), QUrl(QStringLiteral("https://shop.example/help")));
    QCOMPARE(messages.last(), QStringLiteral("无法打开网站：https://shop.example/help\n本机没有可用的浏览器。"));
    desktopTakes = true;
    messages.clear();
    web->click();
    QCOMPARE(opened.size(), 4);
    QVERIFY(messages.shown().isEmpty());
}

void TestMainWindow::shortcutsAndRecentOperations()
{
    TF_Often* panel = m_form->F_Often1();
    {
        TF_Often_Custom editor;
        editor.ListView1->setCurrentItem(editor.ListView1->topLevelItem(27)); // 库存状况
        QCOMPARE(editor.ListView1->currentItem()->text(0), QStringLiteral("库存状况"));
        for (int i = 0; i < 15; ++i)
            editor.addSelected();
        QCOMPARE(editor.ListView2->topLevelItemCount(), 15);
        editor.addSelected();
        QCOMPARE(m_messages->last(), QStringLiteral("快捷键最多只能定义15个！"));
        QCOMPARE(editor.ListView2->topLevelItemCount(), 15);
        editor.ListView2->setCurrentItem(editor.ListView2->topLevelItem(0));
        editor.removeSelected();
        editor.removeSelected();
        editor.ListView2->clear();
        editor.ListView1->setCurrentItem(editor.ListView1->topLevelItem(27));
        for (int i = 0; i < 8; ++i)
            editor.addSelected();
        editor.save();
    }
    panel->ClearOftenButtons(1);
    panel->LoadShortcutButtons();
    QList<QToolButton*> shortcuts;
    for (QToolButton* b : panel->AdvPanel1->findChildren<QToolButton*>())
        if (b->objectName().startsWith(QStringLiteral("Sp_b_")))
            shortcuts << b;
    QCOMPARE(shortcuts.size(), 8);
    std::sort(shortcuts.begin(), shortcuts.end(), [](auto* a, auto* b) { return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x(); });
    QCOMPARE(shortcuts[6]->pos(), QPoint(664, 24));
    QCOMPARE(shortcuts[7]->pos(), QPoint(28, 113));
    shortcuts[7]->click();
    QCOMPARE(tabNames(m_form->AdvPageControl1()), QStringList{QStringLiteral("F_KC_Stock")});

    // The same function opened three times is one recent button.
    closeAllTabs();
    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton4"));
    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton4"));
    panel->ClearOftenButtons(2);
    panel->LoadRecentButtons();
    QStringList recent;
    for (QToolButton* b : panel->AdvPanel2->findChildren<QToolButton*>())
        recent << b->text();
    QCOMPARE(recent.count(QStringLiteral("营业报表")), 1);
    m_messages->answerNext(QMessageBox::No);
    panel->clearRecent();
    QVERIFY(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from Often where zt=2")).toInt() > 0);
    m_messages->answerNext(QMessageBox::Yes);
    panel->clearRecent();
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from Often where zt=2")).toInt(), 0);
    QCOMPARE(panel->AdvPanel2->findChildren<QToolButton*>().size(), 0);
}

// The widgets Tab visits from start, once round the window, by object name.
QStringList tabWalk(QWidget* start)
{
    start->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 80; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            break;
        visited << w->objectName();
        QTest::keyClick(w, Qt::Key_Tab);
        if (QApplication::focusWidget() == start)
            break;
    }
    return visited;
}

void TestMainWindow::keyboardReachesTheNavigation()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->findChild<QWidget*>(QStringLiteral("SidePanel"))->findChild<QToolButton*>(QStringLiteral("AdvShapeButton10"))->click();
    // From the toolbar's last button Tab goes down every side button, then into the frame in front.
    auto* side = m_form->findChild<QWidget*>(QStringLiteral("SidePanel"));
    const QStringList walk = tabWalk(m_form->findChild<QToolButton*>(QStringLiteral("AdvShapeButton16")));
    QCOMPARE(walk.mid(0, 8), (QStringList{QStringLiteral("AdvShapeButton16"), QStringLiteral("AdvShapeButton10"),
                                          QStringLiteral("AdvShapeButton11"), QStringLiteral("AdvShapeButton12"),
                                          QStringLiteral("AdvShapeButton13"), QStringLiteral("AdvShapeButton14"),
                                          QStringLiteral("AdvShapeButton15"), QStringLiteral("AdvShapeButton1")}));
    // The purchase frame's four buttons, then the tab bar.
    QCOMPARE(walk.mid(8, 4), (QStringList{QStringLiteral("AdvShapeButton2"), QStringLiteral("AdvShapeButton3"),
                                          QStringLiteral("AdvShapeButton4"), QStringLiteral("qt_tabwidget_tabbar")}));
    QVERIFY(!walk.contains(QStringLiteral("AdvShapeButton9"))); // the hidden shortcut panel's button
    // Space on a side button brings its frame, whose button alone is checked; Tab from the last
    // side button goes into the frame in front.
    auto* stock = side->findChild<QToolButton*>(QStringLiteral("AdvShapeButton13"));
    stock->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stock, Qt::Key_Space);
    QCOMPARE(m_form->frames()->currentWidget()->objectName(), QStringLiteral("F_KC1"));
    QStringList checked;
    for (QToolButton* b : side->findChildren<QToolButton*>())
        if (b->isChecked())
            checked << b->objectName();
    QCOMPARE(checked, QStringList{QStringLiteral("AdvShapeButton13")});
    QTest::keyClick(stock, Qt::Key_Space); // again: stays checked
    QVERIFY(stock->isChecked());
    QTest::keyClick(side->findChild<QToolButton*>(QStringLiteral("AdvShapeButton10")), Qt::Key_Space);
    QVERIFY(!stock->isChecked());
    auto* last = side->findChild<QToolButton*>(QStringLiteral("AdvShapeButton15"));
    last->setFocus(Qt::TabFocusReason);
    QTest::keyClick(last, Qt::Key_Tab);
    QVERIFY(m_form->frame(QStringLiteral("F_Purchase1"))->isAncestorOf(QApplication::focusWidget()));

    // The master-data panel's hidden button leaves no empty cell: the shown ones fill the rows
    // in their order, four a row.
    auto* setup = m_form->frame(QStringLiteral("F_Setup1"));
    auto* cells = qobject_cast<QGridLayout*>(setup->findChild<QWidget*>(QStringLiteral("RzPanel1"))->layout());
    QVERIFY(cells);
    QStringList placed;
    for (int i = 0; i < cells->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        cells->getItemPosition(i, &row, &column, &rows, &columns);
        QWidget* b = cells->itemAt(i)->widget();
        if (!b->isHidden())
            placed << QStringLiteral("%1@%2").arg(b->objectName()).arg(row * 4 + column);
    }
    QCOMPARE(placed.size(), 15);
    QCOMPARE(placed.mid(0, 3), (QStringList{"AdvShapeButton1@0", "AdvShapeButton3@1", "AdvShapeButton4@2"}));
    QCOMPARE(placed.last(), QStringLiteral("AdvShapeButton17@14"));
    for (int i = 0; i < placed.size(); ++i)
        QVERIFY2(placed[i].endsWith(QStringLiteral("@%1").arg(i)), qPrintable(placed[i]));
}

namespace {

// A docked window: a button, a hidden and a disabled box, then the boxes the operator types in;
// one that chooses puts the focus on its second box once shown.
class InputForm : public QWidget {
public:
    explicit InputForm(bool choosesSecond) : m_chooses(choosesSecond)
    {
        auto* v = new QVBoxLayout(this);
        v->addWidget(new QPushButton(QStringLiteral("查询"), this));
        auto* hidden = new QLineEdit(this);
        hidden->hide();
        auto* disabled = new QLineEdit(this);
        disabled->setEnabled(false);
        v->addWidget(disabled);
        auto* first = new QLineEdit(this);
        first->setObjectName(QStringLiteral("FirstInput"));
        v->addWidget(first);
        m_second = new QComboBox(this);
        m_second->setObjectName(QStringLiteral("SecondInput"));
        v->addWidget(m_second);
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QWidget::showEvent(e);
        if (m_chooses)
            m_second->setFocus();
    }

private:
    bool m_chooses;
    QComboBox* m_second;
};

QWidget* inputForm(bool choosesSecond) { return new InputForm(choosesSecond); }

} // namespace

void TestMainWindow::dockedWindowTakesTheFocus()
{
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    auto* toolbar = m_form->findChild<QToolButton*>(QStringLiteral("AdvShapeButton3"));
    toolbar->setFocus(Qt::TabFocusReason);
    QWidget* form = m_form->dock(QStringLiteral("F_InputTest"), QStringLiteral("录入"), [] { return inputForm(false); });
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("FirstInput"));
    QCOMPARE(QApplication::focusWidget()->window(), m_form.get());
    // Brought to the front again, it gets the focus back where it was.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SecondInput"));
    toolbar->setFocus(Qt::TabFocusReason);
    m_form->AdvPageControl1()->setCurrentIndex(0);
    QCOMPARE(m_form->dock(QStringLiteral("F_InputTest"), QString(), [] { return inputForm(false); }), form);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SecondInput"));
    // A window that put its focus somewhere itself keeps it. Opened from a button of the home
    // tab, whose page the tab switch leaves, the focus still goes to the first input.
    toolbar->setFocus(Qt::TabFocusReason);
    m_form->dock(QStringLiteral("F_ChoosingTest"), QStringLiteral("录入"), [] { return inputForm(true); });
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SecondInput"));
    QCOMPARE(m_form->AdvPageControl1()->currentWidget()->objectName(), QStringLiteral("F_ChoosingTest"));
    m_form->AdvPageControl1()->setCurrentIndex(0);
    m_form->findChild<QWidget*>(QStringLiteral("SidePanel"))->findChild<QToolButton*>(QStringLiteral("AdvShapeButton10"))->click();
    auto* panelButton = m_form->frame(QStringLiteral("F_Purchase1"))->findChild<QToolButton*>();
    panelButton->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), panelButton);
    m_form->dock(QStringLiteral("F_FromHome"), QStringLiteral("录入"), [] { return inputForm(false); });
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("FirstInput"));
}

void TestMainWindow::windowAskedForAgainWhileItOpensOpensOnce()
{
    // A window that reads while it opens handles events meanwhile, as a reader thread's wait does:
    // a second click on its menu item then arrives while the first is still being made.
    const int tabs = m_form->AdvPageControl1()->count();
    int made = 0;
    QWidget* second = reinterpret_cast<QWidget*>(1);
    const auto create = [&]() -> QWidget* {
        ++made;
        QEventLoop reading;
        QTimer::singleShot(0, [&] {
            second = m_form->dock(QStringLiteral("F_Opening"), QStringLiteral("录入"), [&] {
                ++made;
                return inputForm(false);
            });
            reading.quit();
        });
        reading.exec();
        return inputForm(false);
    };
    QWidget* first = m_form->dock(QStringLiteral("F_Opening"), QStringLiteral("录入"), create);
    QCOMPARE(made, 1);
    QCOMPARE(second, nullptr);
    QCOMPARE(m_form->AdvPageControl1()->count(), tabs + 1);
    QCOMPARE(m_form->AdvPageControl1()->currentWidget(), first);
    // Once made, asking again brings it to the front; a window whose making failed can be asked for again.
    QCOMPARE(m_form->dock(QStringLiteral("F_Opening"), QString(), create), first);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_form->dock(QStringLiteral("F_Failing"), QString(), []() -> QWidget* {
        throw std::runtime_error("no");
    }));
    QVERIFY(m_form->dock(QStringLiteral("F_Failing"), QString(), [] { return inputForm(false); }));
    QCOMPARE(made, 1);
}

void TestMainWindow::exitAsksFirst()
{
    functions::run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton3"));
    m_form->AdvPageControl1()->setCurrentIndex(0);
    m_messages->answerNext(QMessageBox::No);
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QCOMPARE(m_messages->last(), QStringLiteral("是否要退出该系统?"));
    QCOMPARE(m_messages->shown().last().defaultButton, QMessageBox::No);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->AdvPageControl1()->count(), 2);
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from UseLog where Content='退出程序'")).toInt(), 0);

    // A docked window with work to lose (here inside its tab's page) asks its own question first;
    // "否" keeps the program and shows that tab; "是" goes on to the exit question.
    auto* page = new QWidget;
    auto* pending = new PendingWork(page);
    pending->question = QStringLiteral("有配件正在销售是否确认要退出?");
    QTabWidget* pages = m_form->AdvPageControl1();
    pages->addTab(page, QStringLiteral("配件销售"));
    pages->setCurrentIndex(0);
    m_messages->clear();
    m_messages->answerNext(QMessageBox::No);
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QCOMPARE(m_messages->texts(), QStringList{pending->question});
    QVERIFY(m_form->isVisible());
    QCOMPARE(pages->currentWidget(), page);
    m_messages->clear();
    m_messages->answerNext(QMessageBox::Yes);
    m_messages->answerNext(QMessageBox::No);
    m_form->close();
    QCOMPARE(m_messages->texts(), (QStringList{pending->question, QStringLiteral("是否要退出该系统?")}));
    QVERIFY(m_form->isVisible());
    QCOMPARE(pages->count(), 3);
    // Nothing to lose: only the exit question.
    pending->question.clear();
    m_messages->clear();
    m_messages->answerNext(QMessageBox::Yes);
    m_form->close();
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("是否要退出该系统?")});
    QVERIFY(!m_form->isVisible());
    QCOMPARE(db::scalar(DM()->ADOConnection1(), QStringLiteral("select count(*) from UseLog where Content='退出程序'")).toInt(), 1);
}

// A modal dialog (the reminders at start) with the holiday greeting above it: the greeting closed
// by Esc or a click hands the keys back to the dialog, whose Esc closes it. Esc sent to the main
// window meanwhile is not taken as the exit key. The exit question never comes.
void TestMainWindow::escapeStaysWithTheModalDialog()
{
    m_form->AdvPageControl1()->setCurrentIndex(0);
    m_messages->clear();
    for (const bool byKey : {true, false}) {
        QPointer<QDialog> reminders = new QDialog(m_form.get());
        reminders->setAttribute(Qt::WA_DeleteOnClose);
        reminders->setModal(true);
        reminders->show();
        QTRY_COMPARE(QApplication::activeWindow(), reminders.data());
        QPointer<TF_Image_res> g = showHolidayGreeting(QDate(2024, 5, 1), m_form.get());
        QVERIFY(g);
        QTRY_COMPARE(QApplication::activeWindow(), g.data());
        if (byKey)
            QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
        else
            QTest::mouseClick(g->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
        QTRY_VERIFY(g.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), reminders.data());
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        QVERIFY(reminders);
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_Escape);
        QTRY_VERIFY(reminders.isNull());
        QCOMPARE(m_messages->texts(), QStringList());
        QVERIFY(m_form->isVisible());
    }
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
