#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/widgets/FixedEdit.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOption>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A small entry window built the kit's way: three captioned boxes, a check box and the
// "保存(F5)" / "退出(Esc)" row.
struct EntryDialog : QDialog {
    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3;
    QCheckBox* CheckBox1;
    QPushButton *Button1, *Button2;
    std::function<void()> work = [] {};
    int saves = 0;

    EntryDialog()
    {
        setObjectName(QStringLiteral("F_Entry"));
        formkit::Rows rows(this, formkit::Rows::Nested);
        AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("名称："));
        AdvEdit2 = rows.passwordEdit(QStringLiteral("AdvEdit2"), QStringLiteral("密码："));
        AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("地址："));
        CheckBox1 = formkit::check(this, QStringLiteral("CheckBox1"), QStringLiteral("默认"));
        rows.under(CheckBox1);
        Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
        Button2 = formkit::exitButton(this, QStringLiteral("Button2"));
        auto* v = new QVBoxLayout(this);
        v->addLayout(rows.layout());
        v->addLayout(formkit::buttonRow({Button1, Button2}));
        formkit::onKey(this, QKeySequence(Qt::Key_F5), Button1);
        connect(Button1, &QPushButton::clicked, this, [this] {
            ++saves;
            if (formkit::guardedSave(this, work))
                accept();
        });
    }
};

void showActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

using testing::showsKeyboardFocus;

} // namespace

class TestFormKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namedWidgetsAndCaptions();
    void enterMovesToTheNextBox_data();
    void enterMovesToTheNextBox();
    void enterClicksItsButtonOnce();
    void escClosesAndF5Saves();
    void failedSaveKeepsTheEntry();
    void waitCursorEndsBeforeTheMessage();
    void keyTableRunsUnmodifiedKeys_data();
    void keyTableRunsUnmodifiedKeys();
    void editInProgressIsTaken_data();
    void editInProgressIsTaken();
    // Last: it installs the title fit for the rest of the run, as the program does at start.
    void titleFitLetsTheContentWiden();
};

void TestFormKit::namedWidgetsAndCaptions()
{
    EntryDialog d;
    QCOMPARE(d.findChild<QLineEdit*>(QStringLiteral("AdvEdit2"))->echoMode(), QLineEdit::Password);
    QCOMPARE(d.Button1->text(), QStringLiteral("保存(F5)"));
    QCOMPARE(d.Button2->text(), QStringLiteral("退出(Esc)"));
    // Enter in a box must never reach a default button.
    QVERIFY(!d.Button1->autoDefault() && !d.Button2->autoDefault());
    QCOMPARE(formkit::dateEdit(&d, QStringLiteral("DateTimePicker1"))->date(), QDate::currentDate());
    // Caption and box share a row; the check box sits under the boxes.
    auto* grid = qobject_cast<QGridLayout*>(d.AdvEdit1->parentWidget()->layout()->itemAt(0)->layout());
    QVERIFY(grid);
    int r, c, rs, cs;
    grid->getItemPosition(grid->indexOf(d.AdvEdit3), &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c}), QList<int>({2, 1}));
    grid->getItemPosition(grid->indexOf(d.CheckBox1), &r, &c, &rs, &cs);
    QCOMPARE(QList<int>({r, c}), QList<int>({3, 1}));
}

void TestFormKit::enterMovesToTheNextBox_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

void TestFormKit::enterMovesToTheNextBox()
{
    QFETCH(int, key);
    EntryDialog d;
    formkit::enterMovesTo(d.AdvEdit1);             // the tab order: AdvEdit2
    formkit::enterMovesTo(d.AdvEdit2, d.Button1);  // a named target
    d.AdvEdit2->setEnabled(false);
    showActive(&d);
    // A disabled box is passed over.
    d.AdvEdit1->setFocus();
    QVERIFY(!showsKeyboardFocus(d.AdvEdit1));
    QTest::keyClick(d.AdvEdit1, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), d.AdvEdit3);
    QVERIFY(showsKeyboardFocus(d.AdvEdit3));
    d.AdvEdit2->setEnabled(true);
    d.AdvEdit1->setFocus();
    QTest::keyClick(d.AdvEdit1, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), d.AdvEdit2);
    d.setAttribute(Qt::WA_KeyboardFocusChange, false); // as after a click
    QTest::keyClick(d.AdvEdit2, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), d.Button1);
    // The button reached paints its focus frame, as after Tab; else nothing looks focused.
    QVERIFY(showsKeyboardFocus(d.Button1));
    QCOMPARE(d.saves, 0);
    QVERIFY(d.isVisible());
    // Enter on the focused button clicks it, once.
    QTest::keyClick(d.Button1, Qt::Key(key));
    QCOMPARE(d.saves, 1);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    EntryDialog e;
    showActive(&e);
    e.Button2->setFocus();
    QTest::keyClick(e.Button2, Qt::Key(key));
    QCOMPARE(e.saves, 0);
    QVERIFY(!e.isVisible());
}

void TestFormKit::enterClicksItsButtonOnce()
{
    EntryDialog d;
    formkit::enterClicks(d.AdvEdit3, d.Button1);
    d.work = [] {};
    showActive(&d);
    d.AdvEdit3->setFocus();
    QTest::keyClick(d.AdvEdit3, Qt::Key_Return);
    QCOMPARE(d.saves, 1);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Enter in a box without the hook clicks nothing.
    EntryDialog e;
    showActive(&e);
    e.AdvEdit1->setFocus();
    QTest::keyClick(e.AdvEdit1, Qt::Key_Return);
    QCOMPARE(e.saves, 0);
    QVERIFY(e.isVisible());
}

void TestFormKit::escClosesAndF5Saves()
{
    EntryDialog d;
    showActive(&d);
    d.AdvEdit1->setFocus();
    QTest::keyClick(d.AdvEdit1, Qt::Key_F5);
    QCOMPARE(d.saves, 1);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));

    EntryDialog e;
    showActive(&e);
    e.AdvEdit1->setFocus();
    QTest::keyClick(e.AdvEdit1, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
    QCOMPARE(e.result(), int(QDialog::Rejected));
    QCOMPARE(e.saves, 0);

    EntryDialog f;
    showActive(&f);
    f.Button2->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));
    QCOMPARE(f.saves, 0);
}

void TestFormKit::failedSaveKeepsTheEntry()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const int before = db::scalar(db, QStringLiteral("select count(*) from Company")).toInt();
    db::exec(db, QStringLiteral("create temp trigger refuse before insert on Company begin "
                                "select raise(abort, 'database or disk is full'); end"));
    EntryDialog d;
    d.work = [&] {
        db::Transaction t(db);
        db::exec(db, QStringLiteral("delete from Company"));
        db::exec(db, QStringLiteral("insert into Company(C_Name, C_Address) values(:v0, :v1)"),
                 {d.AdvEdit1->text(), d.AdvEdit3->text()});
        t.commit();
    };
    showActive(&d);
    d.AdvEdit1->setText(QStringLiteral("万达汽配"));
    d.AdvEdit3->setText(QStringLiteral("人民路 1 号"));
    d.CheckBox1->setChecked(true);
    QTest::keyClick(d.AdvEdit1, Qt::Key_F5);

    QCOMPARE(d.saves, 1);
    QCOMPARE(s.messages.shown().size(), 1);
    QCOMPARE(s.messages.shown()[0].caption, QStringLiteral("保存失败"));
    QVERIFY2(s.messages.last().contains(QStringLiteral("database or disk is full")), qPrintable(s.messages.last()));
    // The window stays with everything typed, and the books are as they were.
    QVERIFY(d.isVisible());
    QCOMPARE(d.AdvEdit1->text(), QStringLiteral("万达汽配"));
    QCOMPARE(d.AdvEdit3->text(), QStringLiteral("人民路 1 号"));
    QVERIFY(d.CheckBox1->isChecked());
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Company")).toInt(), before);
    QVERIFY(!QApplication::overrideCursor());

    // Corrected, the same window saves.
    db::exec(db, QStringLiteral("drop trigger refuse"));
    QTest::keyClick(d.AdvEdit1, Qt::Key_F5);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Name from Company")).toString(), QStringLiteral("万达汽配"));
}

void TestFormKit::waitCursorEndsBeforeTheMessage()
{
    testing::TestHome home;
    QList<bool> cursorAtBox;
    const auto previous = msg::setAnswerer([&](const msg::Request& r) {
        cursorAtBox << (QApplication::overrideCursor() != nullptr);
        return r.defaultButton;
    });
    bool cursorDuringWork = false;
    const auto busy = [&] { cursorDuringWork = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor; };
    // A save that fails, a save that finishes followed by its message, and another failure kind.
    QVERIFY(!formkit::guardedSave(nullptr, [&] { busy(); throw db::DbError(QStringLiteral("locked")); }));
    QVERIFY(cursorDuringWork);
    cursorDuringWork = false;
    QVERIFY(formkit::guardedSave(nullptr, busy));
    QVERIFY(cursorDuringWork);
    msg::info(QStringLiteral("保存成功！"));
    QString reported;
    QVERIFY(!formkit::waiting<std::runtime_error>([] { throw std::runtime_error("no space"); },
                                                  [&](const QString& text) {
                                                      reported = text;
                                                      msg::info(text);
                                                  }));
    QCOMPARE(reported, QStringLiteral("no space"));
    msg::setAnswerer(previous);
    QCOMPARE(cursorAtBox, QList<bool>({false, false, false}));
    QVERIFY(!QApplication::overrideCursor());
}

namespace {

// An entry window whose figures are taken as the operator leaves a box: the received amount
// sets the debt, a code box refuses an unknown code (message, focus back), a list's cell.
struct FeeDialog : QDialog {
    widgets::MoneyEdit* received;
    QLineEdit* code;
    QLineEdit* remark;
    QTableWidget* list;
    QPushButton* save;
    money::Money due = money::Money::fromInt(30), debt;
    QString taken;

    FeeDialog()
    {
        received = new widgets::MoneyEdit(this);
        received->setValue(due);
        code = formkit::edit(this, QStringLiteral("AdvEdit1"));
        remark = formkit::edit(this, QStringLiteral("AdvEdit2"));
        list = new QTableWidget(1, 1, this);
        list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("1")));
        save = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
        auto* v = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{received, code, remark, list, save})
            v->addWidget(w);
        connect(received, &widgets::FixedEdit::valueEdited, this, [this](money::Money paid) { debt = due - paid; });
        code->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == code && event->type() == QEvent::FocusOut && code->isModified()) {
            code->setModified(false);
            if (code->text() != QStringLiteral("P1")) {
                msg::info(QStringLiteral("没有找到配件信息，请重新输入！"), msg::kInfoCaption, this);
                code->setFocus();
            } else {
                taken = code->text();
            }
        }
        return QDialog::eventFilter(watched, event);
    }
};

} // namespace

// The edit in progress is taken before a command reads the form: the focused box finishes as
// when it is left (its handler runs) and keeps the focus, or hands it to the target named; a box
// that refuses its text keeps the focus and the command does not run; a list's cell editor
// commits and the list takes the focus; a focus outside the form is left alone.
void TestFormKit::editInProgressIsTaken_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("toRemark");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("focus");
    QTest::addRow("money box, focus kept") << "received" << "20" << false << true << "20.00 debt 10.00" << "received";
    QTest::addRow("money box, focus handed on") << "received" << "20" << true << true << "20.00 debt 10.00" << "remark";
    QTest::addRow("money box unfinished") << "received" << "-" << false << true << "0.00 debt 30.00" << "received";
    QTest::addRow("code taken") << "code" << "P1" << false << true << "P1" << "code";
    QTest::addRow("code refused") << "code" << "P9" << true << false << "没有找到配件信息，请重新输入！" << "code";
    QTest::addRow("cell editor") << "list" << "7" << false << true << "7" << "list";
    QTest::addRow("focus on a button") << "save" << "" << false << true << "" << "save";
}

void TestFormKit::editInProgressIsTaken()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, toRemark);
    QFETCH(bool, taken);
    QFETCH(QString, seen);
    QFETCH(QString, focus);
    testing::TestHome home;
    QStringList messages;
    const auto previous = msg::setAnswerer([&](const msg::Request& r) {
        messages << r.text;
        return r.defaultButton;
    });
    const auto restore = qScopeGuard([&] { msg::setAnswerer(previous); });
    FeeDialog d;
    showActive(&d);
    const QHash<QString, QWidget*> boxes{{QStringLiteral("received"), d.received}, {QStringLiteral("code"), d.code},
                                         {QStringLiteral("remark"), d.remark}, {QStringLiteral("list"), d.list},
                                         {QStringLiteral("save"), d.save}};
    if (box == QStringLiteral("list")) {
        d.list->setFocus();
        d.list->setCurrentCell(0, 0);
        d.list->editItem(d.list->item(0, 0));
        auto* editor = d.list->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor && editor->hasFocus());
        editor->selectAll();
        testing::typeInto(editor, typed);
    } else {
        boxes[box]->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(boxes[box])) {
            e->selectAll();
            testing::typeInto(e, typed);
        }
    }
    QCOMPARE(d.debt, money::Money()); // nothing taken while typing

    QCOMPARE(formkit::takeEdit(&d, toRemark ? d.remark : nullptr), taken);
    QString shown;
    if (box == QStringLiteral("received"))
        shown = d.received->text() + QStringLiteral(" debt ") + d.debt.toString(2);
    else if (box == QStringLiteral("code"))
        shown = taken ? d.taken : messages.join(u'|');
    else if (box == QStringLiteral("list"))
        shown = d.list->item(0, 0)->text();
    QCOMPARE(shown, seen);
    QCOMPARE(QApplication::focusWidget(), boxes[focus]);
    // Taken once: asked again, nothing more happens.
    if (taken) {
        const money::Money debt = d.debt;
        QVERIFY(formkit::takeEdit(&d));
        QCOMPARE(d.debt, debt);
    }
}

// A dialog kept as wide as its title still widens for content shown later (a help panel with a
// picture), instead of cutting it off, and lets go of that width when the content hides again.
void TestFormKit::titleFitLetsTheContentWiden()
{
    formkit::keepTitlesWhole();
    QDialog d;
    d.setWindowTitle(QStringLiteral("新增账套"));
    auto* v = new QVBoxLayout(&d);
    v->addWidget(new QLineEdit(&d));
    auto* wide = new QWidget(&d);
    wide->setMinimumSize(900, 40);
    wide->hide();
    v->addWidget(wide);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const int title = formkit::titleBarWidth(&d);
    QCOMPARE(d.minimumWidth(), title);
    QVERIFY(d.width() >= title && d.width() < 900);

    wide->show();
    QCoreApplication::processEvents();
    QVERIFY(d.width() >= 900 + v->contentsMargins().left() + v->contentsMargins().right());
    QCOMPARE(wide->width(), d.width() - v->contentsMargins().left() - v->contentsMargins().right());
    wide->hide();
    QCoreApplication::processEvents();
    QCOMPARE(d.minimumWidth(), title);
    // A least width the dialog sets itself is its own.
    d.setMinimumWidth(title + 50);
    wide->show();
    QCoreApplication::processEvents();
    QCOMPARE(d.minimumWidth(), title + 50);
}

QTEST_MAIN(TestFormKit)
// A window's key table: the key's action runs bare or from the keypad; a held modifier or a key
// outside the table runs nothing and is passed on.
void TestFormKit::keyTableRunsUnmodifiedKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("ran");
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << QStringLiteral("save");
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << QStringLiteral("enter");
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << int(Qt::ShiftModifier) << QString();
    QTest::newRow("Ctrl+keypad Enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << QString();
    QTest::newRow("F6, not in the table") << int(Qt::Key_F6) << int(Qt::NoModifier) << QString();
}

void TestFormKit::keyTableRunsUnmodifiedKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, ran);
    QString done;
    const QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    const bool known = formkit::runKey(&e, {{Qt::Key_F5, [&] { done += QStringLiteral("save"); }},
                                            {Qt::Key_Enter, [&] { done += QStringLiteral("enter"); }}});
    QCOMPARE(done, ran);
    QCOMPARE(known, !ran.isEmpty());
}

#include "tst_formkit.moc"
