/*
 * Offers the message for a finished repair for review, sends it and records the result.
 * sendRepairSms checks the settings, fills the dialog's public widgets, runs it unless the review
 * is switched off, and reads number and text back from the same widgets. Label6 holds the number
 * that will be used; AdvEdit1 is just its editor and is copied back when it loses focus or on
 * sending. Gateway errors end up in the log record, not in front of the user.
 */
#include "customers/EventSmsForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/sms/SmsBusy.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

using namespace formkit;

TF_Send_SMS::TF_Send_SMS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Send_SMS"));
    setWindowTitle(QStringLiteral("发送短信"));
    GroupBox1 = new QGroupBox(QStringLiteral("会员信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = label(GroupBox1, QStringLiteral("Label1"), QStringLiteral("会员卡号："));
    Label2 = label(GroupBox1, QStringLiteral("Label2"), {});
    Label3 = label(GroupBox1, QStringLiteral("Label3"), QStringLiteral("会员姓名："));
    Label4 = label(GroupBox1, QStringLiteral("Label4"), {});
    Label5 = label(GroupBox1, QStringLiteral("Label5"), QStringLiteral("联系电话："));
    Label6 = label(GroupBox1, QStringLiteral("Label6"), {});
    Label6->setToolTip(QStringLiteral("点击修改联系电话"));
    Label6->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter watches for the mouse release and calls
    // Label6Click.
    Label6->installEventFilter(this);
    AdvEdit1 = edit(GroupBox1, QStringLiteral("AdvEdit1"));
    AdvEdit1->hide();
    AdvEdit1->installEventFilter(this);
    auto* g = new QGridLayout(GroupBox1);
    g->addWidget(Label1, 0, 0);
    g->addWidget(Label2, 0, 1);
    g->addWidget(Label3, 1, 0);
    g->addWidget(Label4, 1, 1);
    g->addWidget(Label5, 2, 0);
    g->addWidget(Label6, 2, 1);
    g->addWidget(AdvEdit1, 2, 2);
    g->setColumnStretch(1, 1);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab moves on to the next control and does not put a tab character into the message.
    Memo1->setTabChangesFocus(true);
    Label8 = label(this, QStringLiteral("Label8"), QStringLiteral("您还可以输入60个汉字"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("不再显示该窗口"));
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("发送(F5)"));
    Button2 = exitButton(this, QStringLiteral("Button2"), QStringLiteral("取消(Esc)"));

    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addWidget(Memo1, 1);
    v->addWidget(Label8);
    v->addLayout(row({CheckBox1}, {Button1, Button2}));

    // Also fires when sendRepairSms fills the memo, so the count is right as soon as the dialog
    // appears.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { Label8->setText(customers::charsLeftText(Memo1->toPlainText())); });
    connect(Button1, &QPushButton::clicked, this, &TF_Send_SMS::Button1Click);
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    enterMovesTo(AdvEdit1, Memo1);
    // Takes effect at once, even if the dialog is cancelled afterwards. The meaning is inverted: a
    // checked box stores "offered" as false. The database is written first, so a failed write
    // leaves the session setting as it was.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool checked) {
        try {
            customers::writeEventSmsOffered(DM()->ADOConnection1(), !checked);
            loginState().SysSMSTX = !checked;
        } catch (const db::DbError& e) {
            msg::info(e.text(), msg::kInfoCaption, this);
        }
    });
    resize(420, 320);
}

void TF_Send_SMS::Label6Click()
{
    AdvEdit1->setText(Label6->text());
    AdvEdit1->show();
    AdvEdit1->setFocus();
}

void TF_Send_SMS::Button1Click()
{
    // F5 triggers the button without moving the focus, so the FocusOut that normally copies the
    // number may not have happened yet.
    if (AdvEdit1->hasFocus())
        Label6->setText(AdvEdit1->text());
    const QString text = Memo1->toPlainText().trimmed();
    if (text.isEmpty()) {
        msg::info(QStringLiteral("短信内容不能为空,请重新输入！"), msg::kInfoCaption, this);
        Memo1->setFocus();
        return;
    }
    const QChar bad = customers::firstIllegalChar(text);
    if (!bad.isNull()) {
        msg::info(customers::illegalCharMessage(bad), msg::kInfoCaption, this);
        Memo1->setFocus();
        // The position is searched in the untrimmed text, since the cursor counts from the start
        // of the memo. With two leading spaces before "a#", the character is at 3 here but at 1 in
        // the trimmed text.
        const QString all = Memo1->toPlainText();
        QTextCursor c = Memo1->textCursor();
        c.setPosition(int(all.indexOf(bad)));
        c.setPosition(int(all.indexOf(bad)) + 1, QTextCursor::KeepAnchor);
        Memo1->setTextCursor(c);
        return;
    }
    accept();
}

bool TF_Send_SMS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label6 && event->type() == QEvent::MouseButtonRelease)
        Label6Click();
    else if (watched == AdvEdit1 && event->type() == QEvent::FocusOut)
        Label6->setText(AdvEdit1->text());
    // The events are only observed and still go on to the widgets, which need them for their own
    // focus and mouse handling.
    return QDialog::eventFilter(watched, event);
}

namespace customers {

void sendRepairSms(const EventSms& values, QWidget* parent, const QDateTime& now)
{
    const LoginState& ls = loginState();
    const QString phone = values.phone.trimmed();
    // A switched-off message, a missing number or an incomplete gateway account ends the step
    // silently, as the repair is already posted.
    if (!ls.SmsHyxf || phone.isEmpty() || ls.SmsUser.isEmpty() || ls.SmsPassword.isEmpty())
        return;

    TF_Send_SMS dlg(parent);
    dlg.GroupBox1->setTitle(QStringLiteral("客户信息"));
    dlg.Label1->setText(QStringLiteral("客户编号："));
    dlg.Label2->setText(values.customerCode);
    dlg.Label3->setText(QStringLiteral("客户名称："));
    dlg.Label4->setText(values.customerName);
    dlg.Label6->setText(phone);
    dlg.Memo1->setPlainText(fillEventTemplate(ls.SmsHyxfText, values, now));
    // When the review is switched off, exec is not called and the dialog merely carries the filled
    // text and number to the lines below.
    if (ls.SysSMSTX && dlg.exec() != QDialog::Accepted)
        return;

    const QString text = dlg.Memo1->toPlainText().trimmed();
    const QString tel = dlg.Label6->text().trimmed();
    QString message;
    try {
        // Whether the call returns or throws a standard exception, message is what gets logged as
        // the result.
        sms::busyCall(parent, [&] { TDM::SMS_Send(tel, text, message); });
    } catch (const std::exception& e) {
        message = errorText(e);
    }
    try {
        addSmsRecord(DM()->ADOConnection1(), {tel, text, message, ls.UserName, QStringLiteral("客户消费")}, now);
    } catch (const db::DbError&) {
        // the log row is not worth a message after the posting
    }
}

} // namespace customers
