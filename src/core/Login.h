#pragma once
// The login: password check, the login sequence that fixes who works, and the dialog.
#include "core/Passwords.h"

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TDM;

namespace login {

// What the login fills besides the login state.
struct Targets {
    QTreeWidget* partClassTree = nullptr;    // RzTreeView1
    QTreeWidget* customerTypeTree = nullptr; // RzTreeView2
    std::function<void()> startSmsLogin;     // when an SMS account logs in automatically
};

// Steps after the password: log line, pending upgrade steps, rights and code, the operator's
// work rows, recent operations, trees, warehouses, SMS settings, login time. Throws on a
// database error.
void runLoginSequence(TDM& dm, const QString& userName, const Targets& targets);

} // namespace login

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
