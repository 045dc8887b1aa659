#pragma once
// What the entry-form tests share: answering the save prompt, and the function panels' check: their components are there, a form button docks its form
// and records the recent operation, and without the right the refusal dialog shows and nothing
// docks.
#include "core/Panels.h"
#include "core/Rights.h"
#include "docservices/SavePrompt.h"
#include "platform/Db.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace testing {

// Answers the next save prompt: a draft or posting; reports the deduction it showed.
inline void answerPrompt(bool draft, QString* deduction = nullptr)
{
    onNextModal([draft, deduction](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        if (deduction)
            *deduction = hint->AdvEdit5->text();
        (draft ? hint->RadioButton1 : hint->RadioButton2)->setChecked(true);
        hint->Button1->click();
    });
}

struct PanelCheck {
    QStringList buttons;
    QStringList labels;
    QString firstHint;   // the tooltip of AdvShapeButton1
    QString firstCaption; // the recent operation AdvShapeButton1 records
    int rightsSlot = 0;  // position 1 of it guards AdvShapeButton1
    // Whether the forms docked by AdvShapeButton1 and AdvShapeButton2 are of their kinds.
    std::function<bool(QWidget*)> isFirst;
    std::function<bool(QWidget*)> isSecond;
};

inline void checkPanel(TF_FunctionFrame& panel, const QSqlDatabase& db, const PanelCheck& c)
{
    DockedForms docked;
    functions::setDockHost(&docked);
    for (const QString& name : c.buttons)
        QVERIFY2(panel.findChild<QToolButton*>(name), qPrintable(name));
    for (const QString& name : c.labels)
        QVERIFY2(panel.findChild<QLabel*>(name), qPrintable(name));
    QCOMPARE(panel.findChild<QToolButton*>(QStringLiteral("AdvShapeButton1"))->toolTip(), c.firstHint);

    QVERIFY(panel.clickComponent(QStringLiteral("AdvShapeButton1")));
    QCOMPARE(docked.forms.size(), 1);
    QVERIFY(c.isFirst(docked.forms.last()));
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Often where zt=2 and Sender='AdvShapeButton1' and Caption=:v0"),
                        {c.firstCaption})
                 .toInt(),
             1);
    QVERIFY(panel.clickComponent(QStringLiteral("AdvShapeButton2")));
    QVERIFY(c.isSecond(docked.forms.last()));

    loginState().UserName = QStringLiteral("clerk");
    loginState().UserRights[c.rightsSlot - 1][0] = u'0';
    bool refused = false;
    onNextModal([&](QWidget* w) {
        refused = qobject_cast<TF_Popedom*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    panel.clickComponent(QStringLiteral("AdvShapeButton1"));
    QVERIFY(refused);
    QCOMPARE(docked.forms.size(), 2);
    functions::setDockHost(nullptr);
}

} // namespace testing
