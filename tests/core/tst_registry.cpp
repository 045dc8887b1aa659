// The function registry: each subsystem registers once, and everything the menus, toolbar,
// panels and shortcut catalogue name opens something.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/MainWindow.h"
#include "core/OftenPanel.h"
#include "core/Panels.h"
#include "core/admin/AdminRegistration.h"
#include "core/backup/BackupForms.h"
#include "support/TestSupport.h"

#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

// Slots run in declaration order, so initTestCase fills the process-wide registry before
// everythingNamedResolves reads it. The duplicate test uses registries of its own and leaves the
// shared one as it was.
class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registeringTwiceFails();
    void everythingNamedResolves();
};

void TestRegistry::initTestCase()
{
    // Done once for the whole program: a second pass over the same instance would throw
    // DuplicateRegistration.
    functions::Registry& r = functions::Registry::instance();
    registerCore(r);
    registerAdmin(r);
    backup::registerBackup(r);
}

void TestRegistry::registeringTwiceFails()
{
    using functions::DuplicateRegistration;
    functions::Registry r;
    registerCore(r);
    registerAdmin(r);
    backup::registerBackup(r);
    // The same three calls have just succeeded on the empty registry, so what throws here is the
    // repetition and not the subsystem's own list.
    QVERIFY_THROWS_EXCEPTION(DuplicateRegistration, registerCore(r));
    QVERIFY_THROWS_EXCEPTION(DuplicateRegistration, registerAdmin(r));
    QVERIFY_THROWS_EXCEPTION(DuplicateRegistration, backup::registerBackup(r));
    // A name another subsystem took, and an action over one of the built-in aliases.
    QVERIFY_THROWS_EXCEPTION(DuplicateRegistration, r.registerForm(QStringLiteral("TF_Log"), [](QWidget*) { return nullptr; }));
    QVERIFY_THROWS_EXCEPTION(DuplicateRegistration,
                             r.registerAction(QStringLiteral("KC"), QStringLiteral("AdvShapeButton7"), [](QWidget*) {}));
    // The first registration stays in force.
    QVERIFY(r.form(QStringLiteral("TF_Log")));
    // A second registry does not know the form, so registrations belong to the object and are not
    // kept in shared static data.
    functions::Registry fresh;
    QVERIFY(!fresh.form(QStringLiteral("TF_Log")));
}

void TestRegistry::everythingNamedResolves()
{
    // Declared before the window, so the window is destroyed first and the set outlives it.
    testing::OpenSet s;
    loginState().UserName = QStringLiteral("admin");
    TForm1 main;
    const functions::Registry& r = functions::Registry::instance();

    // (frame, sender, where it was found)
    QList<std::tuple<QString, QString, QString>> named;
    int menuItems = 0;
    for (const QAction* a : main.menuBar()->findChildren<QAction*>()) {
        // Entries that lead to a submenu and separators open nothing themselves and need no
        // function.
        if (a->menu() || a->isSeparator())
            continue;
        ++menuItems;
        QVERIFY2(a->property(kFunctionFrame).isValid(), qPrintable(QStringLiteral("menu item without function: ") + a->objectName()));
        named.append({a->property(kFunctionFrame).toString(), a->property(kFunctionSender).toString(),
                      QStringLiteral("menu ") + a->objectName()});
    }
    // Without a lower bound the loop would pass on an empty menu bar.
    QVERIFY(menuItems >= 60);
    int toolbar = 0;
    for (const QToolButton* b : main.findChildren<QToolButton*>())
        if (b->property(kFunctionFrame).isValid()) {
            named.append({b->property(kFunctionFrame).toString(), b->property(kFunctionSender).toString(),
                          QStringLiteral("toolbar ") + b->objectName()});
            ++toolbar;
        }
    // Buttons without a frame property are skipped above rather than reported, so a toolbar button
    // that lost its function shows up as a wrong count here.
    QCOMPARE(toolbar, 6);
    int framed = 0;
    for (const TF_FunctionFrame* f : main.findChildren<TF_FunctionFrame*>())
        for (const QToolButton* b : f->findChildren<QToolButton*>()) {
            // Panel buttons carry no property: the frame supplies the first half of the key and
            // the button's object name the second. Any tool button put into such a frame must
            // therefore name a function.
            named.append({f->frame(), b->objectName(), QStringLiteral("panel ") + f->objectName()});
            ++framed;
        }
    QVERIFY(framed >= 40);
    TF_Set_Other other;
    for (const QPushButton* b : other.findChildren<QPushButton*>())
        named.append({QStringLiteral("Other"), b->objectName(), QStringLiteral("其它设置")});
    TF_Often_Custom shortcuts;
    QVERIFY(shortcuts.ListView1->topLevelItemCount() > 0);
    for (int i = 0; i < shortcuts.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = shortcuts.ListView1->topLevelItem(i);
        // Column 0 is the text shown in a failure; columns 1 and 2 are the frame and sender looked
        // up below.
        named.append({row->text(1), row->text(2), QStringLiteral("shortcut ") + row->text(0)});
    }

    for (const auto& [frame, sender, where] : named) {
        const QString what = where + QStringLiteral(" → ") + frame + u'/' + sender;
        const functions::Function* f = r.find(frame, sender);
        QVERIFY2(f, qPrintable(what + QStringLiteral(": no such function")));
        QVERIFY2(r.resolves(*f), qPrintable(what + QStringLiteral(": opens nothing")));
        // An action has no window to build, so being found and resolving is enough.
        if (f->open == functions::Open::Action)
            continue;
        // A registered form is what its opening mode needs: a dialog for a modal function.
        if (const functions::FormFactory make = r.form(f->formClass)) {
            // Made without a parent, so the pointer is the sole owner and the form is gone before
            // the next one is made.
            std::unique_ptr<QWidget> w(make(nullptr));
            QVERIFY2(w, qPrintable(what));
            if (f->open == functions::Open::Modal)
                QVERIFY2(qobject_cast<QDialog*>(w.get()), qPrintable(what + QStringLiteral(": modal form is no dialog")));
        } else {
            // A function with no registered form must still yield a widget, recognisable by the
            // object name the function gives.
            std::unique_ptr<QWidget> w(functions::placeholder(*f));
            QCOMPARE(w->objectName(), f->objectName);
        }
    }
}

QTEST_MAIN(TestRegistry)
#include "tst_registry.moc"
