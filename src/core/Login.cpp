/*
 * Checks an operator's password and runs the login sequence that fills the shared login state and
 * the category trees. The dialog's button handler verifies the entry against passwords read once
 * in the constructor, then calls runLoginSequence, and accepts only when that returns without
 * throwing. When the SMS settings ask for it, the sequence calls back to start a worker thread,
 * which logs in to the gateway and sends its result as text to a label.
 */
#include "core/Login.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "core/SessionRows.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/sms/SmsGateway.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>


namespace login {

void runLoginSequence(TDM& dm, const QString& userName, const Targets& targets)
{
    LoginState& ls = loginState();
    const QSqlDatabase db = dm.ADOConnection1();
    ls.UserName = userName;
    dm.WriteLog(QStringLiteral("登录程序"));
    upgrade::runPending(db);

    // admin gets its rights without a look at the operator's row: each of the seven strings is
    // filled with kAdminLength '1' characters.
    if (userName == QStringLiteral("admin")) {
        ls.UserRights.fill(QString(rights::kAdminLength, u'1'));
        ls.UserId = QStringLiteral("01");
    } else {
        readOperator(db, userName, ls);
    }

    clearSessionRows(db, userName);

    // The callback may create the tree, so it is called only now. A missing callback or a null
    // tree skips the load.
    if (QTreeWidget* tree = targets.partClassTree ? targets.partClassTree() : nullptr)
        dm.LoadTree(tree, categorytree::CategoryTable::Part_Class);
    if (QTreeWidget* tree = targets.customerTypeTree ? targets.customerTypeTree() : nullptr)
        dm.LoadTree(tree, categorytree::CategoryTable::Customer_Type);
    dm.LoadUserWarehouses();

    const bool autoLogin = readSmsSettings(db, ls);
    ls.SmsGateway = IniFile(apphome::smsSetupIni()).readString(QStringLiteral("SMS"), QStringLiteral("Net"));
    // The gateway, user and password must be in the login state by now, because startSmsLogin
    // copies them into the thread.
    if (!ls.SmsUser.isEmpty() && autoLogin && targets.startSmsLogin)
        targets.startSmsLogin();

    // Set last, so a sequence that threw keeps the earlier login time.
    ls.LoginTime = datetext::nowText();
}

void startSmsLogin(QLabel* pane, QObject* owner)
{
    const LoginState& ls = loginState();
    auto* thread = new MyThread(ls.SmsGateway, ls.SmsUser, ls.SmsPassword, owner);
    QPointer<QLabel> target(pane);
    // run() emits from the worker thread; with pane as the context object, Qt queues the call to
    // the pane's own thread, where setting text is allowed. An empty text leaves the pane as it
    // is.
    QObject::connect(thread, &MyThread::statusText, pane, [target](const QString& text) {
        if (target && !text.isEmpty())
            target->setText(text);
    });
    // A finished thread frees itself through the event loop; an owner destroyed earlier deletes it
    // as its child.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

} // namespace login

MyThread::MyThread(const QString& servers, const QString& user, const QString& password, QObject* parent)
    : QThread(parent), m_servers(servers), m_user(user), m_password(password)
{
}

// Destroying a QThread that still runs would abort the program, so this blocks until run() has
// returned.
MyThread::~MyThread() { wait(); }

QString MyThread::Load_User(const QString& servers, const QString& user, const QString& password)
{
    const auto gateway = sms::gateway();
    const int code = gateway->SkInit(servers, user.trimmed(), password.trimmed());
    if (code == sms::kOk) {
        int balance = 0;
        if (gateway->SkQueryAccu(balance) != sms::kOk)
            return {};
        // Integer division drops the remainder: a balance of 1259 shows as 125.
        return QStringLiteral("短信用户登录成功;剩余条数:%1条").arg(balance / 10);
    }
    if (code == sms::kNoSuchUser)
        return QStringLiteral("短信用户登录失败:用户名不存在或错误！");
    if (code == sms::kWrongPassword)
        return QStringLiteral("短信用户登录失败:密码错误！");
    return {};
}

void MyThread::run() { Q_EMIT statusText(Load_User(m_servers, m_user, m_password)); }

TF_Login::TF_Login(TDM& dm, login::Targets targets, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_targets(std::move(targets))
{
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("用户登录"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* title = new QLabel(QStringLiteral("用户登录"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    AdvComboBox1 = new QComboBox(this);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox1->setEditable(false);
    AdvEdit1 = new QLineEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    AdvEdit1->setEchoMode(QLineEdit::Password);
    AdvShapeButton1 = new QPushButton(QStringLiteral("登录"), this);
    AdvShapeButton1->setObjectName(QStringLiteral("AdvShapeButton1"));
    // With autoDefault on, Enter in the password field would also click a button through QDialog,
    // on top of the returnPressed connection below.
    AdvShapeButton1->setAutoDefault(false);
    AdvShapeButton2 = new QPushButton(QStringLiteral("退出"), this);
    AdvShapeButton2->setObjectName(QStringLiteral("AdvShapeButton2"));
    AdvShapeButton2->setAutoDefault(false);

    auto* g = new QGridLayout(this);
    g->setContentsMargins(24, 18, 24, 18);
    g->addWidget(title, 0, 0, 1, 3, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("操作员：")), 1, 0);
    g->addWidget(AdvComboBox1, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("密  码：")), 2, 0);
    g->addWidget(AdvEdit1, 2, 1, 1, 2);
    g->addWidget(AdvShapeButton1, 3, 1);
    g->addWidget(AdvShapeButton2, 3, 2);
    setMinimumWidth(320);

    // Item i of the combo box and m_passwords[i] belong to the same operator, so the list must not
    // be sorted or filtered on its own.
    for (const login::OperatorRow& op : login::operators(m_dm.ADOConnection1())) {
        AdvComboBox1->addItem(op.name);
        m_passwords << op.password;
    }
    if (AdvComboBox1->count() > 0)
        AdvComboBox1->setCurrentIndex(0);

    connect(AdvShapeButton1, &QPushButton::clicked, this, &TF_Login::Button1Click);
    connect(AdvShapeButton2, &QPushButton::clicked, this, &TF_Login::reject);
    connect(AdvEdit1, &QLineEdit::returnPressed, this, &TF_Login::Button1Click);
    AdvComboBox1->installEventFilter(this);
    AdvEdit1->installEventFilter(this);
}

bool TF_Login::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter moves on to the password; returning true keeps the key from the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEdit1->setFocus();
            return true;
        }
    }
    if (watched == AdvEdit1 && event->type() == QEvent::FocusIn) {
        const int i = AdvComboBox1->currentIndex();
        // The hint appears only while admin's stored password still verifies against an empty
        // entry.
        const bool emptyAdmin = AdvComboBox1->currentText() == QStringLiteral("admin") && i >= 0
                                && login::verifyPassword(m_passwords.value(i), QString());
        AdvEdit1->setToolTip(emptyAdmin ? QStringLiteral("admin初始密码为空") : QString());
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Login::reject()
{
    // Escape and closing the window also arrive here through QDialog.
    m_cancelled = true;
    QDialog::reject();
}

void TF_Login::Button1Click()
{
    const int i = AdvComboBox1->currentIndex();
    // The index is -1 when there are no operators; that gets the same message as a wrong password.
    if (i < 0 || !login::verifyPassword(m_passwords.value(i), AdvEdit1->text())) {
        msg::info(QStringLiteral("您输入的用户密码不正确，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        return;
    }
    const QString userName = AdvComboBox1->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // An older plain password is replaced by its hashed form once it has been verified.
        if (!login::isHashed(m_passwords.value(i))) {
            const QString hashed = login::hashPassword(AdvEdit1->text());
            login::storePassword(m_dm.ADOConnection1(), userName, hashed);
            // Keeps the copy in step, so another try after a failed sequence does not hash and
            // store again.
            m_passwords[i] = hashed;
        }
        login::runLoginSequence(m_dm, userName, m_targets);
    } catch (const std::exception& e) {
        // Override cursors stack, so each way out must restore the one set above. The dialog stays
        // open for another try.
        QApplication::restoreOverrideCursor();
        const auto* d = dynamic_cast<const db::DbError*>(&e);
        showUnexpectedError(d ? d->text() : QString::fromUtf8(e.what()));
        return;
    }
    QApplication::restoreOverrideCursor();
    accept();
}
