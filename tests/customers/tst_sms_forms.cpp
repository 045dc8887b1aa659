// The SMS window and the repair-finished message against the gateway simulator, over HTTP
// through the real gateway: login codes and their messages, the balance, the sealed password,
// templates, the content check, mass sends with failing numbers and the log row, the 120-byte
// question, a gateway that does not answer, the customers' numbers, the reminders' hand-over and
// the event message with and without its dialog.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/EventSmsForms.h"
#include "customers/RemindForms.h"
#include "customers/SmsDialogs.h"
#include "customers/SmsForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/sms/HttpSmsGateway.h"
#include "platform/sms/SmsGateway.h"
#include "support/FormTests.h"
#include "support/SmsSimulator.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace customers;
using money::Money;

namespace {

// The simulator's account, the logins and the stored settings use this same pair.
const QString kUser = QStringLiteral("shop");
const QString kPass = QStringLiteral("pw123");

// First value of the query as text. NULL and no row both come out as an empty string, so callers
// can't tell them apart.
QString text(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toString(); }

// A simulator with one account of 123.4 messages, the real HTTP gateway pointed at it, and an
// account set; everything undone at the end.
struct Gateway {
    // Members are destroyed in reverse order, so the simulator goes before the account set, and
    // both outlive the destructor's body.
    testing::OpenSet set;
    testing::SmsSimulator sim;
    // The timeout serves both connecting and the whole call. The test with a silent server passes
    // a short one so that it doesn't wait long.
    explicit Gateway(int timeoutMs = 10000)
    {
        sim.addAccount(kUser, kPass, 1234);
        sms::HttpSmsGateway::Options o;
        o.connectTimeoutMs = timeoutMs;
        o.timeoutMs = timeoutMs;
        // Replaces the gateway of the whole process, which the windows reach through
        // sms::gateway().
        sms::setGateway(std::make_shared<sms::HttpSmsGateway>(o));
        // Ignores the line chosen in the window, so each choice leads to the simulator. The
        // function holds this object's address and has to be removed before it is gone.
        TF_SMS::serverList() = [this](int) { return sim.server(); };
        testing::asAdmin();
        // The login state is shared by all tests in the process; an account left by an earlier one
        // would otherwise appear in the next window.
        loginState().SmsUser.clear();
        loginState().SmsPassword.clear();
    }
    ~Gateway()
    {
        // Runs while the simulator still exists, so neither the gateway nor the hooks can be used
        // after it has gone.
        sms::setGateway(nullptr);
        TF_SMS::serverList() = nullptr;
        TF_SMS::statusSink() = nullptr;
    }
    // Signs in at the gateway directly. The windows share that session, but the login state and
    // the database stay without an account.
    void login() { QCOMPARE(sms::gateway()->SkInit(sim.server(), kUser, kPass), sms::kOk); }
};

// A gateway whose send answers a code no caller knows.
class OddGateway final : public sms::SmsGateway {
public:
    int SkInit(const QString&, const QString&, const QString&) override { return sms::kOk; }
    int SkQueryAccu(int& balance) override { balance = 0; return sms::kOk; }
    int SkCheckContent(const QString&, QString&) override { return sms::kOk; }
    // Accepts everything up to the send, so the unknown code is the one thing left to show. The
    // list of failed numbers is emptied, so it adds nothing to the text.
    int SkMultiSend(const QString&, const QString&, QString& failed) override { failed.clear(); return 4242; }
    int SkModifyPwd(const QString&) override { return sms::kOk; }
};

// Reads the selection a refusal leaves behind, to check that the user is taken to the offending
// word.
QString selected(QPlainTextEdit* memo) { return memo->textCursor().selectedText(); }

// The repair message switched on with the gateway account, its template, and whether the
// dialog shows it first.
LoginState& repairSmsOn(const QString& text, bool dialog)
{
    // Sets the shared state and returns it, so that a test can switch single conditions off and on
    // again afterwards.
    LoginState& ls = loginState();
    ls.SmsHyxf = true;
    ls.SmsUser = kUser;
    ls.SmsPassword = kPass;
    ls.SmsHyxfText = text;
    ls.SysSMSTX = dialog;
    return ls;
}

} // namespace

// The gateway, the server list, the status sink and the login state belong to the whole process. A
// test that changes them has to put them back, through Gateway or a guard of its own.
class TstSmsForms : public QObject {
    Q_OBJECT
private slots:
    void loginCodesAndBalance();
    void plainHttpIsPointedOut();
    void templatesAndSwitches();
    void tabLeavesTheMemos();
    void contentCheckSelectsTheWord();
    void massSendFillsResultAndLog();
    void unknownSendCodeIsShown();
    void longTextAsksFirst();
    void silentGatewayKeepsTheWindowAlive();
    void customerNumbersAndTheirCheck();
    void remindersHandTheNumbersOver();
    void importReplacesTheNumberList();
    void eventMessageWithoutDialog();
    void eventMessageThroughTheDialog();
};

// Tab in any memo of the window moves on and types nothing: a tab in the number list would make
// a number illegal, and the keyboard could never leave the box.
void TstSmsForms::tabLeavesTheMemos()
{
    Gateway g;
    TF_SMS w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Counts the memos really tried. Without the comparison at the end, a search that found none
    // would pass unnoticed.
    int seen = 0;
    for (const int page : {int(TF_SMS::Settings), int(TF_SMS::CustomSend)}) {
        w.PageControl1->setCurrentIndex(page);
        for (QPlainTextEdit* memo : w.PageControl1->widget(page)->findChildren<QPlainTextEdit*>()) {
            // findChildren() also returns memos on pages that are not shown; these can't take the
            // focus and are skipped.
            if (!memo->isVisibleTo(&w))
                continue;
            ++seen;
            memo->setPlainText(QStringLiteral("13800000000"));
            memo->setFocus(Qt::OtherFocusReason);
            QCOMPARE(QApplication::focusWidget(), memo);
            QTest::keyClick(memo, Qt::Key_Tab);
            // Checks both halves: the focus moved on, and the text below got no tab character.
            QVERIFY2(QApplication::focusWidget() != memo, qPrintable(memo->objectName()));
            QCOMPARE(memo->toPlainText(), QStringLiteral("13800000000"));
        }
    }
    QCOMPARE(seen, 8); // five templates, the placeholders, the numbers and the text
}

void TstSmsForms::loginCodesAndBalance()
{
    Gateway g;
    QString status;
    // The window reports a successful login to this hook as well as in a message.
    TF_SMS::statusSink() = [&status](const QString& s) { status = s; };
    const QSqlDatabase db = g.set.db();
    TF_SMS w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.PageControl1->currentIndex(), int(TF_SMS::Settings));

    // Both boxes are still empty here. The user name is checked first and no gateway call is
    // needed to refuse it.
    w.BitBtn1->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("用户名称不能为空,请重新输入！"));
    QCOMPARE(QApplication::focusWidget(), w.AdvEdit1);

    // Clears the messages before the click, so that texts() afterwards holds just those of this
    // login.
    const auto login = [&](const QString& user, const QString& pass) {
        w.AdvEdit1->setText(user);
        w.AdvEdit2->setText(pass);
        g.set.messages.clear();
        w.BitBtn1->click();
    };
    // A gateway call may show the busy indicator, which takes the activation while it is up and
    // need not hand it back under the offscreen platform: ask the window which child it focused.
    login(QStringLiteral("nobody"), kPass);
    QCOMPARE(g.set.messages.texts(), QStringList{"用户名不存在或错误，请重新输入！"});
    QCOMPARE(w.focusWidget(), w.AdvEdit1);
    login(kUser, QStringLiteral("wrong"));
    QCOMPARE(g.set.messages.texts(), QStringList{"密码错误，请重新输入！"});
    // The wrong password puts the focus in the second box, the unknown user in the first, so the
    // user lands where the mistake is.
    QCOMPARE(w.focusWidget(), w.AdvEdit2);
    QVERIFY(text(db, QStringLiteral("select ifnull(SMS_Name,'') from SMS_SYS")).isEmpty()); // refused: nothing kept

    // Picked before the login that succeeds, because the login stores the choice along with the
    // account.
    w.ComboBox1->setCurrentIndex(1);
    // The blanks around the name must go before it is sent and stored: the simulator knows it as
    // plain shop, and the database is compared with that.
    login(QStringLiteral(" shop "), kPass);
    QCOMPARE(g.set.messages.texts(), QStringList{"登录成功！"});
    // 1234 tenths are 123.4 messages; the part of a message is cut off in the label.
    QCOMPARE(w.Label18->text(), QStringLiteral("123条")); // 1234 tenths
    QCOMPARE(status, QStringLiteral("短信用户登录成功;剩余条数:123条"));
    QCOMPARE(text(db, QStringLiteral("select SMS_Name from SMS_SYS")), kUser);
    QCOMPARE(text(db, QStringLiteral("select Net from SMS_SYS")), QStringLiteral("1"));
    const QString stored = text(db, QStringLiteral("select SMS_Pass from SMS_SYS"));
    // The database holds the password sealed. The clear text must not appear within it, and
    // opening it has to give back the same password.
    QVERIFY(!stored.contains(kPass));
    QCOMPARE(TDM::openSmsPassword(stored), kPass);
    QCOMPARE(loginState().SmsUser, kUser);
    QCOMPARE(loginState().SmsPassword, kPass);
    // The ini file keeps the server address under Net, while the column of that name in the
    // database keeps the index of the choice.
    QCOMPARE(IniFile(apphome::smsSetupIni()).readString(QStringLiteral("SMS"), QStringLiteral("Net")), g.sim.server());

    // A window opened later shows the stored account with the password in clear.
    TF_SMS again;
    // Nothing was typed here: the values come from what the first window stored, with the sealed
    // password opened again.
    QCOMPARE(again.AdvEdit1->text(), kUser);
    QCOMPARE(again.AdvEdit2->text(), kPass);
    QCOMPARE(again.ComboBox1->currentIndex(), 1);
}

void TstSmsForms::plainHttpIsPointedOut()
{
    // The test gateway is plain http, written so: the window says the connection is not encrypted.
    Gateway g;
    // A list in this setting is used ahead of serverList(), as the end of the test shows, so it
    // must be empty at the start.
    loginState().SmsGateway.clear();
    TF_SMS w;
    // Asks isHidden() because the window is not shown: isVisible() would be false whatever the
    // label's own state.
    QVERIFY(!w.LabelPlain->isHidden());
    QCOMPARE(w.LabelPlain->text(), TF_SMS::kPlainWarning);
    // https lists (also written without a scheme) give no warning; an http list in use does.
    TF_SMS::serverList() = [](int net) { return net == 1 ? QStringLiteral("http://10.0.0.1:80") : QStringLiteral("gw.example.com:443"); };
    // Goes to 1 and back to 0, since the combo box reports a change only when the index really
    // changes, and the label is worked out again on that change.
    w.ComboBox1->setCurrentIndex(1);
    w.ComboBox1->setCurrentIndex(0);
    QVERIFY(w.LabelPlain->isHidden());
    w.ComboBox1->setCurrentIndex(1);
    QVERIFY(!w.LabelPlain->isHidden());
    // One http entry in the list is enough for the warning, even behind an https one. Index 0
    // alone would give none, so the warning must come from this setting.
    loginState().SmsGateway = QStringLiteral("https://a:1;http://b:2");
    w.ComboBox1->setCurrentIndex(0);
    QVERIFY(!w.LabelPlain->isHidden());
    // Emptied again because the setting lives in the shared login state and would reach later
    // tests.
    loginState().SmsGateway.clear();
}

void TstSmsForms::templatesAndSwitches()
{
    Gateway g;
    const QSqlDatabase db = g.set.db();
    TF_SMS w;
    // Each template set bundles a memo, its switch, its counter and its buttons; this one belongs
    // to the columns hyxf and hyxf_nr.
    TF_SMS::TemplateSet& repair = w.templates[2];
    QCOMPARE(repair.memo->objectName(), QStringLiteral("Memo3"));
    repair.check->click();
    // The switch is stored by the click itself, without the save button, and has to reach both the
    // database and the login state.
    QCOMPARE(text(db, QStringLiteral("select hyxf from SMS_SYS")), QStringLiteral("1"));
    QVERIFY(loginState().SmsHyxf);

    repair.save->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("短信内容不能为空,请重新输入！"));
    repair.memo->setPlainText(QStringLiteral("<客户名称>您好[优惠]50%"));
    // The counter starts from 60 and takes the template as written, placeholder included: 6 + 2 +
    // 4 + 3 = 15 characters leave 45.
    QCOMPARE(repair.left->text(), QStringLiteral("您还可以输入45个字"));
    repair.save->click();
    // The angle and square brackets pass; the percent sign is the one reported and selected.
    QCOMPARE(g.set.messages.last(), QStringLiteral("短信内容中存在非法字符“%”，请修改后再保存！"));
    QCOMPARE(selected(repair.memo), QStringLiteral("%"));
    // A refused text must not reach the database, so the column is still empty.
    QVERIFY(text(db, QStringLiteral("select ifnull(hyxf_nr,'') from SMS_SYS")).isEmpty());
    repair.memo->setPlainText(QStringLiteral(" <客户名称>您好，您的车已修好。 "));
    repair.save->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("保存成功！"));
    // The blanks at both ends are cut off before storing, and the login state gets the same text.
    QCOMPARE(text(db, QStringLiteral("select hyxf_nr from SMS_SYS")), QStringLiteral("<客户名称>您好，您的车已修好。"));
    QCOMPARE(loginState().SmsHyxfText, QStringLiteral("<客户名称>您好，您的车已修好。"));

    // The last two sets refuse only an empty text.
    TF_SMS::TemplateSet& points = w.templates[3];
    QCOMPARE(points.memo->objectName(), QStringLiteral("Memo8"));
    points.memo->setPlainText(QStringLiteral("积分#100"));
    points.save->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("保存成功！"));
    // A # is stored here, although the check for special characters refuses it in a repair
    // message.
    QCOMPARE(text(db, QStringLiteral("select dhjf_nr from SMS_SYS")), QStringLiteral("积分#100"));
    points.clear->click();
    QVERIFY(points.memo->toPlainText().isEmpty());

    w.CheckBox5->click();
    QCOMPARE(text(db, QStringLiteral("select Auto_dl from SMS_SYS")), QStringLiteral("1"));
}

void TstSmsForms::contentCheckSelectsTheWord()
{
    Gateway g;
    // The banned word is known to the simulator alone, so the finding has to come from the
    // gateway's answer and not from a list in the window.
    g.sim.addBannedWord(QStringLiteral("赌博"));
    TF_SMS w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Opens the page for free messages with an empty number list; the content check doesn't need
    // any numbers.
    w.showCustomSend({});
    w.Memo6->setPlainText(QStringLiteral("周末赌博优惠"));
    w.Button8->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("用户未登录，请先登录！")); // 10054 before any login

    // The same window goes on working: it asks the shared gateway on each click and so finds the
    // new session.
    g.login();
    w.Button8->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("短信内容含有非法关键字(赌博)，请修改后再发送"));
    QCOMPARE(selected(w.Memo6), QStringLiteral("赌博"));
    QCOMPARE(w.focusWidget(), w.Memo6);

    w.Memo6->setPlainText(QStringLiteral("周末保养优惠"));
    w.Button8->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("检查完成，输入内容全部合法！"));
}

void TstSmsForms::massSendFillsResultAndLog()
{
    Gateway g;
    // The simulator will refuse this one number and accept the others, which gives the mixed
    // result checked below.
    g.sim.addFailingNumber(QStringLiteral("13900000002"));
    const QSqlDatabase db = g.set.db();
    TF_SMS w;
    w.showCustomSend({QStringLiteral("13900000001"), QStringLiteral("13900000002"), QStringLiteral("13900000003")});
    QCOMPARE(w.Label12->text(), QStringLiteral("共有3个电话"));

    // The text is checked before anything goes out, so this refusal needs no gateway session.
    w.Button4->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("短信内容不能为空,请重新输入！"));
    w.Memo6->setPlainText(QStringLiteral("本周保养八折"));

    // Before any login the send is refused by the content check.
    w.Button4->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("用户未登录，请先登录！"));
    // The check comes before the send, so its refusal must leave nothing at the simulator.
    QVERIFY(g.sim.sent().isEmpty());

    g.login();
    w.Button4->click();
    // After a send the notebook turns to the result page; the button further down leads back to
    // the input.
    QCOMPARE(w.Notebook1->currentIndex(), 1);
    QCOMPARE(w.Memo7->toPlainText(), QStringLiteral("部分号码或全部号码群发被拒绝！\n发送失败的手机号：13900000002"));
    QCOMPARE(g.sim.sent().size(), 1);
    // The simulator lists the accepted numbers in one message. The refused one is missing here but
    // named in the result text.
    QCOMPARE(g.sim.sent().first().numbers, (QStringList{"13900000001", "13900000003"}));
    QCOMPARE(g.sim.sent().first().text, QStringLiteral("本周保养八折"));
    QSqlQuery q = db::exec(db, QStringLiteral("select Tel,nr,zt,U_Name,sl,bz from SMS_Record"));
    QVERIFY(q.next());
    // The log keeps the numbers as they were entered, one per line, including the one that failed;
    // the state column tells which.
    QCOMPARE(q.value(0).toString(), QStringLiteral("13900000001\n13900000002\n13900000003"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("本周保养八折"));
    QCOMPARE(q.value(2).toString(), w.Memo7->toPlainText());
    QCOMPARE(q.value(3).toString(), QStringLiteral("admin"));
    QCOMPARE(q.value(4).toInt(), 1);
    QCOMPARE(q.value(5).toString(), QStringLiteral("自定义发送"));
    // One send makes one row, however many numbers it went to.
    QVERIFY(!q.next());
    w.SpeedButton3->click();
    QCOMPARE(w.Notebook1->currentIndex(), 0);

    // The log page finds the row.
    w.setLogRange(LogRange::Today);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("bz")).toString(), QStringLiteral("自定义发送"));

    // "导出" (the button and the menu item) writes the log and says "导出成功！" once.
    const QString chosen = g.set.home.path(QStringLiteral("短信记录"));
    g.set.files.answerNext(chosen);
    g.set.messages.clear();
    w.Button7->click();
    QCOMPARE(g.set.messages.texts(), QStringList{QStringLiteral("导出成功！")});
    QVERIFY(QFile::exists(chosen + QStringLiteral(".xlsx")));
    // Removed so that the second export has to create the file itself; otherwise the check below
    // would be met by the first one.
    QVERIFY(QFile::remove(chosen + QStringLiteral(".xlsx")));
    g.set.files.answerNext(chosen);
    g.set.messages.clear();
    w.findChild<QAction*>(QStringLiteral("N1"))->trigger();
    QCOMPARE(g.set.messages.texts(), QStringList{QStringLiteral("导出成功！")});
    QVERIFY(QFile::exists(chosen + QStringLiteral(".xlsx")));

    // "清除" asks first; No (the default) keeps the log, Yes empties it and the list.
    g.set.messages.clear();
    // No answer is queued, so the message box takes its default.
    w.Button9->click();
    QCOMPARE(g.set.messages.texts(), QStringList{"是否要清除所有的短信记录?"});
    QCOMPARE(g.set.messages.shown().last().caption, QStringLiteral("系统提示"));
    QCOMPARE(text(db, QStringLiteral("select count(*) from SMS_Record")), QStringLiteral("1"));
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    g.set.messages.answerNext(QMessageBox::Yes);
    // The menu item does the same as the button, so the Yes is tried through it.
    w.findChild<QAction*>(QStringLiteral("N5"))->trigger();
    QCOMPARE(text(db, QStringLiteral("select count(*) from SMS_Record")), QStringLiteral("0"));
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
}

void TstSmsForms::unknownSendCodeIsShown()
{
    testing::OpenSet s;
    testing::asAdmin();
    sms::setGateway(std::make_shared<OddGateway>());
    // Runs also when a failed check leaves the test early, so the odd gateway can't reach the
    // tests that follow.
    const auto reset = qScopeGuard([] { sms::setGateway(nullptr); });
    TF_SMS w;
    w.showCustomSend({QStringLiteral("13900000001")});
    w.Memo6->setPlainText(QStringLiteral("你好"));
    w.Button4->click();
    // A code without a text of its own is shown with its number, and the log row gets the same
    // wording.
    QCOMPARE(w.Memo7->toPlainText(), QStringLiteral("发送失败，返回代码：4242"));
    QCOMPARE(text(s.db(), QStringLiteral("select zt from SMS_Record")), QStringLiteral("发送失败，返回代码：4242"));
}

void TstSmsForms::longTextAsksFirst()
{
    Gateway g;
    g.login();
    TF_SMS w;
    w.showCustomSend({QStringLiteral("13900000001")});
    // 60 Chinese characters are 120 GBK bytes: no question.
    w.Memo6->setPlainText(QString(60, u'好'));
    w.Button4->click();
    // Looks for this one question among the messages, since others may have come up. The limit
    // itself is still allowed.
    QVERIFY(g.set.messages.texts().filter(QStringLiteral("短信内容过长")).isEmpty());
    QCOMPARE(g.sim.sent().size(), 1);
    // One more byte asks; No (the default) sends nothing.
    w.Memo6->setPlainText(QString(60, u'好') + QLatin1Char('a'));
    g.set.messages.clear();
    w.Button4->click();
    // The length is counted in GBK bytes, not characters: 60 * 2 + 1 = 121 is one over.
    QCOMPARE(g.set.messages.texts(), QStringList{"短信内容过长，可能会导致内容接收不全，是否继续?"});
    QCOMPARE(g.set.messages.shown().last().caption, QStringLiteral("系统提示"));
    // Still the one message from before, so the refusal reached the gateway with nothing.
    QCOMPARE(g.sim.sent().size(), 1);
    // Yes sends.
    g.set.messages.answerNext(QMessageBox::Yes);
    w.Button4->click();
    QCOMPARE(g.sim.sent().size(), 2);
}

void TstSmsForms::silentGatewayKeepsTheWindowAlive()
{
    Gateway g(600);
    // Has to come before setSilent(): a silent server would leave the login waiting until its
    // timeout too.
    g.login();
    g.sim.setSilent(true);
    TF_SMS w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.showCustomSend({QStringLiteral("13900000001")});
    w.Memo6->setPlainText(QStringLiteral("你好"));
    // While the call waits, the GUI thread keeps serving events and the window says it is busy.
    bool sawBusy = false;
    // The timer can fire during the click below only if the waiting call lets the event loop run.
    // If the call blocked the thread, sawBusy would stay false.
    QTimer probe;
    probe.setInterval(0); // every pass of the event loop, however slow the machine
    connect(&probe, &QTimer::timeout, &w, [&] { sawBusy = sawBusy || w.busy(); });
    probe.start();
    g.set.messages.clear();
    // Returns once the call has ended, here through the timeout, so the state can be checked right
    // after it.
    w.Button8->click(); // the content check waits for the silent server
    QVERIFY(sawBusy);
    // The busy state must also be taken back when the call fails, not just after an answer.
    QVERIFY(!w.busy());
    QCOMPARE(g.set.messages.texts(), QStringList{"网络错误，或调用组件错误！"});
}

void TstSmsForms::customerNumbersAndTheirCheck()
{
    Gateway g;
    const QSqlDatabase db = g.set.db();
    // Four kinds of phone: a mobile with blanks around it, a landline with a hyphen, a plain
    // mobile and an empty one.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Type,C_Stop) values"
                                "('0001','张三',' 13900000001 ','00000001',0),('0002','李四','0571-8888','00000001',0),"
                                "('0003','王五','13900000003','00000001',0),('0004','赵六','','00000001',0)"));
    TF_SMS w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.AdvComboBox2->currentText(), QStringLiteral("所有客户"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0); // nothing loaded on opening
    w.Button12->click();                   // an empty list: nothing happens
    QCOMPARE(w.PageControl1->currentIndex(), int(TF_SMS::Settings));

    w.PageControl1->setCurrentIndex(TF_SMS::Customers);
    w.Button10->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    w.Button12->click();
    QCOMPARE(w.PageControl1->currentIndex(), int(TF_SMS::CustomSend));
    // The mobile numbers are taken over trimmed; the one with the hyphen and the empty one are
    // left out.
    QCOMPARE(w.Memo5->toPlainText(), QStringLiteral("13900000001\n13900000003"));
    QCOMPARE(w.Label12->text(), QStringLiteral("共有2个电话"));

    w.MenuItem7->trigger(); // only customers with a phone
    // This filter asks only whether there is a phone, so the landline with the hyphen stays and
    // three rows remain.
    QCOMPARE(w.DBGridEh1->rowCount(), 3);
    w.DBGridEh1->setCurrentRow(1);
    // The expected number is read from the grid, so the test doesn't depend on the order of the
    // rows.
    const QString current = w.DBGridEh1->currentValue(QStringLiteral("C_Tel")).toString().trimmed();
    w.MenuItem4->trigger();
    // The current row's number replaces the list; the two numbers from before are gone.
    QCOMPARE(w.Memo5->toPlainText(), current);

    // "检查手机号"
    w.Memo5->clear();
    w.Label24->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("请输入发送短信手机号码！"));
    // The empty line is passed over and the twelve digits of a landline are accepted; the seven
    // digits are the first number refused.
    w.Memo5->setPlainText(QStringLiteral("13900000001\n\n057188888888\n1390000\n13900000003"));
    w.Label24->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("有非法的手机号[1390000]，请修改后再发送短信！"));
    QCOMPARE(selected(w.Memo5), QStringLiteral("1390000"));
    w.Memo5->setPlainText(QStringLiteral("13900000001\n057188888888"));
    w.Label24->click();
    QCOMPARE(g.set.messages.last(), QStringLiteral("检查完成，所有手机号全部合法！"));
}

void TstSmsForms::remindersHandTheNumbersOver()
{
    Gateway g;
    const QSqlDatabase db = g.set.db();
    // All three are due on the day handed to the window below. S2 has no phone, and the number of
    // S1 has blanks around it.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,C_Name,Date_Time,YS_je,HK_Date_Time,Tel) values"
                                "('S1',1,'甲','2024-02-01',10,'2024-02-28',' 13800000001 '),"
                                "('S2',4,'乙','2024-02-02',20,'2024-02-28',''),"
                                "('S3',4,'丙','2024-02-03',30,'2024-02-28','13800000003')"));
    TF_Remind r(nullptr, QDate(2024, 2, 28));
    QCOMPARE(r.repayment.grid->rowCount(), 3);
    QString numbers;
    int page = -1;
    // Set up before the click, which opens the window modally and returns only after it is closed.
    // The values are copied out before reject() for use after that.
    testing::onNextModal([&](QWidget* w) {
        auto* sms = qobject_cast<TF_SMS*>(w);
        QVERIFY(sms);
        numbers = sms->Memo5->toPlainText();
        page = sms->PageControl1->currentIndex();
        sms->reject();
    });
    r.SpeedButton5->click();
    // The empty number is left out and the others arrive trimmed, in the order of the list.
    QCOMPARE(numbers, QStringLiteral("13800000001\n13800000003"));
    QCOMPARE(page, int(TF_SMS::CustomSend));
}

void TstSmsForms::importReplacesTheNumberList()
{
    Gateway g;
    TF_SMS w;
    // Starts with a number that is not in the import, so that adding to the list instead of
    // replacing it would show.
    w.showCustomSend({QStringLiteral("13900000001")});
    testing::onNextModal([](QWidget* d) {
        auto* txt = qobject_cast<TF_SMS_Txt*>(d);
        QVERIFY(txt);
        // Blanks around the numbers and the line break at the end must not come through, because
        // the number check works line by line.
        txt->Memo1->setPlainText(QStringLiteral(" 13800000001\n13800000002 \n"));
        txt->Button1->click();
    });
    w.SpeedButton1->click();
    QCOMPARE(w.Memo5->toPlainText(), QStringLiteral("13800000001\n13800000002"));
    // Leaving the dialog keeps the list.
    testing::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    w.SpeedButton1->click();
    // Two numbers as before: rejecting the dialog must not empty or change the list.
    QCOMPARE(w.Label12->text(), QStringLiteral("共有2个电话"));
}

void TstSmsForms::eventMessageWithoutDialog()
{
    Gateway g;
    const QSqlDatabase db = g.set.db();
    g.login();
    LoginState& ls = repairSmsOn(
        QStringLiteral("<客户名称>您好，<车牌号码>已修好，应收<应收金额>元，欠<欠款金额>元，积分<本次积分>，<当前日期> <当前时间>"), false);
    // The points are left unset and have to appear as 0 in the text.
    EventSms v;
    v.customerCode = QStringLiteral("0001");
    v.customerName = QStringLiteral("张三");
    v.phone = QStringLiteral(" 13900000001 ");
    v.plate = QStringLiteral("浙A1");
    // Given without decimals; the message must write the amount with two, as 350.00.
    v.receivable = Money::fromString(QStringLiteral("350"));
    v.debt = Money::fromString(QStringLiteral("50"));
    // A fixed moment goes in, so that the date and time in the text and in the log row can be
    // compared exactly.
    const QDateTime now(QDate(2024, 2, 29), QTime(9, 30, 0));

    // No dialog: nothing modal may open.
    bool dialogShown = false;
    // Closes the dialog should it open after all, so that a mistake ends in a failed check and not
    // in a test that hangs.
    testing::ModalWatch watch([&](QWidget* w) {
        if (auto* d = qobject_cast<TF_Send_SMS*>(w)) {
            dialogShown = true;
            d->reject();
        }
    });
    sendRepairSms(v, nullptr, now);
    QVERIFY(!dialogShown);
    QCOMPARE(g.sim.sent().size(), 1);
    QCOMPARE(g.sim.sent().first().numbers, QStringList{"13900000001"});
    QCOMPARE(g.sim.sent().first().text, QStringLiteral("张三您好，浙A1已修好，应收350.00元，欠50.00元，积分0，2024-02-29 09:30:00"));
    QSqlQuery q = db::exec(db, QStringLiteral("select Date_Time,Tel,zt,bz,U_Name from SMS_Record"));
    QVERIFY(q.next());
    // The row carries the moment passed in, not the time at which it was written.
    QCOMPARE(q.value(0).toString(), QStringLiteral("2024-02-29 09:30:00"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("13900000001"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("发送完成！"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("客户消费"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("admin"));
    // Ends the select before the calls below use the same database again.
    q.finish();

    // Switched off, without a phone, or without an account: no step at all.
    ls.SmsHyxf = false;
    sendRepairSms(v, nullptr, now);
    ls.SmsHyxf = true;
    v.phone = QStringLiteral("  ");
    sendRepairSms(v, nullptr, now);
    v.phone = QStringLiteral("13900000001");
    ls.SmsPassword.clear();
    sendRepairSms(v, nullptr, now);
    // Neither a message nor a log row was added by the three calls.
    QCOMPARE(g.sim.sent().size(), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from SMS_Record")).toInt(), 1);

    // A gateway failure reaches only the log row.
    ls.SmsPassword = kPass;
    // The simulator forgets the login while the stored account stays, so the call gets past the
    // conditions above and fails at the gateway.
    g.sim.dropSessions();
    g.set.messages.clear();
    sendRepairSms(v, nullptr, now);
    // No window may interrupt the work after a repair; the failure is found in the second log row
    // instead.
    QVERIFY(g.set.messages.texts().isEmpty());
    QCOMPARE(text(db, QStringLiteral("select zt from SMS_Record where id=2")), QStringLiteral("用户未登录，请先登录！"));
    QVERIFY(!dialogShown);
}

void TstSmsForms::eventMessageThroughTheDialog()
{
    Gateway g;
    const QSqlDatabase db = g.set.db();
    g.login();
    LoginState& ls = repairSmsOn(QStringLiteral("<客户名称>的车已修好"), true);
    // Set to 1 first, so that the 0 found later proves that the check box wrote it.
    db::exec(db, QStringLiteral("update Sys_Setup set SMS_TX=1"));
    EventSms v;
    v.customerCode = QStringLiteral("0007");
    v.customerName = QStringLiteral("王五");
    v.phone = QStringLiteral("13900000001");

    // Runs inside sendRepairSms(), which waits for the dialog, so everything the user does has to
    // happen in here.
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_Send_SMS*>(w);
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(d->GroupBox1->title(), QStringLiteral("客户信息"));
        QCOMPARE(d->Label2->text(), QStringLiteral("0007"));
        QCOMPARE(d->Label4->text(), QStringLiteral("王五"));
        // The placeholders are already filled in, so the user edits the finished text.
        QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("王五的车已修好"));
        // The seven characters of the filled-in text leave 60 - 7 = 53.
        QCOMPARE(d->Label8->text(), QStringLiteral("您还可以输入53个字"));
        // A banned character is refused with its selection.
        d->Memo1->setPlainText(QStringLiteral("王五的车已修好#"));
        d->Button1->click();
        QCOMPARE(g.set.messages.last(), QStringLiteral("短信内容中存在非法字符“#”，请修改后再保存！"));
        // A refused text must leave the dialog open, so that it can be corrected.
        QVERIFY(d->isVisible());
        d->Memo1->setPlainText(QStringLiteral("王五的车已修好，请来取车"));
        // The number edited by a click on it is the one sent and logged.
        QTest::mouseClick(d->Label6, Qt::LeftButton);
        QVERIFY(d->AdvEdit1->isVisible());
        QCOMPARE(d->AdvEdit1->text(), QStringLiteral("13900000001"));
        d->AdvEdit1->setText(QStringLiteral("13900000009"));
        QTest::keyClick(d->AdvEdit1, Qt::Key_Return);
        QCOMPARE(d->Label6->text(), QStringLiteral("13900000009"));
        // "不再显示该窗口" turns the parameter off at once.
        d->CheckBox1->click();
        // Both places have to change: the login state decides about the next message, the table
        // keeps the choice.
        QVERIFY(!loginState().SysSMSTX);
        QCOMPARE(text(db, QStringLiteral("select SMS_TX from Sys_Setup")), QStringLiteral("0"));
        // F5 sends from the keyboard and closes the dialog, so sendRepairSms() can return.
        QTest::keyClick(d, Qt::Key_F5);
    });
    sendRepairSms(v);
    QCOMPARE(g.sim.sent().size(), 1);
    // The number and the text changed in the dialog are sent, not those of the event.
    QCOMPARE(g.sim.sent().first().numbers, QStringList{"13900000009"});
    QCOMPARE(g.sim.sent().first().text, QStringLiteral("王五的车已修好，请来取车"));
    QCOMPARE(text(db, QStringLiteral("select Tel from SMS_Record")), QStringLiteral("13900000009"));

    // Cancel sends nothing and logs nothing.
    ls.SysSMSTX = true;
    // The check box had turned the dialog off, so the flag is set again above; otherwise the
    // message would go out without any dialog to cancel.
    testing::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    sendRepairSms(v);
    QCOMPARE(g.sim.sent().size(), 1);
    // The count still includes the message sent first, so cancelling added no row.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from SMS_Record")).toInt(), 1);
}

QTEST_MAIN(TstSmsForms)
#include "tst_sms_forms.moc"
