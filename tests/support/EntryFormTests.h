#pragma once
// What the entry-form tests share: answering the save prompt, choosing a sheet in the sheet
// opener with the keyboard, and the function panels' check: their components are there, a form
// button docks its form and records the recent operation, and without the right the refusal
// dialog shows and nothing docks.
#include "core/Panels.h"
#include "docservices/entry/EntryForm.h"
#include "core/Rights.h"
#include "docservices/SavePrompt.h"
#include "docservices/SheetOpener.h"
#include "platform/grid/DataGrid.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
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

// What the sheet opener was given by its caller, as it showed.
struct OpenerSeen {
    bool opened = false;
    bool chooserOpened = false;
    int kind = 0;
    QList<docservices::SheetTab> tabs; // those shown
    QString counterpartCaption;
    QStringList counterparts;
    QStringList handlers;
};

namespace detail {

inline QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Runs action on the next modal window once it is active; a window a failed check left open
// is closed.
template <class Dialog>
void onNextActive(std::function<void(Dialog&)> action)
{
    onNextModal([action](QWidget* w) {
        auto* d = qobject_cast<Dialog*>(w);
        if (!d) {
            qWarning("the modal window is a %s", w->metaObject()->className());
            static_cast<QDialog*>(w)->reject();
            return;
        }
        if (QTest::qWaitForWindowActive(d))
            action(*d);
        else
            qWarning("the modal window did not become active");
        if (d->isVisible())
            d->reject();
    });
}

} // namespace detail

// Answers the next sheet opener as the operator does: on the tab's list, down rows down, Enter;
// in the line chooser lines (may change the lines), then F5.
inline void chooseSheet(OpenerSeen& seen, docservices::SheetTab tab, int down,
                        std::function<void(docservices::TF_OpenTempSP&)> lines = {})
{
    using docservices::SheetTab;
    detail::onNextActive<docservices::TF_OpenTempSheet>([&seen, tab, down, lines](docservices::TF_OpenTempSheet& dlg) {
        seen.opened = true;
        seen.kind = dlg.SheetKind;
        for (int t = 0; t < docservices::kSheetTabCount; ++t)
            if (dlg.tabShown(SheetTab(t)))
                seen.tabs << SheetTab(t);
        seen.counterpartCaption = dlg.Label1->text();
        seen.counterparts = detail::items(dlg.AdvComboBox1);
        seen.handlers = detail::items(dlg.AdvComboBox2);
        dlg.PageControl1->setCurrentIndex(int(tab));
        QTableView* list = dlg.list(tab)->view();
        list->setFocus();
        for (int i = 0; i < down; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        detail::onNextActive<docservices::TF_OpenTempSP>([&seen, lines](docservices::TF_OpenTempSP& sp) {
            seen.chooserOpened = true;
            QTRY_COMPARE(QApplication::focusWidget(), sp.DBGridEh7);
            if (lines)
                lines(sp);
            QTest::keyClick(sp.DBGridEh7, Qt::Key_F5);
        });
        QTest::keyClick(list, Qt::Key_Return);
    });
}

// In the line chooser: the quantity of a row typed into its cell, Enter.
inline void typeOpenQty(docservices::TF_OpenTempSP& sp, int row, const QString& qty)
{
    QTableWidget* g = sp.DBGridEh7;
    for (int r = g->currentRow(); r < row; ++r)
        QTest::keyClick(g, Qt::Key_Down);
    QCOMPARE(g->currentRow(), row);
    QCOMPARE(g->currentColumn(), int(docservices::TF_OpenTempSP::ColQty));
    // The first key starts the edit; the rest go to its editor.
    typeInto(g, qty.left(1));
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && g->isAncestorOf(editor));
    typeInto(editor, qty.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(g->item(row, docservices::TF_OpenTempSP::ColQty)->text(), money::qtyText(money::Fixed4::fromString(qty)));
}

// Posting the entry with a movement of the part failing: "保存失败" with the reason, the books as
// they were, the number, the lines and the boxes kept for the operator to correct and retry.
inline void checkFailedPostingKeepsEntry(docentry::EntryForm& f, OpenSet& s, const QString& failingPart)
{
    const QString number = f.AdvEdit6->text();
    const int lines = f.lineCount();
    const QString handler = f.AdvComboBox2->currentText();
    const QString remark = f.AdvEdit12->text();
    db::exec(s.db(), QStringLiteral("create temp trigger fail_line after insert on main.StockChange when new.P_ID='%1' "
                                    "begin select raise(abort,'磁盘已满'); end")
                         .arg(failingPart));
    const QStringList before = dumpTables(s.db());
    answerPrompt(false);
    f.save();
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存失败"));
    QVERIFY(s.messages.last().contains(QStringLiteral("磁盘已满")));
    QCOMPARE(dumpTables(s.db()), before);
    QCOMPARE(f.AdvEdit6->text(), number);
    QCOMPARE(f.lineCount(), lines);
    QCOMPARE(f.AdvComboBox2->currentText(), handler);
    QCOMPARE(f.AdvEdit12->text(), remark);
    db::exec(s.db(), QStringLiteral("drop trigger fail_line"));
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
