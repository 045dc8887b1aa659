/*
 * Builds the main window and steers the session from login to exit. FormCreate makes the data
 * module, runs the login dialog and completes the window, whose widgets may be built as late as
 * the dialog's first paint; FormShow then opens the first panel and starts the reminder timers.
 * Menu items and most toolbar buttons name a function by frame and sender and hand it to
 * functions::run, while dock() keeps one tab per form name. An application-wide event filter
 * routes Escape and the function keys, and closeEvent asks about unsaved work before the program
 * may end.
 */
#include "core/MainWindow.h"

#include "core/AccountSetForms.h"
#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/Functions.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/OftenPanel.h"
#include "core/Panels.h"
#include "core/lunar/HolidayGreeting.h"
#include "platform/AppHome.h"
#include "platform/ExternalOpen.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/SingleInstance.h"
#include "platform/forms/UnsavedWork.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Calls back once, after the widget's first paint.
class FirstPaint : public QObject {
public:
    // The object has no parent: its creator must keep it alive until the paint. Destroying it
    // sooner drops the filter and the call.
    FirstPaint(QWidget* widget, std::function<void()> then) : m_then(std::move(then)) { widget->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            watched->removeEventFilter(this);
            // The member is emptied before the call, so a paint that arrives while the callback
            // runs cannot start it again.
            std::exchange(m_then, nullptr)();
        }
        // The filter sees the paint before the widget does, and false lets it go on. Work that
        // must follow the paint has to be queued by the callback, as FormCreate does with a zero
        // timer.
        return false;
    }

private:
    std::function<void()> m_then;
};

// Set by the constructor and cleared by the destructor, so Form1() returns null outside the
// window's lifetime.
TForm1* g_form1 = nullptr;

struct MenuEntry {
    const char* menu;     // object name of the menu
    const char* title;    // its caption
    const char* item;     // object name of the item
    const char* caption;  // the item's caption
    const char* frame;    // the function it runs
    const char* sender;
};

// Rows of one menu must stay together, because buildMenus starts a new menu whenever the menu name
// differs from the row before. Frame and sender must match a place in the function table;
// functions::run finds nothing to open otherwise.
const MenuEntry kMenu[] = {
    {"MenuItem1", "商品进货", "N19", "采购进货", "Purchase", "AdvShapeButton1"},
    {"MenuItem1", "商品进货", "N20", "采购退货", "Purchase", "AdvShapeButton2"},
    {"MenuItem1", "商品进货", "N22", "进退货单查询", "Purchase", "AdvShapeButton3"},
    {"MenuItem1", "商品进货", "N23", "供货商往来账", "Purchase", "AdvShapeButton4"},
    {"MenuItem1", "商品进货", "P_cghz", "采购汇总报表", "Menu", "P_cghz"},
    {"MenuItem1", "商品进货", "p_ghsspxs", "供货商商品销售查询", "Menu", "p_ghsspxs"},
    {"MenuItem1", "商品进货", "p_ghssjgz", "供货商事件跟踪", "Menu", "p_ghssjgz"},
    {"MenuItem1", "商品进货", "p_jjfx", "商品进价分析", "Menu", "p_jjfx"},
    {"MenuItem1", "商品进货", "p_jhyfx", "商品进货月分析", "Menu", "p_jhyfx"},
    {"N13", "配件销售", "N24", "配件销售", "Sale", "AdvShapeButton1"},
    {"N13", "配件销售", "N25", "配件退货", "Sale", "AdvShapeButton2"},
    {"N13", "配件销售", "N65", "返厂维修", "Menu", "N65"},
    {"N13", "配件销售", "N27", "销售单查询", "Sale", "AdvShapeButton3"},
    {"N13", "配件销售", "N28", "客户往来账", "Sale", "AdvShapeButton4"},
    {"N13", "配件销售", "s_xshz", "销售汇总报表", "Menu", "s_xshz"},
    {"N13", "配件销售", "spxsfx", "商品销售跟踪分析", "Menu", "spxsfx"},
    {"N13", "配件销售", "s_khxsfx", "客户销售跟踪分析", "Menu", "s_khxsfx"},
    {"N13", "配件销售", "s_khxfnl", "客户消费能力排行", "Menu", "s_khxfnl"},
    {"N13", "配件销售", "s_zxsptj", "滞销商品查询", "Menu", "s_zxsptj"},
    {"N13", "配件销售", "s_ygxsfx", "员工销售能力", "Menu", "s_ygxsfx"},
    {"N13", "配件销售", "s_khsjgz", "客户事件跟踪", "Menu", "s_khsjgz"},
    {"N13", "配件销售", "s_xsrb", "销售日报", "Menu", "s_xsrb"},
    {"N13", "配件销售", "s_xsyb", "销售月报", "Menu", "s_xsyb"},
    {"N13", "配件销售", "s_xsyfx", "商品销售月分析", "Menu", "s_xsyfx"},
    {"N13", "配件销售", "N50", "经营历程", "Form1", "AdvShapeButton2"},
    {"N15", "维修管理", "N33", "估价单", "WX", "AdvShapeButton1"},
    {"N15", "维修管理", "N34", "维修单", "WX", "AdvShapeButton2"},
    {"N15", "维修管理", "N41", "维修查询", "WX", "AdvShapeButton3"},
    {"N15", "维修管理", "N42", "收款分析", "WX", "AdvShapeButton4"},
    {"N14", "库存管理", "N29", "库存调拨", "KC", "AdvShapeButton1"},
    {"N14", "库存管理", "N30", "库存盘点", "KC", "AdvShapeButton4"},
    {"N14", "库存管理", "N31", "库存报损", "KC", "AdvShapeButton2"},
    {"N14", "库存管理", "N32", "库存报溢", "KC", "AdvShapeButton3"},
    {"N14", "库存管理", "N36", "库存综合查询", "KC", "AdvShapeButton7"},
    {"N14", "库存管理", "N37", "库存调拨查询", "KC", "Label1"},
    {"N14", "库存管理", "N38", "报损报溢查询", "KC", "Label2"},
    {"N14", "库存管理", "N39", "库存报警", "KC", "Label8"},
    {"N14", "库存管理", "kc_kcfbqk", "库存分布情况", "Menu", "kc_kcfbqk"},
    {"N14", "库存管理", "kc_jxcbdqk", "进销存变动情况", "Menu", "kc_jxcbdqk"},
    {"N16", "钱流管理", "N52", "费用支出", "Money1", "AdvShapeButton1"},
    {"N16", "钱流管理", "N53", "其它收入", "Money1", "AdvShapeButton2"},
    {"N16", "钱流管理", "N54", "现金银行", "Money1", "AdvShapeButton3"},
    {"N16", "钱流管理", "N55", "经营情况表", "Money1", "AdvShapeButton4"},
    {"N17", "基本设置", "N56", "配件设置", "Setup", "AdvShapeButton1"},
    {"N17", "基本设置", "MenuItem2", "供货商设置", "Setup", "AdvShapeButton3"},
    {"N17", "基本设置", "MenuItem3", "客户设置", "Setup", "AdvShapeButton4"},
    {"N17", "基本设置", "MenuItem5", "仓库设置", "Setup", "AdvShapeButton5"},
    {"N17", "基本设置", "MenuItem6", "员工设置", "Setup", "AdvShapeButton6"},
    {"N17", "基本设置", "MenuItem7", "操作员设置", "Setup", "AdvShapeButton7"},
    {"N17", "基本设置", "MenuItem9", "付款方式设置", "Menu", "MenuItem9"},
    {"N17", "基本设置", "N43", "维修类别设置", "Menu", "N43"},
    {"N17", "基本设置", "N44", "故障描述设置", "Menu", "N44"},
    {"N17", "基本设置", "MenuItem10", "期初建账", "Menu", "MenuItem10"},
    {"N17", "基本设置", "MenuItem11", "参数设置", "Menu", "MenuItem11"},
    {"N18", "其它操作", "MenuItem12", "数据备份", "Menu", "MenuItem12"},
    {"N18", "其它操作", "N57", "数据恢复", "Menu", "N57"},
    {"N18", "其它操作", "N58", "报表设计", "Menu", "N58"},
    {"N18", "其它操作", "N59", "修改密码", "Menu", "N59"},
    {"N18", "其它操作", "N60", "本单位信息", "Menu", "N60"},
    {"N18", "其它操作", "N61", "查看日志", "Menu", "N61"},
    {"N18", "其它操作", "N62", "系统初始化", "Menu", "N62"},
    {"N18", "其它操作", "N63", "升级数据库", "Menu", "N63"},
    {"N18", "其它操作", "N45", "账套管理", "Menu", "N45"},
    {"N18", "其它操作", "N46", "连接数据库", "Menu", "N46"},
    {"N18", "其它操作", "N47", "软件帮助", "Menu", "N47"},
};

// Goes by type alone: item views count as inputs, so a form may start in its table, and a
// read-only editor counts too.
bool takesInput(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QAbstractItemView*>(w);
}

// isVisibleTo(form) asks whether the widget would show once the form does, so the answer does not
// depend on the form being on screen already. A null widget, or the form itself, is not reachable.
bool reachable(const QWidget* form, const QWidget* w)
{
    return w && form->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(form);
}

// The widget a docked window starts in: where its focus was before it came to the front (its
// own choice, or where the operator left it), an input it focused as it was shown, else its
// first input in Tab order, else the first widget Tab reaches in it. The tab switch itself may
// have put the focus on the window's first widget (a tab bar, a button): that is no choice.
QWidget* startingWidget(QWidget* form, QWidget* before)
{
    if (reachable(form, before))
        return before;
    if (QWidget* now = form->focusWidget(); reachable(form, now) && takesInput(now))
        return now;
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the form, and reachable() drops widgets of other tabs. With a tab bar, a button and a line
    // edit in that order, the line edit is returned; without the line edit, the tab bar is.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (!reachable(form, w))
            continue;
        if (takesInput(w))
            return w;
        if (!first)
            first = w;
    }
    return first;
}

// Keys the main window hands to the form of the active docked tab.
bool isFormKey(int key)
{
    return key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F9);
}

} // namespace

TForm1* Form1() { return g_form1; }

// The properties only label the opener. The click handlers in this window carry their own copies
// of frame and sender, so changing a property later does not change what a click opens.
void markFunction(QObject* opener, const QString& frame, const QString& sender)
{
    opener->setProperty(kFunctionFrame, frame);
    opener->setProperty(kFunctionSender, sender);
}

TForm1::TForm1(QWidget* parent, Build build) : QMainWindow(parent)
{
    g_form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("[Korvel]Drevola v6.5"));
    QApplication::setApplicationDisplayName(QStringLiteral("[Korvel]维修管理"));

    // Without Build::Now the pages, toolbar and status panes do not exist until buildWindow runs,
    // which is why later code tests m_built or m_pages before using them.
    if (build == Build::Now)
        buildWindow();

    startSmsLogin = [this] {
        buildWindow(); // the status pane it reports to
        login::startSmsLogin(RzStatusPane3, this);
    };

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] {
        // The form is looked up when the timer fires, so it may be registered after this
        // constructor. With none registered nothing happens.
        const functions::FormFactory f = functions::Registry::instance().form(QStringLiteral("TF_Remind"));
        if (!f)
            return;
        // The pointer deletes the dialog as soon as exec() returns; otherwise it would stay as a
        // child of the main window until exit.
        std::unique_ptr<QWidget> dlg(f(this));
        if (auto* d = qobject_cast<QDialog*>(dlg.get()))
            d->exec();
    });
    Timer_jrtx = new QTimer(this);
    Timer_jrtx->setObjectName(QStringLiteral("Timer_jrtx"));
    Timer_jrtx->setSingleShot(true);
    Timer_jrtx->setInterval(5000);
    connect(Timer_jrtx, &QTimer::timeout, this, [this] {
        // Tested and called only when the timer fires, so the function assigned below can be
        // replaced or emptied until then.
        if (holidayGreeting)
            holidayGreeting(this);
    });

    holidayGreeting = [](QWidget* parent) { showHolidayGreeting(QDate::currentDate(), parent); };

    IdUDPServer1 = new guard::UdpListener(this);
    functions::setDockHost(this);
    // Installed on the application so that key presses are seen whichever child has the focus.
    // eventFilter therefore runs for the events of every object in this thread, and its cheap type
    // test has to come first.
    qApp->installEventFilter(this);
    resize(1024, 720);
}

void TForm1::makeTrees()
{
    // Both trees are made together, so testing one is enough. The login callbacks, buildWindow and
    // the categoriesChanged handler each call this, and whichever comes first does the work.
    if (m_partClassTree)
        return;
    m_partClassTree = new QTreeWidget(this);
    m_partClassTree->setObjectName(QStringLiteral("RzTreeView1"));
    m_partClassTree->hide();
    m_customerTypeTree = new QTreeWidget(this);
    m_customerTypeTree->setObjectName(QStringLiteral("RzTreeView2"));
    m_customerTypeTree->hide();
}

login::Targets TForm1::loginTargets()
{
    // The trees are handed over as callbacks, so they are not created until the login sequence
    // asks for them. startSmsLogin is copied as it stands at this moment.
    return {[this] {
                makeTrees();
                return m_partClassTree;
            },
            [this] {
                makeTrees();
                return m_customerTypeTree;
            },
            startSmsLogin};
}

void TForm1::buildPages()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* AdvPanel1 = new QWidget(central);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    AdvPanel1->setFixedHeight(106);
    layout->addWidget(AdvPanel1);
    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("AdvPageControl1"));
    m_pages->setTabsClosable(true);
    // A tab's title shows whole; tabs beyond the width scroll.
    m_pages->setElideMode(Qt::ElideNone);
    m_pages->setUsesScrollButtons(true);
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);

    auto* toolbar = new QHBoxLayout(AdvPanel1);
    // toolButton and buildToolbar get the layout back through this property, having found the
    // panel by its object name.
    AdvPanel1->setProperty("toolbarLayout", QVariant::fromValue<QObject*>(toolbar));
    // Pages and data module can come in either order. Built in the constructor, the pages wait for
    // FormCreate to attach them; built later, they find m_dm here. Either way attachPages runs
    // once; a second connection would call TabClose twice for one click.
    if (m_dm)
        attachPages();
}

void TForm1::attachPages()
{
    m_dm->setPageControl(m_pages);
    connect(m_pages, &QTabWidget::tabCloseRequested, m_dm, [this](int index) { m_dm->TabClose(index); });
}

void TForm1::buildWindow()
{
    if (m_built)
        return;
    // Set before the work starts, so a nested or repeated call returns at once. The constructor,
    // the queued first-paint call, the SMS start and FormCreate can all ask for the build.
    m_built = true;
    makeTrees();
    // The order matters: buildPages makes the panel that buildToolbar fills and the tab widget
    // that buildHomeTab adds to, and buildHomeTab looks up the toolbar's last button to continue
    // the Tab order from it.
    buildPages();
    buildToolbar();
    buildHomeTab();
    buildMenus();
    buildStatusBar();
}

void TForm1::buildStatusBar()
{
    RzClockStatus1 = new QLabel(this);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(145);
    RzStatusPane1 = new QLabel(this);
    RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
    RzStatusPane1->setFixedWidth(184);
    RzStatusPane2 = new QLabel(this);
    RzStatusPane2->setObjectName(QStringLiteral("RzStatusPane2"));
    RzStatusPane2->setFixedWidth(232);
    RzStatusPane3 = new QLabel(this);
    RzStatusPane3->setObjectName(QStringLiteral("RzStatusPane3"));
    Label1 = new QLabel(QStringLiteral("<a href=\"switch\" style=\"color:blue\">点击更换账套</a>"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    statusBar()->setObjectName(QStringLiteral("RzStatusBar1"));
    statusBar()->addWidget(RzClockStatus1);
    statusBar()->addWidget(RzStatusPane1);
    statusBar()->addWidget(RzStatusPane2);
    statusBar()->addWidget(RzStatusPane3, 1);
    statusBar()->addPermanentWidget(Label1);
    connect(Label1, &QLabel::linkActivated, this,
            [this] { accountsets::switchFromUi(accountsets::SwitchFrom::StatusBar, this); });
    auto* clock = new QTimer(this);
    const auto tick = [this] { RzClockStatus1->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))); };
    connect(clock, &QTimer::timeout, this, tick);
    // Shows the time at once; the timer's first tick comes only a second later.
    tick();
    clock->start(1000);
}

TForm1::~TForm1()
{
    qApp->removeEventFilter(this);
    // The host and the global pointer are cleared only while they still point here, so a newer
    // window that has taken over keeps them.
    if (functions::dockHost() == this)
        functions::setDockHost(nullptr);
    if (g_form1 == this)
        g_form1 = nullptr;
}

QToolButton* TForm1::toolButton(const QString& name, const QString& text, const QString& hint, const QString& note)
{
    auto* panel = findChild<QWidget*>(QStringLiteral("AdvPanel1"));
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setText(text);
    // The tip has up to three lines: text, shortcut hint and note. A note equal to the text is
    // dropped, so the customer button shows just its name and the F2 hint.
    QStringList tip{text};
    if (!hint.isEmpty())
        tip << hint;
    if (!note.isEmpty() && note != text)
        tip << note;
    b->setToolTip(tip.join(u'\n'));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(72, 72);
    b->setAutoRaise(true);
    qobject_cast<QHBoxLayout*>(panel->property("toolbarLayout").value<QObject*>())->addWidget(b);
    return b;
}

void TForm1::buildToolbar()
{
    // The lambda captures the bare char pointers, which must outlive the button. String literals
    // do; text from a temporary would not.
    const auto runFn = [this](QToolButton* b, const char* frame, const char* sender) {
        markFunction(b, QString::fromUtf8(frame), QString::fromUtf8(sender));
        connect(b, &QToolButton::clicked, this,
                [this, frame, sender] { functions::run(QString::fromUtf8(frame), QString::fromUtf8(sender), this); });
    };
    // A button's object name need not be its function's sender: AdvShapeButton2 opens the function
    // at Setup, AdvShapeButton4. The object names matter as well, since eventFilter builds them
    // from the number of the function key.
    runFn(toolButton(QStringLiteral("AdvShapeButton2"), QStringLiteral("客户管理"), QStringLiteral("快捷键是F2"),
                     QStringLiteral("客户管理")), "Setup",
          "AdvShapeButton4");
    runFn(toolButton(QStringLiteral("AdvShapeButton3"), QStringLiteral("库存状况"), QStringLiteral("快捷键是F3"),
                     QStringLiteral("查看当前库存数量、库存分布情况、进销存变动情况。")), "Form1",
          "AdvShapeButton3");
    runFn(toolButton(QStringLiteral("AdvShapeButton4"), QStringLiteral("营业报表"), QStringLiteral("快捷键是F4"),
                     QStringLiteral("查看当前的日报表、月报表。")), "Form1",
          "AdvShapeButton4");
    runFn(toolButton(QStringLiteral("AdvShapeButton5"), QStringLiteral("销售排行"), QString()), "Form1", "AdvShapeButton5");
    runFn(toolButton(QStringLiteral("AdvShapeButton6"), QStringLiteral("提醒查询"), QStringLiteral("快捷键是F6"),
                     QStringLiteral("查看客户还款、会员生日、其它情况的提醒。")), "Form1",
          "AdvShapeButton6");
    connect(toolButton(QStringLiteral("AdvShapeButton7"), QStringLiteral("重新登录"), QStringLiteral("快捷键是F7"),
                       QStringLiteral("更换其它的操作员。")),
            &QToolButton::clicked, this, &TForm1::relogin);
    connect(toolButton(QStringLiteral("AdvShapeButton8"), QStringLiteral("访问网站"), QString()), &QToolButton::clicked, this,
            &TForm1::visitWebsite);
    runFn(toolButton(QStringLiteral("AdvShapeButton1"), QStringLiteral("短信群发"), QString()), "Form1", "AdvShapeButton1");
    // close() leads to closeEvent, so this button gets the same questions as any other way of
    // closing the window.
    connect(toolButton(QStringLiteral("AdvShapeButton16"), QStringLiteral("退出系统"), QStringLiteral("快捷键是Esc"),
                       QStringLiteral("退出本系统。")),
            &QToolButton::clicked, this, &QWidget::close);
    qobject_cast<QHBoxLayout*>(findChild<QWidget*>(QStringLiteral("AdvPanel1"))->property("toolbarLayout").value<QObject*>())->addStretch();
}

void TForm1::buildHomeTab()
{
    auto* home = new QWidget;
    home->setObjectName(QStringLiteral("AdvTabSheet1"));
    auto* row = new QHBoxLayout(home);
    row->setContentsMargins(0, 0, 0, 0);
    auto* side = new QWidget(home);
    side->setObjectName(QStringLiteral("SidePanel"));
    side->setFixedWidth(183);
    auto* sideLayout = new QVBoxLayout(side);
    m_frames = new QStackedWidget(home);
    m_frames->setObjectName(QStringLiteral("FunctionFrames"));
    row->addWidget(side);
    row->addWidget(m_frames, 1);

    m_setup = new TF_Setup;
    m_often = new TF_Often;
    struct Group {
        const char* button;
        const char* caption;
        QWidget* frame;
    };
    const auto makeFrame = [](const char* name, const char* frame, const char* title) -> QWidget* {
        // A subsystem may build its own panel ("TF_" + frame); otherwise the plain frame.
        const QString cls = QStringLiteral("TF_") + QString::fromUtf8(frame);
        // The registry is asked while the window is being built, so a subsystem's own panel must
        // be registered before buildWindow runs. The panel is made without a parent; the stacked
        // widget takes ownership when it is added.
        if (const functions::FormFactory own = functions::Registry::instance().form(cls)) {
            QWidget* f = own(nullptr);
            // Whatever name the panel gave itself is replaced, so frame() finds it by the same
            // name as a plain frame.
            f->setObjectName(QString::fromUtf8(name));
            return f;
        }
        auto* f = new TF_FunctionFrame(QString::fromUtf8(frame), QString::fromUtf8(title));
        f->setObjectName(QString::fromUtf8(name));
        return f;
    };
    const Group groups[] = {
        {"AdvShapeButton10", "商品进货", makeFrame("F_Purchase1", "Purchase", "商品进货")},
        {"AdvShapeButton11", "配件销售", makeFrame("F_Sale1", "Sale", "配件销售")},
        {"AdvShapeButton12", "维修管理", makeFrame("F_wx1", "WX", "维修管理")},
        {"AdvShapeButton13", "库存管理", makeFrame("F_KC1", "KC", "库存管理")},
        {"AdvShapeButton14", "钱流管理", makeFrame("F_Money1", "Money1", "钱流管理")},
        {"AdvShapeButton15", "基本设置", m_setup},
        {"AdvShapeButton9", "快捷操作", m_often},
    };
    // No button group: Tab stops at every button (a group offers only one); bringFrame keeps the
    // button of the frame in front checked.
    for (const Group& g : groups) {
        m_frames->addWidget(g.frame);
        auto* b = new QToolButton(side);
        b->setObjectName(QString::fromUtf8(g.button));
        b->setText(QString::fromUtf8(g.caption));
        b->setCheckable(true);
        b->setMinimumSize(160, 44);
        // bringFrame compares this property with the frame in front to decide which button is
        // checked.
        b->setProperty("frame", QVariant::fromValue<QObject*>(g.frame));
        m_sideButtons << b;
        sideLayout->addWidget(b);
        QWidget* frame = g.frame;
        const bool often = frame == m_often;
        connect(b, &QToolButton::clicked, this, [this, frame, often] {
            // The shortcut panel is cleared and reloaded on each click, so it shows the recent
            // operations of that moment.
            if (often) {
                m_often->ClearOftenButtons(2);
                m_often->LoadRecentButtons();
            }
            bringFrame(frame);
        });
        if (often)
            b->hide(); // nothing shows the shortcut panel's button
    }
    sideLayout->addStretch();
    m_pages->addTab(home, QStringLiteral("功能导航窗口"));
    // The home tab cannot be closed. The style decides on which side the close button sits, so
    // both sides are cleared. Loops over docked forms start at index 1 because the home tab stays
    // at 0.
    m_pages->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_pages->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    // Tab goes from the toolbar down the side buttons, then into the frame in front.
    QWidget* before = findChild<QToolButton*>(QStringLiteral("AdvShapeButton16"));
    // Each call links one pair: AdvShapeButton16 to the first side button, that one to the second,
    // and so on. setTabOrder needs both widgets in the same window, so the home tab must already
    // have been added to m_pages.
    for (QToolButton* b : std::as_const(m_sideButtons)) {
        if (before)
            setTabOrder(before, b);
        before = b;
    }
    connect(m_pages->tabBar(), &QTabBar::tabBarDoubleClicked, this, [this](int index) {
        // An index of -1 means the empty part of the bar and 0 is the home tab; neither closes
        // anything.
        if (index > 0 && index == m_pages->currentIndex() && m_dm)
            m_dm->TabClose(index);
    });
}

void TForm1::bringFrame(QWidget* frame)
{
    m_frames->setCurrentWidget(frame);
    // A checkable button toggles itself when clicked, so clicking the button of the frame already
    // in front would uncheck it. This loop sets every button again and restores the check.
    for (QToolButton* b : std::as_const(m_sideButtons))
        b->setChecked(b->property("frame").value<QObject*>() == frame);
}

QWidget* TForm1::frame(const QString& objectName) const
{
    // m_frames is made by buildHomeTab, so the window must be built before this is called. An
    // unknown name gives null.
    for (int i = 0; i < m_frames->count(); ++i)
        if (m_frames->widget(i)->objectName() == objectName)
            return m_frames->widget(i);
    return nullptr;
}

void TForm1::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* current = nullptr;
    for (const MenuEntry& e : kMenu) {
        const QString menuName = QString::fromUtf8(e.menu);
        // A change of menu name opens the next menu: the first N13 row, following the MenuItem1
        // rows, adds the second one.
        if (!current || current->objectName() != menuName) {
            current = menuBar()->addMenu(QString::fromUtf8(e.title));
            current->setObjectName(menuName);
        }
        QAction* a = current->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromUtf8(e.item));
        const QString frame = QString::fromUtf8(e.frame), sender = QString::fromUtf8(e.sender);
        markFunction(a, frame, sender);
        connect(a, &QAction::triggered, this, [this, frame, sender] { functions::run(frame, sender, this); });
    }
}

QWidget* TForm1::dock(const QString& objectName, const QString& caption, const std::function<QWidget*()>& create)
{
    for (int i = 1; i < m_pages->count(); ++i)
        if (QWidget* form = m_pages->widget(i); form->objectName() == objectName) {
            // Read before the switch, because changing tabs can move the focus inside the form.
            QWidget* before = form->focusWidget();
            m_pages->setCurrentIndex(i);
            focusDocked(form, before);
            return form;
        }
    // A window may read while it opens, and events (a second click on its menu item) are handled
    // meanwhile: the same window is not opened twice.
    if (m_opening.contains(objectName))
        return nullptr;
    m_opening.insert(objectName);
    QWidget* form = nullptr;
    try {
        form = create();
    } catch (...) {
        // The name must go even when create() throws; left in the set, it would make every later
        // attempt return null and the form could not be opened again.
        m_opening.remove(objectName);
        throw;
    }
    m_opening.remove(objectName);
    QWidget* before = form->focusWidget();
    // The form takes the name it was asked for, which the loop above compares the next time. Its
    // focus is read first, before adding the tab can change it.
    form->setObjectName(objectName);
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (m_dm)
        form->installEventFilter(m_dm);
    const int index = m_pages->addTab(form, caption.isEmpty() ? form->windowTitle() : caption);
    m_pages->setCurrentIndex(index);
    focusDocked(form, before);
    return form;
}

void TForm1::focusDocked(QWidget* form, QWidget* before)
{
    // The operator goes on typing in the window just opened, whatever opened it.
    if (QWidget* w = startingWidget(form, before))
        w->setFocus(Qt::OtherFocusReason);
}

void TForm1::FormCreate()
{
    IdUDPServer1->listen(); // a port that cannot be bound is ignored
    m_dm = new TDM(this);
    // Pages built in the constructor are attached here; otherwise buildPages does it when it runs.
    if (m_pages)
        attachPages();
    // Connected before DataModuleCreate, so a signal sent while it runs is not missed.
    connect(m_dm, &TDM::sessionChanged, this, &TForm1::showStatus);
    connect(m_dm, &TDM::categoriesChanged, this, [this] {
        makeTrees();
        m_dm->LoadTree(m_partClassTree, categorytree::CategoryTable::Part_Class);
        m_dm->LoadTree(m_customerTypeTree, categorytree::CategoryTable::Customer_Type);
    });
    accountsets::installStartupUi(*m_dm);
    m_dm->DataModuleCreate();

    try {
        TF_Login dlg(*m_dm, loginTargets(), this);
        std::unique_ptr<FirstPaint> painted;
        // With the window not built yet, the dialog's first paint queues buildWindow. It then runs
        // in the dialog's own event loop, so the login box is on screen before the longer work
        // starts.
        if (!m_built)
            painted = std::make_unique<FirstPaint>(&dlg, [this] { QTimer::singleShot(0, this, &TForm1::buildWindow); });
        if (dlg.exec() != QDialog::Accepted)
            program::end(0);
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("打开数据库错误：") + e.text());
        program::end(0);
    }
    // Does nothing when the queued build has already run, and catches a login that finished before
    // it. showStatus follows because calls made before the build had no panes to write to.
    buildWindow();
    showStatus();

    try {
        m_dm->loadParameters();
    } catch (const std::exception&) {
        msg::show({msg::kInfoCaption, QStringLiteral("程序在运行中出现异常，将退出系统！"), QMessageBox::Critical, QMessageBox::Ok,
                   QMessageBox::Ok},
                  this);
        program::end(0);
    }
    try {
        m_dm->loadCompany();
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
    }
}

void TForm1::FormShow()
{
    // A click instead of a direct bringFrame call runs the button's own handler, which brings the
    // purchase panel to the front and checks the button.
    if (auto* b = findChild<QToolButton*>(QStringLiteral("AdvShapeButton10")))
        b->click();
    // The reminder is on unless the ini file turns it off, since a missing key reads as true.
    if (IniFile(apphome::sysSetupIni()).readBool(QStringLiteral("F_Remind"), QStringLiteral("CheckBox1"), true))
        Timer2->start();
    Timer_jrtx->start();
}

void TForm1::showStatus()
{
    // sessionChanged can arrive before the window is built, when the panes do not exist.
    // FormCreate calls again after the build.
    if (!m_built)
        return;
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + loginState().UserName);
    RzStatusPane2->setText(QStringLiteral("当前账套：") + loginState().AccountName);
}

void TForm1::visitWebsite()
{
    // Only web addresses are opened.
    const QString text = IniFile(apphome::sysSetupIni()).readString(QStringLiteral("Form1"), QStringLiteral("WebAddress")).trimmed();
    const QUrl url(text);
    // An unset address is empty and therefore not valid. One written without its scheme is refused
    // as well, because scheme() is then empty.
    if (!url.isValid() || (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))) {
        msg::info(QStringLiteral("没有设置本软件的网站地址。\n可在 SysSetup.ini 的 [Form1] 中以 WebAddress 设置。"), msg::kInfoCaption, this);
        return;
    }
    if (!external::open(url))
        msg::info(QStringLiteral("无法打开网站：") + text + QStringLiteral("\n本机没有可用的浏览器。"), msg::kInfoCaption, this);
}

void TForm1::relogin()
{
    TF_Login dlg(*m_dm, loginTargets(), this);
    // There is no way back to the previous operator: leaving this dialog without a login ends the
    // program.
    if (dlg.exec() != QDialog::Accepted)
        program::end(0);
    RzStatusPane1->setText(QStringLiteral("当前操作员：") + loginState().UserName);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Once a close has been agreed to, a further close event passes without asking, backing up or
    // logging again.
    if (m_closing) {
        event->accept();
        return;
    }
    // A docked window with work to lose asks its own question first; "否" keeps it, shown.
    for (int i = 1; m_pages && i < m_pages->count(); ++i) {
        QWidget* page = m_pages->widget(i);
        QList<QWidget*> parts = page->findChildren<QWidget*>();
        // The page or any widget inside it may hold unsaved work, so each one is tested, the page
        // first. An empty question means there is nothing to lose, and the first refusal stops the
        // close.
        parts.prepend(page);
        for (QWidget* part : parts) {
            const auto* work = dynamic_cast<const formkit::UnsavedWork*>(part);
            const QString question = work ? work->unsavedQuestion() : QString();
            if (question.isEmpty())
                continue;
            m_pages->setCurrentIndex(i);
            if (!msg::ask(question, msg::kQuestionCaption, this)) {
                event->ignore();
                return;
            }
        }
    }
    if (!msg::ask(QStringLiteral("是否要退出该系统?"), msg::kQuestionCaption, this)) {
        event->ignore();
        return;
    }
    // Runs only after every question has been answered with yes, so a cancelled close makes no
    // backup.
    if (exitBackup)
        exitBackup();
    try {
        if (m_dm)
            m_dm->WriteLog(QStringLiteral("退出程序"));
    } catch (const db::DbError& e) {
        // A log line that cannot be written is reported but does not keep the program open.
        showUnexpectedError(e.text());
    }
    m_closing = true;
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are left alone before the build, when there is no tab widget, while a modal dialog is
    // open, and for widgets of other windows. m_forwardingKey lets the copy sent below pass
    // through this same filter.
    if (event->type() == QEvent::KeyPress && m_built && !m_forwardingKey && QApplication::activeModalWidget() == nullptr
        && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (isFormKey(ke->key())) {
            const int index = m_pages->currentIndex();
            if (index > 0) {
                QWidget* form = m_pages->widget(index);
                // The key has already reached the form, by focus or on its way up from a child, so
                // normal handling goes on.
                if (watched == form)
                    return false;
                // Keys the form ignores travel up to its parents: they are not sent back to it.
                QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text());
                m_forwardingKey = true;
                QCoreApplication::sendEvent(form, &copy);
                m_forwardingKey = false;
                // The original is consumed: the focused widget does not get Escape or F1 to F9
                // itself while a docked form is in front; the form gets the copy instead.
                return true;
            }
            switch (ke->key()) {
            case Qt::Key_Escape:
                // With the home tab in front, Escape asks to leave the program.
                close();
                return true;
            case Qt::Key_F2:
            case Qt::Key_F3:
            case Qt::Key_F4:
            case Qt::Key_F6:
            case Qt::Key_F7: {
                // The key codes are consecutive: F2 gives 2 and the name AdvShapeButton2, F7 gives
                // 7 and AdvShapeButton7.
                const int n = ke->key() - Qt::Key_F1 + 1;
                if (auto* b = findChild<QToolButton*>(QStringLiteral("AdvShapeButton%1").arg(n)))
                    b->click();
                return true;
            }
            // F1, F5, F8 and F9 end here: with the home tab in front they are swallowed and do
            // nothing.
            default:
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
