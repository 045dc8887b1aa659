/*
 * Builds a tabbed window for sending text messages: account and template settings, a customer list
 * to pick recipients from, a free send to typed or imported numbers, and a log of past sends.
 * Account, switches and template texts come from the database when the window is built; later
 * edits go back to the database and into the shared login state. The customer page passes phone
 * numbers to the free-send page, where the content is checked by the gateway before the send and
 * the outcome is written to the log. Gateway calls run inside a busy call with m_busy set, and
 * while that flag is set the window refuses to close. A server list is fixed at login from the
 * chosen network and decides, together with the list in use, whether the warning about plain http
 * is visible.
 */
#include "customers/SmsForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/SmsDialogs.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/sms/HttpSmsGateway.h"
#include "platform/sms/SmsBusy.h"
#include "platform/sms/SmsGateway.h"
#include "platform/grid/DateColumns.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace customers;

namespace {

// Shared by the balance query and the content check, so both answer the gateway's not-logged-in
// code in the same words.
const QString kNotLoggedIn = QStringLiteral("用户未登录，请先登录！");

// The titles are Chinese literals held in plain char arrays, so both strings go through fromUtf8.
// The column comes back by value, which lets callers chain withWidth and footerCount onto it.
grid::Column col(const char* field, const char* title)
{
    return grid::Column(QString::fromUtf8(field), QString::fromUtf8(title));
}

// Lines as the memo lists them: none for an empty text, no line after a closing line break.
QStringList memoLines(const QString& text)
{
    // Splitting an empty text would give one empty string, which the counter would show as one
    // number, so this case ends early.
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty last entry is dropped: "138\n" splits into two parts and leaves one line,
    // while "138\n\n" splits into three and leaves two, the blank one included. Blank lines in the
    // middle stay, which keeps a list index equal to the block number in the memo.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The trimmed number list of an import dialog that closed with OK.
template <class Dialog>
std::optional<QString> runImport(QWidget* parent)
{
    // The dialog lives on the stack, so its memo has to be read before the function returns. A
    // cancelled dialog gives nullopt, which lets the caller keep its present list; OK with an
    // empty memo gives an empty string, which clears it.
    Dialog dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Memo1->toPlainText().trimmed();
}

} // namespace

// Returns a reference to one function object that lasts for the whole program, so assigning
// through it replaces the server lists for later callers too. The argument is the index of the
// network box, 0 or 1.
std::function<QString(int)>& TF_SMS::serverList()
{
    // The built-in lists: one server for "网通用户", two for "电信用户" (a gateway on this machine),
    // over https.
    static std::function<QString(int)> list = [](int net) {
        // Servers within one list are separated by semicolons. Index 1 gives the list of two, and
        // whatever else is passed, including -1 for no selection, gives the single server.
        return net == 1 ? QStringLiteral("https://127.0.0.1:8800;https://127.0.0.1:8801") : QStringLiteral("https://127.0.0.1:8800");
    };
    return list;
}

const QString TF_SMS::kPlainWarning = QStringLiteral("短信网关的连接未加密（http），用户名、密码和短信内容以明文传送");

void TF_SMS::showPlainWarning()
{
    // Two lists are tested because they can differ: the one for the network now chosen in the box,
    // and the one in the login state, which stays as it was until the next login. Choosing an
    // https network therefore doesn't hide the warning while a plain http list is still in use.
    // The function object is tested first because calling an empty std::function throws.
    const bool plainList = serverList() && sms::hasPlainServer(serverList()(ComboBox1->currentIndex()));
    LabelPlain->setVisible(plainList || sms::hasPlainServer(loginState().SmsGateway));
}

// The sink starts out empty, so callers must test it before the call, as the balance query does.
// Whoever wants the login and balance line assigns a function here.
std::function<void(const QString&)>& TF_SMS::statusSink()
{
    static std::function<void(const QString&)> sink;
    return sink;
}

// Works in three stages whose order matters: build the pages, load the stored values, then connect
// most of the handlers. Loading before connecting keeps the filled-in values from starting
// handlers as if a user had entered them. The current date is taken once here, so both date boxes
// start on the same day even when midnight passes during construction.
TF_SMS::TF_SMS(QWidget* parent) : QDialog(parent), m_today(QDate::currentDate())
{
    setObjectName(QStringLiteral("F_SMS"));
    setWindowTitle(QStringLiteral("短信群发"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1, 1);

    // --- 短信设置
    auto* settings = new QWidget(PageControl1);
    settings->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(settings, QStringLiteral("短信设置"));
    auto* account = new QGroupBox(QStringLiteral("短信帐号"), settings);
    Rows acc(account);
    AdvEdit1 = acc.edit(QStringLiteral("AdvEdit1"), QStringLiteral("用户名称："));
    AdvEdit2 = acc.passwordEdit(QStringLiteral("AdvEdit2"), QStringLiteral("用户密码："));
    ComboBox1 = combo(account, QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("网通用户"), QStringLiteral("电信用户")});
    acc.add(QStringLiteral("网络类型："), ComboBox1);
    BitBtn1 = button(account, QStringLiteral("BitBtn1"), QStringLiteral("登录"));
    BitBtn2 = button(account, QStringLiteral("BitBtn2"), QStringLiteral("显示余额"));
    BitBtn10 = button(account, QStringLiteral("BitBtn10"), QStringLiteral("修改密码"));
    acc.across(row({BitBtn1, BitBtn2, BitBtn10}, {}));
    Label18 = label(account, QStringLiteral("Label18"), {});
    acc.add(QStringLiteral("剩余条数："), Label18);
    CheckBox5 = check(account, QStringLiteral("CheckBox5"), QStringLiteral("软件启动时自动登录"));
    acc.under(CheckBox5);
    // Shown while a server of the list in use or of the chosen network is plain http.
    LabelPlain = label(account, QStringLiteral("LabelPlain"), kPlainWarning);
    LabelPlain->setWordWrap(true);
    LabelPlain->setStyleSheet(QStringLiteral("color: #c00000"));
    acc.under(LabelPlain);
    // This one is connected before loading, so restoring the network already refreshes the
    // warning. LabelPlain must exist by then, which is why the connection comes after its
    // creation.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TF_SMS::showPlainWarning);

    auto* test = new QGroupBox(QStringLiteral("测试短信"), settings);
    Rows tst(test);
    AdvEdit3 = tst.edit(QStringLiteral("AdvEdit3"), QStringLiteral("手机号码："));
    AdvEdit4 = tst.edit(QStringLiteral("AdvEdit4"), QStringLiteral("发送内容："));
    BitBtn3 = button(test, QStringLiteral("BitBtn3"), QStringLiteral("发送"));
    Label4 = label(test, QStringLiteral("Label4"), {});
    Label4->setWordWrap(true);
    tst.under(BitBtn3, Label4);

    auto* tmpl = new QGroupBox(QStringLiteral("短信模板"), settings);
    auto* tg = new QGridLayout(tmpl);
    struct Design {
        SmsTemplate kind;
        const char* check;
        const char* caption;
        const char* memo;
        const char* save;
        const char* clear;
        bool strict;
    };
    // Each row ties one message kind to its object names, caption and checking rule. The flag at
    // the end becomes TemplateSet::strict and decides whether saveTemplate looks for illegal
    // characters. The row count must match the loops over five entries here and below.
    const Design designs[] = {
        {SmsTemplate::Hysr, "CheckBox1", "会员生日提醒发送短信", "Memo1", "BitBtn4", "BitBtn5", true},
        {SmsTemplate::Hyjf, "CheckBox2", "会员交费时发送短信", "Memo2", "BitBtn6", "BitBtn7", true},
        {SmsTemplate::Hyxf, "CheckBox3", "客户车辆维修完成时发送短信", "Memo3", "BitBtn8", "BitBtn9", true},
        {SmsTemplate::Dhjf, "CheckBox4", "会员兑换积分时发送短信", "Memo8", "BitBtn11", "BitBtn12", false},
        {SmsTemplate::Khxf, "CheckBox6", "客户消费配件时发送短信", "Memo9", "BitBtn13", "BitBtn14", false},
    };
    for (int i = 0; i < 5; ++i) {
        const Design& d = designs[i];
        TemplateSet& t = templates[i];
        t.kind = d.kind;
        t.strict = d.strict;
        t.check = check(tmpl, QString::fromLatin1(d.check), QString::fromUtf8(d.caption));
        t.memo = new QPlainTextEdit(tmpl);
        t.memo->setObjectName(QString::fromLatin1(d.memo));
        t.memo->setTabChangesFocus(true);
        t.memo->setMaximumHeight(60);
        t.save = button(tmpl, QString::fromLatin1(d.save), kSave);
        t.clear = button(tmpl, QString::fromLatin1(d.clear), QStringLiteral("清空"));
        t.left = label(tmpl, QStringLiteral("LabelLeft%1").arg(i + 1), QStringLiteral("您还可以输入60个汉字"));
        // The templates fill the grid downwards, three to a column, and each takes three grid rows
        // and three grid columns. Index 2 gives row 6, column 0; index 3 starts the second half at
        // row 0, column 3; index 4 lands at row 3, column 3. That leaves the block at row 6,
        // column 3 free for the placeholder list.
        const int r = (i % 3) * 3;
        const int c = (i / 3) * 3;
        tg->addWidget(t.check, r, c, 1, 3);
        tg->addWidget(t.memo, r + 1, c, 1, 3);
        tg->addWidget(t.left, r + 2, c);
        tg->addWidget(t.save, r + 2, c + 1);
        tg->addWidget(t.clear, r + 2, c + 2);
    }
    Memo4 = new QPlainTextEdit(tmpl);
    Memo4->setObjectName(QStringLiteral("Memo4"));
    Memo4->setReadOnly(true);
    Memo4->setTabChangesFocus(true);
    // A read-only list of the placeholders, one per line, so that they can be copied into a
    // template text.
    Memo4->setPlainText(QStringLiteral("<客户名称>\n<消费金额>\n<应收金额>\n<实收金额>\n<优惠金额>\n<欠款金额>\n<车牌号码>\n<本次积分>\n"
                                       "<当前日期>\n<当前时间>"));
    tg->addWidget(Memo4, 6, 3, 3, 3);

    auto* sl = new QGridLayout(settings);
    sl->addWidget(account, 0, 0);
    sl->addWidget(test, 0, 1);
    sl->addWidget(tmpl, 1, 0, 1, 2);
    sl->setRowStretch(1, 1);

    // --- 客户短信群发
    auto* customersPage = new QWidget(PageControl1);
    customersPage->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(customersPage, QStringLiteral("客户短信群发"));
    AdvComboBox2 = combo(customersPage, QStringLiteral("AdvComboBox2"));
    Edit3 = edit(customersPage, QStringLiteral("Edit3"));
    Button10 = button(customersPage, QStringLiteral("Button10"), QStringLiteral("查询"));
    Button12 = button(customersPage, QStringLiteral("Button12"), QStringLiteral("群发短信"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), customersPage);
    DBGridEh1->setColumns({col("C_ID", "客户编号"), col("C_Name", "客户名称").withWidth(140).footerCount(),
                           col("NoteName", "客户类型"), col("CarNO", "车牌号码"), col("C_Linkman", "联系人"),
                           col("C_Personnel_Name", "业务员"), col("C_Tel", "联系电话").withWidth(100),
                           col("C_Address", "联系地址").withWidth(160), col("C_Birthday", "客户生日"),
                           col("C_BZ", "备注").withWidth(140)});
    QMenu* cm = DBGridEh1->popupMenu();
    MenuItem7 = cm->addAction(QStringLiteral("只显示有电话的客户"));
    MenuItem7->setObjectName(QStringLiteral("MenuItem7"));
    // Checking the entry changes the customer query itself: queryCustomers reads this state each
    // time and the triggered signal runs it again.
    MenuItem7->setCheckable(true);
    MenuItem4 = cm->addAction(QStringLiteral("给当前选中的客户发短信"));
    MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
    MenuItem5 = cm->addAction(QStringLiteral("给当前查到的所有客户发短信"));
    MenuItem5->setObjectName(QStringLiteral("MenuItem5"));
    auto* cv = new QVBoxLayout(customersPage);
    cv->addLayout(row({label(customersPage, QStringLiteral("Label13"), QStringLiteral("客户类型：")), AdvComboBox2,
                       label(customersPage, QStringLiteral("Label14"), QStringLiteral("查询内容：")), Edit3, Button10},
                      {Button12}));
    cv->addWidget(DBGridEh1, 1);

    // --- 自定义短信群发
    auto* custom = new QWidget(PageControl1);
    custom->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(custom, QStringLiteral("自定义短信群发"));
    Memo5 = new QPlainTextEdit(custom);
    Memo5->setObjectName(QStringLiteral("Memo5"));
    // Tab goes on to the next box: a tab typed into a list of numbers only spoils it.
    Memo5->setTabChangesFocus(true);
    Label12 = label(custom, QStringLiteral("Label12"), QStringLiteral("共有0个电话"));
    SpeedButton1 = toolButton(custom, QStringLiteral("SpeedButton1"), QStringLiteral("导入文本文件"));
    SpeedButton2 = toolButton(custom, QStringLiteral("SpeedButton2"), QStringLiteral("导入EXCEL文件"));
    Label24 = button(custom, QStringLiteral("Label24"), QStringLiteral("检查手机号"));
    Label24->setFlat(true);
    auto* numbers = new QVBoxLayout;
    numbers->addWidget(label(custom, QStringLiteral("Label11"), QStringLiteral("手机号码（每行一个）：")));
    numbers->addWidget(Memo5, 1);
    numbers->addLayout(row({Label12}, {Label24}));
    numbers->addLayout(row({SpeedButton1, SpeedButton2}, {}));

    Notebook1 = new QStackedWidget(custom);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    auto* contentPage = new QWidget(Notebook1);
    contentPage->setObjectName(QStringLiteral("1"));
    Memo6 = new QPlainTextEdit(contentPage);
    Memo6->setObjectName(QStringLiteral("Memo6"));
    Memo6->setTabChangesFocus(true);
    Label22 = label(contentPage, QStringLiteral("Label22"), QStringLiteral("您还可以输入60个汉字"));
    Button8 = button(contentPage, QStringLiteral("Button8"), QStringLiteral("内容检查"));
    Button4 = button(contentPage, QStringLiteral("Button4"), QStringLiteral("发送"));
    Button5 = exitButton(this, QStringLiteral("Button5"), kExit, contentPage);
    auto* pv = new QVBoxLayout(contentPage);
    pv->addWidget(label(contentPage, QStringLiteral("Label21"), QStringLiteral("短信内容：")));
    pv->addWidget(Memo6, 1);
    pv->addLayout(row({Label22}, {Button8, Button4, Button5}));
    auto* resultPage = new QWidget(Notebook1);
    resultPage->setObjectName(QStringLiteral("2"));
    Memo7 = new QPlainTextEdit(resultPage);
    Memo7->setObjectName(QStringLiteral("Memo7"));
    Memo7->setReadOnly(true);
    Memo7->setTabChangesFocus(true);
    SpeedButton3 = toolButton(resultPage, QStringLiteral("SpeedButton3"), QStringLiteral("返回"));
    auto* rv = new QVBoxLayout(resultPage);
    rv->addWidget(label(resultPage, QStringLiteral("Label25"), QStringLiteral("返回信息")));
    rv->addWidget(Memo7, 1);
    rv->addLayout(row({}, {SpeedButton3}));
    // The order of these two calls fixes the page numbers used elsewhere: 0 is the content page
    // and 1 the result page.
    Notebook1->addWidget(contentPage);
    Notebook1->addWidget(resultPage);
    auto* ch = new QHBoxLayout(custom);
    ch->addLayout(numbers, 1);
    ch->addWidget(Notebook1, 2);

    // --- 短信发送查询
    auto* logPage = new QWidget(PageControl1);
    logPage->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(logPage, QStringLiteral("短信发送查询"));
    DateTimePicker1 = dateEdit(logPage, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = dateEdit(logPage, QStringLiteral("DateTimePicker2"));
    Edit2 = edit(logPage, QStringLiteral("Edit2"));
    Button6 = button(logPage, QStringLiteral("Button6"), QStringLiteral("查询"));
    SpeedButton17 = toolButton(logPage, QStringLiteral("SpeedButton17"), QStringLiteral("▼"));
    Button7 = button(logPage, QStringLiteral("Button7"), QStringLiteral("导出"));
    Button9 = button(logPage, QStringLiteral("Button9"), QStringLiteral("清除"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), logPage);
    DBGridEh2->setColumns({col("Date_Time", "日期").withWidth(grid::dateTimeWidth()), col("Tel", "电话号码").withWidth(110).footerCount(),
                           col("nr", "发送内容").withWidth(260), col("zt", "发送状态").withWidth(160), col("U_Name", "操作员"),
                           col("bz", "短信类型")});
    auto* ranges = new QMenu(SpeedButton17);
    const std::pair<const char*, LogRange> rangeItems[] = {{"今天", LogRange::Today},
                                                           {"本周", LogRange::Week},
                                                           {"本月", LogRange::Month},
                                                           {"本年", LogRange::Year},
                                                           {"所有", LogRange::All}};
    for (const auto& [caption, range] : rangeItems) {
        // A structured binding can't be captured by a lambda before C++20, so the range is copied
        // into an ordinary variable, and the lambda keeps its own value after the loop has moved
        // on.
        const LogRange r = range;
        ranges->addAction(QString::fromUtf8(caption), this, [this, r] { setLogRange(r); });
    }
    SpeedButton17->setMenu(ranges);
    // With InstantPopup a press on the button opens the menu at once, so the button needs no click
    // handler of its own.
    SpeedButton17->setPopupMode(QToolButton::InstantPopup);
    QAction* N1 = DBGridEh2->popupMenu()->addAction(QStringLiteral("导出"));
    N1->setObjectName(QStringLiteral("N1"));
    QAction* N5 = DBGridEh2->popupMenu()->addAction(QStringLiteral("清除"));
    N5->setObjectName(QStringLiteral("N5"));
    auto* lv = new QVBoxLayout(logPage);
    lv->addLayout(row({label(logPage, QStringLiteral("Label26"), QStringLiteral("日期：")), DateTimePicker1,
                       label(logPage, QStringLiteral("Label27"), QStringLiteral("至")), DateTimePicker2, SpeedButton17,
                       label(logPage, QStringLiteral("Label28"), QStringLiteral("电话或内容：")), Edit2, Button6},
                      {Button7, Button9}));
    lv->addWidget(DBGridEh2, 1);

    // --- loading, then the handlers
    loadSettings();
    DateTimePicker1->setDate(m_today);
    DateTimePicker2->setDate(m_today);
    // The tab constants stand for positions in the tab widget, so they have to keep to the order
    // of the addTab calls above.
    PageControl1->setCurrentIndex(Settings);
    Notebook1->setCurrentIndex(0);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_SMS::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TF_SMS::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TF_SMS::BitBtn3Click);
    connect(BitBtn10, &QPushButton::clicked, this, [this] {
        TF_SMS_Pass dlg(this);
        dlg.exec();
    });
    // The clicked signal comes from user action and not from setChecked, so code that sets the box
    // does not write to the database.
    connect(CheckBox5, &QCheckBox::clicked, this, [this](bool on) {
        try {
            writeSmsAutoLogin(DM()->ADOConnection1(), on);
        } catch (const db::DbError& e) {
            msg::info(e.text(), msg::kInfoCaption, this);
        }
    });
    for (int i = 0; i < 5; ++i) {
        TemplateSet& t = templates[i];
        // The lambda captures the index by value and looks the template up again when it runs,
        // because the reference t ends with the loop pass.
        connect(t.check, &QCheckBox::clicked, this, [this, i](bool on) {
            const SmsTemplate kind = templates[i].kind;
            try {
                writeSmsSwitch(DM()->ADOConnection1(), kind, on);
            } catch (const db::DbError& e) {
                msg::info(e.text(), msg::kInfoCaption, this);
                return;
            }
            // Reached only after the database took the new switch. On an error the handler has
            // returned already, and the login state keeps the old value.
            LoginState& ls = loginState();
            // The array is indexed with the numeric value of the template kind, so its order must
            // follow the SmsTemplate enum. A new or moved kind needs the same change here and in
            // the text array of saveTemplate.
            bool* flags[] = {&ls.SmsHysr, &ls.SmsHyjf, &ls.SmsHyxf, &ls.SmsDhjf, &ls.SmsKhxf};
            *flags[int(kind)] = on;
        });
        connect(t.save, &QPushButton::clicked, this, [this, i] { saveTemplate(i); });
        // This empties only the edit box. The stored text stays as it is, since saveTemplate
        // refuses an empty one.
        connect(t.clear, &QPushButton::clicked, t.memo, &QPlainTextEdit::clear);
        connect(t.memo, &QPlainTextEdit::textChanged, this,
                [this, i] { templates[i].left->setText(charsLeftText(templates[i].memo->toPlainText())); });
        // The texts were loaded before textChanged was connected, so the counter has to be set
        // once by hand; otherwise it would keep its initial caption until the first edit.
        t.left->setText(charsLeftText(t.memo->toPlainText()));
    }

    connect(Button10, &QPushButton::clicked, this, &TF_SMS::queryCustomers);
    enterClicks(Edit3, Button10);
    // Connected after the type list was filled, so selecting the first entry during loading does
    // not start a customer query.
    connect(AdvComboBox2, &QComboBox::currentIndexChanged, this, &TF_SMS::queryCustomers);
    connect(MenuItem7, &QAction::triggered, this, &TF_SMS::queryCustomers);
    connect(MenuItem4, &QAction::triggered, this, &TF_SMS::takeCurrentNumber);
    connect(MenuItem5, &QAction::triggered, this, &TF_SMS::takeAllNumbers);
    connect(Button12, &QPushButton::clicked, this, &TF_SMS::takeAllNumbers);

    connect(Memo5, &QPlainTextEdit::textChanged, this, &TF_SMS::updateNumberCount);
    connect(Memo6, &QPlainTextEdit::textChanged, this, [this] { Label22->setText(charsLeftText(Memo6->toPlainText())); });
    connect(Label24, &QPushButton::clicked, this, &TF_SMS::checkNumbers);
    connect(Button8, &QPushButton::clicked, this, [this] { Get_Str(false); });
    connect(Button4, &QPushButton::clicked, this, &TF_SMS::Button4Click);
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { Notebook1->setCurrentIndex(0); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        // An empty optional means the import was cancelled and leaves the typed numbers alone. A
        // finished import replaces the whole list rather than adding to it, and the textChanged
        // handler then updates the count.
        if (const std::optional<QString> list = runImport<TF_SMS_Txt>(this))
            Memo5->setPlainText(*list);
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (const std::optional<QString> list = runImport<TF_SMS_Excel>(this))
            Memo5->setPlainText(*list);
    });

    connect(Button6, &QPushButton::clicked, this, &TF_SMS::queryLog);
    enterClicks(Edit2, Button6);
    // The grid's export says so itself, in this window's words.
    const auto exportLog = [this] { DBGridEh2->exportInteractive(QStringLiteral("导出成功！")); };
    connect(Button7, &QPushButton::clicked, this, exportLog);
    connect(N1, &QAction::triggered, this, exportLog);
    const auto clearLog = [this] {
        if (!msg::ask(QStringLiteral("是否要清除所有的短信记录?"), msg::kQuestionCaption, this))
            return;
        clearSmsRecords(DM()->ADOConnection1());
        // Runs the query again with the filters now set, so the grid is refilled after the
        // deletion.
        queryLog();
    };
    connect(Button9, &QPushButton::clicked, this, clearLog);
    connect(N5, &QAction::triggered, this, clearLog);
    resize(860, 600);
}

TF_SMS::~TF_SMS() = default;

// Fills the controls from the database. Without a stored account the fields and templates keep
// their initial state, but the customer types are still loaded. A database error is shown and the
// window stays usable, and the plain http warning is brought up to date in either case.
void TF_SMS::loadSettings()
{
    try {
        const QSqlDatabase db = DM()->ADOConnection1();
        if (const std::optional<SmsAccount> a = readSmsAccount(db)) {
            AdvEdit1->setText(a->user);
            AdvEdit2->setText(TDM::openSmsPassword(a->sealedPassword));
            // The clamp keeps the index on one of the two entries: a stored 5 selects 1, and a
            // stored -1 selects 0 instead of leaving the box without a selection.
            ComboBox1->setCurrentIndex(std::clamp(a->net, 0, 1));
            CheckBox5->setChecked(a->autoLogin);
            for (TemplateSet& t : templates) {
                // The stored switches and texts are indexed by the template's kind and not by its
                // place in the templates array.
                t.check->setChecked(a->on[size_t(t.kind)]);
                t.memo->setPlainText(a->text[size_t(t.kind)]);
            }
        }
        AdvComboBox2->addItems(customerTypeNames(db));
        AdvComboBox2->setCurrentIndex(AdvComboBox2->count() > 0 ? 0 : -1);
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, this);
    }
    showPlainWarning();
}

// Replaces whatever numbers the memo held, then brings the free-send page to the front. An empty
// list clears the memo and still changes the page.
void TF_SMS::showCustomSend(const QStringList& numbers)
{
    Memo5->setPlainText(numbers.join(QLatin1Char('\n')));
    PageControl1->setCurrentIndex(CustomSend);
}

// Runs one gateway call through busyCall and passes its result code back. The call has finished
// when this returns, so callers can let their lambdas fill local variables by reference.
int TF_SMS::callGateway(const std::function<int(sms::SmsGateway&)>& call)
{
    // The local shared pointer keeps this gateway alive until the call ends, even if the shared
    // one is replaced meanwhile.
    const std::shared_ptr<sms::SmsGateway> gw = sms::gateway();
    m_busy = true;
    // The guard clears the flag on every way out, an exception included. A flag left set would
    // make the window refuse to close.
    const auto done = qScopeGuard([this] { m_busy = false; });
    return sms::busyCall(this, [&] { return call(*gw); });
}

void TF_SMS::selectInMemo(QPlainTextEdit* memo, int from, int length)
{
    memo->setFocus();
    QTextCursor c = memo->textCursor();
    // The first setPosition moves the anchor and the cursor together, the second moves only the
    // cursor, and the span between them becomes the selection. The positions count from the start
    // of the whole document, so callers must search the untrimmed text.
    c.setPosition(from);
    c.setPosition(from + length, QTextCursor::KeepAnchor);
    memo->setTextCursor(c);
}

// Logs in with the typed account, then stores it and takes it over into the login state. An
// unknown user or a wrong password ends the handler before anything is stored. After another code
// it goes on, and the balance query at the end reports how the connection stands.
void TF_SMS::BitBtn1Click()
{
    const QString user = AdvEdit1->text().trimmed();
    const QString password = AdvEdit2->text().trimmed();
    if (user.isEmpty()) {
        msg::info(QStringLiteral("用户名称不能为空,请重新输入！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        return;
    }
    if (password.isEmpty()) {
        msg::info(QStringLiteral("用户密码不能为空,请重新输入！"), msg::kInfoCaption, this);
        AdvEdit2->setFocus();
        return;
    }
    const int net = ComboBox1->currentIndex();
    // Taken once, so the gateway, the ini file and the login state all get the same list even if
    // the source function is replaced in between.
    const QString servers = serverList()(net);
    const int code = callGateway([&](sms::SmsGateway& g) { return g.SkInit(servers, user, password); });
    if (code == sms::kNoSuchUser) {
        msg::info(QStringLiteral("用户名不存在或错误，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        return;
    }
    if (code == sms::kWrongPassword) {
        msg::info(QStringLiteral("密码错误，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit2->setFocus();
        return;
    }
    if (code == sms::kOk)
        msg::info(QStringLiteral("登录成功！"), msg::kInfoCaption, this);
    try {
        // The password is sealed before it goes to the database; loadSettings opens it again with
        // the matching call. The ini file is written second, so a failed database write skips it.
        writeSmsAccount(DM()->ADOConnection1(), user, TDM::sealSmsPassword(password), net);
        IniFile(apphome::smsSetupIni()).writeString(QStringLiteral("SMS"), QStringLiteral("Net"), servers);
    } catch (const std::exception& e) {
        msg::info(errorText(e), msg::kInfoCaption, this);
    }
    // The login state holds the password in the form typed, unlike the database. The warning must
    // be refreshed after SmsGateway is set, because it reads that field.
    LoginState& ls = loginState();
    ls.SmsUser = user;
    ls.SmsPassword = password;
    ls.SmsNet = net;
    ls.SmsGateway = servers;
    showPlainWarning();
    BitBtn2Click();
}

void TF_SMS::BitBtn2Click()
{
    int balance = 0;
    const int code = callGateway([&](sms::SmsGateway& g) { return g.SkQueryAccu(balance); });
    if (code == sms::kOk) {
        // Integer division drops the remainder: a balance of 125 is shown as 12, and one of 9 as
        // 0.
        const QString left = QString::number(balance / 10);
        Label18->setText(left + QStringLiteral("条"));
        if (statusSink())
            statusSink()(QStringLiteral("短信用户登录成功;剩余条数:") + left + QStringLiteral("条"));
    } else if (code == sms::kNotLoggedIn) {
        msg::info(kNotLoggedIn, msg::kInfoCaption, this);
    } else {
        msg::info(QStringLiteral("出现错误：请查询网络！"), msg::kInfoCaption, this);
    }
}

void TF_SMS::BitBtn3Click()
{
    const QString number = AdvEdit3->text().trimmed();
    const QString text = AdvEdit4->text().trimmed();
    if (number.isEmpty()) {
        msg::info(QStringLiteral("手机号码不能为空,请重新输入！"), msg::kInfoCaption, this);
        AdvEdit3->setFocus();
        return;
    }
    if (text.isEmpty()) {
        msg::info(QStringLiteral("发送内容不能为空,请重新输入！"), msg::kInfoCaption, this);
        AdvEdit4->setFocus();
        return;
    }
    QString message;
    m_busy = true;
    sms::busyCall(this, [&] { TDM::SMS_Send(number, text, message); });
    m_busy = false;
    Label4->setText(message);
    try {
        // An empty message from the send is logged with a fixed failure text, so the record's
        // status is not blank. The label above shows the message as it came.
        addSmsRecord(DM()->ADOConnection1(),
                     {number, text, message.isEmpty() ? QStringLiteral("发送失败，网络问题或其它错误！") : message,
                      loginState().UserName, QStringLiteral("测试短信")},
                     QDateTime::currentDateTime());
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, this);
    }
}

// Checks the trimmed text, writes it to the database and then to the login state. A refused text
// or a failed write leaves the login state unchanged.
void TF_SMS::saveTemplate(int index)
{
    TemplateSet& t = templates[index];
    const QString text = t.memo->toPlainText().trimmed();
    if (text.isEmpty()) {
        msg::info(QStringLiteral("短信内容不能为空,请重新输入！"), msg::kInfoCaption, this);
        t.memo->setFocus();
        return;
    }
    if (t.strict) {
        const QChar bad = firstIllegalChar(text);
        if (!bad.isNull()) {
            msg::info(illegalCharMessage(bad), msg::kInfoCaption, this);
            // The character was found in the trimmed text, but the selection needs its place in
            // the memo, so it is looked up again in the full text. With two leading blanks, a
            // character at 3 in the trimmed text is selected at 5.
            selectInMemo(t.memo, int(t.memo->toPlainText().indexOf(bad)), 1);
            return;
        }
    }
    try {
        writeSmsText(DM()->ADOConnection1(), t.kind, text);
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, this);
        return;
    }
    LoginState& ls = loginState();
    QString* texts[] = {&ls.SmsHysrText, &ls.SmsHyjfText, &ls.SmsHyxfText, &ls.SmsDhjfText, &ls.SmsKhxfText};
    *texts[int(t.kind)] = text;
    msg::info(QStringLiteral("保存成功！"), msg::kInfoCaption, this);
}

void TF_SMS::queryCustomers()
{
    // The first entry stands for no type filter, and so does an empty box with index -1; both pass
    // an empty string. From index 1 on, the entry's own text is the filter.
    const QString type = AdvComboBox2->currentIndex() > 0 ? AdvComboBox2->currentText() : QString();
    waiting<db::DbError>(
        [&] { smsCustomers(*DBGridEh1, DM()->ADOConnection1(), Edit3->text(), type, MenuItem7->isChecked()); },
        [this](const QString& text) { msg::info(text, msg::kInfoCaption, this); });
}

void TF_SMS::takeCurrentNumber()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString tel = DBGridEh1->currentValue(QStringLiteral("C_Tel")).toString().trimmed();
    // A customer without a phone number passes an empty list, so the free-send page opens with a
    // cleared memo instead of keeping numbers from an earlier choice.
    showCustomSend(tel.isEmpty() ? QStringList() : QStringList{tel});
}

void TF_SMS::takeAllNumbers()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    // Collects the phone field of every row in the grid, not just the selected ones, and lets
    // mobileNumbers turn the raw values into the list to send to.
    QStringList phones;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        phones << DBGridEh1->value(r, QStringLiteral("C_Tel")).toString();
    showCustomSend(mobileNumbers(phones));
}

void TF_SMS::updateNumberCount()
{
    Label12->setText(QStringLiteral("共有%1个电话").arg(memoLines(Memo5->toPlainText()).size()));
}

void TF_SMS::checkNumbers()
{
    if (Memo5->toPlainText().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请输入发送短信手机号码！"), msg::kInfoCaption, this);
        return;
    }
    const QStringList lines = memoLines(Memo5->toPlainText());
    const int bad = firstIllegalNumber(lines);
    if (bad < 0) {
        msg::info(QStringLiteral("检查完成，所有手机号全部合法！"), msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("有非法的手机号[") + lines[bad].trimmed() + QStringLiteral("]，请修改后再发送短信！"), msg::kInfoCaption, this);
    const QTextBlock block = Memo5->document()->findBlockByNumber(bad);
    // A block's length includes its closing separator, so one is taken off to select only the
    // number: a line of 11 digits has length 12.
    selectInMemo(Memo5, block.position(), block.length() - 1);
}

// Has the gateway check the message text and returns true only when it is accepted. The quiet flag
// suppresses just the success message, as Button4Click wants before a send; refusals and errors
// are shown either way.
bool TF_SMS::Get_Str(bool quiet)
{
    const QString text = Memo6->toPlainText().trimmed();
    QString complaint;
    const int code = callGateway([&](sms::SmsGateway& g) { return g.SkCheckContent(text, complaint); });
    if (code == sms::kOk) {
        if (!quiet)
            msg::info(QStringLiteral("检查完成，输入内容全部合法！"), msg::kInfoCaption, this);
        return true;
    }
    if (code == sms::kNotLoggedIn) {
        msg::info(kNotLoggedIn, msg::kInfoCaption, this);
        return false;
    }
    // A gateway that could not be reached leaves no complaint: say so rather than show nothing.
    msg::info(complaint.isEmpty() ? sms::sendResultLine(sms::kNetworkError) : complaint, msg::kInfoCaption, this);
    const QString word = complaintWord(complaint);
    // The gateway saw the trimmed text, but the word is searched in the full memo text because the
    // selection counts from there. If no word can be taken from the complaint, or it isn't found,
    // the memo just gets the focus.
    const int at = word.isEmpty() ? -1 : int(Memo6->toPlainText().indexOf(word));
    if (at >= 0)
        selectInMemo(Memo6, at, int(word.size()));
    else
        Memo6->setFocus();
    return false;
}

// Sends the text to the whole list in a fixed order: both inputs must be filled, an overlong text
// needs consent, the gateway must accept the content, and only then does the send go out. Each
// earlier step can end the handler with nothing sent or logged.
void TF_SMS::Button4Click()
{
    const QString list = Memo5->toPlainText().trimmed();
    const QString text = Memo6->toPlainText().trimmed();
    if (list.isEmpty()) {
        msg::info(QStringLiteral("发送手机号不能为空,请重新输入！"), msg::kInfoCaption, this);
        Memo5->setFocus();
        return;
    }
    if (text.isEmpty()) {
        msg::info(QStringLiteral("短信内容不能为空,请重新输入！"), msg::kInfoCaption, this);
        Memo6->setFocus();
        return;
    }
    // The limit of 120 corresponds to the 60 Chinese characters named in the counter label, at two
    // bytes each in GBK. Exactly 120 passes without a question; 61 such characters make 122 and
    // ask first.
    if (sms::gbkLength(text) > 120 && !msg::ask(QStringLiteral("短信内容过长，可能会导致内容接收不全，是否继续?"), msg::kQuestionCaption, this))
        return;
    if (!Get_Str(true))
        return;
    // The gateway gets the numbers separated by CR LF, while the memo's text uses a bare line
    // feed.
    const QString numbers = memoLines(list).join(QStringLiteral("\r\n"));
    QString failed;
    const int code = callGateway([&](sms::SmsGateway& g) { return g.SkMultiSend(numbers, text, failed); });
    // The first line tells the overall result; a second one follows only when the gateway named
    // numbers that failed.
    QStringList result{sms::sendResultLine(code)};
    if (!failed.trimmed().isEmpty())
        result << QStringLiteral("发送失败的手机号：") + failed;
    Memo7->setPlainText(result.join(QLatin1Char('\n')));
    try {
        // The status is read back from the result memo, so the record holds the same lines the
        // user sees. It is one record for the whole list, with all numbers in its number field.
        addSmsRecord(DM()->ADOConnection1(),
                     {list, text, Memo7->toPlainText().trimmed(), loginState().UserName, QStringLiteral("自定义发送")},
                     QDateTime::currentDateTime());
    } catch (const db::DbError&) {
        // the send happened; a missing log row is not worth a message
    }
    Notebook1->setCurrentIndex(1);
}

void TF_SMS::queryLog()
{
    waiting<db::DbError>(
        [&] { smsLog(*DBGridEh2, DM()->ADOConnection1(), DateTimePicker1->date(), DateTimePicker2->date(), Edit2->text()); },
        [this](const QString& text) { msg::info(text, msg::kInfoCaption, this); });
}

void TF_SMS::setLogRange(LogRange range)
{
    // The range is worked out from today's date at the time of the click, not from the date kept
    // at construction, so it stays right in a window left open overnight. The date boxes have no
    // change handler here, so the query is started explicitly.
    const auto [from, to] = logRange(range, QDate::currentDate());
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    queryLog();
}

// Stops the title bar's close button while a gateway call is running, since the handler that
// started it still uses this window once the call returns.
void TF_SMS::closeEvent(QCloseEvent* event)
{
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key reaches reject without a close event, so the busy flag has to be tested here as
// well as in closeEvent.
void TF_SMS::reject()
{
    if (!m_busy)
        QDialog::reject();
}
