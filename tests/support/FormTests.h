#pragma once
// Helpers of the form tests: an administrator session, typing as the operator does, a
// stand-in for the main window's docked tabs, and reads held back.
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "platform/grid/BackgroundRead.h"

#include <QApplication>
#include <QList>
#include <QStyleOption>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace testing {

inline void asAdmin()
{
    loginState().UserName = QStringLiteral("admin");
    loginState().UserRights.fill(QString(rights::kAdminLength, u'1'));
}

// A workshop operator's session: an administrator in warehouse 总库, goods may go out short with
// no question, no member SMS; jfjf points earned for each jfje of money (0: none).
inline void workshopSession(int jfje = 0, int jfjf = 0)
{
    asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总库")};
    loginState().SysFkc = true;
    loginState().SysCKTS = false;
    loginState().SysJfje = jfje;
    loginState().SysJfjf = jfjf;
    loginState().SmsHyxf = false;
}

// What the style is told when it paints w: focused, and focused by the keyboard (the state in
// which it draws a focus frame).
inline bool showsKeyboardFocus(const QWidget* w)
{
    QStyleOption o;
    o.initFrom(w);
    return o.state.testFlag(QStyle::State_HasFocus) && o.state.testFlag(QStyle::State_KeyboardFocusChange);
}

// Key presses of each character of text, Chinese ones too (QTest::keyClicks cannot send them).
inline void typeInto(QWidget* box, const QString& text)
{
    QVERIFY(box);
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Types text into the box that has the focus, then Enter.
inline void typeAndEnter(const QString& text)
{
    QWidget* box = QApplication::focusWidget();
    QVERIFY(box);
    typeInto(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The widgets Tab (Shift+Tab with back) visits from start, once round the window, by object name;
// a widget without one goes by its parent's (a grid's view by the grid's).
inline QStringList tabWalk(QWidget* start, bool back = false, int most = 40)
{
    start->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < most; ++i) {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            break;
        const QString name = w->objectName();
        visited << (name.isEmpty() && w->parentWidget() ? w->parentWidget()->objectName() : name);
        QTest::keyClick(w, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        if (QApplication::focusWidget() == start)
            break;
    }
    return visited;
}

// Stands in for the main window's tabs: keeps each docked form and deletes them at the end.
class DockedForms : public functions::DockHost {
public:
    QList<QWidget*> forms;
    ~DockedForms() override { qDeleteAll(forms); }
    QWidget* dock(const QString&, const QString&, const std::function<QWidget*()>& create) override
    {
        forms << create();
        return forms.last();
    }
    // Runs the function (form, sender) with this host standing in for the tabs.
    bool run(const QString& form, const QString& sender)
    {
        functions::setDockHost(this);
        const bool ran = functions::run(form, sender);
        functions::setDockHost(nullptr);
        return ran;
    }
};

// Readers off the interface thread wait until released; released in any case at the end, so
// that a window can be seen at work whatever the machine's speed.
struct HeldReaders {
    HeldReaders() { grid::ReadScope::holdReaders(true); }
    ~HeldReaders() { release(); }
    void release() { grid::ReadScope::holdReaders(false); }
};

// Runs action once the window waits for its read, from inside that wait; seen tells whether it did.
template <class Window>
void whileReading(Window* w, std::function<void()> action, bool* seen)
{
    QTimer::singleShot(0, w, [w, action = std::move(action), seen] {
        *seen = w->reading();
        action();
    });
}

// Runs action once, as soon as w reads (looked at on every pass of the event loop), from inside
// that read's wait.
class OnceReading {
public:
    template <class Window>
    OnceReading(Window* w, std::function<void()> action)
    {
        m_poll.setInterval(0);
        QObject::connect(&m_poll, &QTimer::timeout, [this, w, action = std::move(action)] {
            if (!w->reading())
                return;
            m_poll.stop();
            action();
        });
        m_poll.start();
    }

private:
    QTimer m_poll;
};

// Shows a window that reads its first page once it is shown, and handles events until that page
// is read (false when it never is).
template <class Window>
bool shownAndRead(Window& w)
{
    w.show();
    return QTest::qWaitFor([&w] { return w.pageRead(0) && !w.reading(); }, 60000);
}

} // namespace testing
