#pragma once
// The login: password check, the login sequence that fixes who works, and the dialog.
#include "core/Passwords.h"

#include <QDialog>
#include <QString>
#include <QThread>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDM;

namespace login {

// What the login fills besides the login state.
struct Targets {
    // The category trees, asked for when the login loads them (the main window makes them late:
    // an item view wakes the accessibility bridge, which must not hold up the login window).
    std::function<QTreeWidget*()> partClassTree;    // RzTreeView1
    std::function<QTreeWidget*()> customerTypeTree; // RzTreeView2
    std::function<void()> startSmsLogin;     // when an SMS account logs in automatically
};

// Steps after the password: log line, pending upgrade steps, rights and code, the operator's
// work rows, recent operations, trees, warehouses, SMS settings, login time. Throws on a
// database error.
void runLoginSequence(TDM& dm, const QString& userName, const Targets& targets);

// Starts one MyThread with the login state's SMS gateway, user and password; its status text goes
// to pane (RzStatusPane3). The thread belongs to owner, which waits for it when destroyed.
void startSmsLogin(QLabel* pane, QObject* owner);

} // namespace login

// The SMS auto-login: logs in to the gateway with copies of the SMS values taken when it was made,
// reports the status pane text and ends, freeing itself.
class MyThread : public QThread {
    Q_OBJECT
public:
    MyThread(const QString& servers, const QString& user, const QString& password, QObject* parent = nullptr);
    ~MyThread() override;

    // SkInit and, after a login, SkQueryAccu through the current gateway: the pane text, or an
    // empty text when the pane stays as it is.
    static QString Load_User(const QString& servers, const QString& user, const QString& password);

Q_SIGNALS:
    void statusText(const QString& text);

protected:
    void run() override;

private:
    const QString m_servers, m_user, m_password;
};

// "用户登录". Returns Accepted after a successful login; any other way out leaves cancelled()
// true and the caller ends the program.
class TF_Login : public QDialog {
    Q_OBJECT
public:
    TF_Login(TDM& dm, login::Targets targets, QWidget* parent = nullptr);
    bool cancelled() const { return m_cancelled; }

    QComboBox* AdvComboBox1;
    QLineEdit* AdvEdit1;
    QPushButton* AdvShapeButton1;
    QPushButton* AdvShapeButton2;

    void Button1Click();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& m_dm;
    login::Targets m_targets;
    QStringList m_passwords; // in step with the list
    bool m_cancelled = false;
};
