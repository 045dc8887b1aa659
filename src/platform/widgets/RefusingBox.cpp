#include "platform/widgets/RefusingBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>

#include <utility>

namespace widgets {

namespace {

RefusingBox* boxOf(QWidget* w) { return dynamic_cast<RefusingBox*>(w); }

// A control a press makes act.
bool acts(const QWidget* w) { return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QMenuBar*>(w); }

bool stopped(QEvent* e)
{
    e->accept();
    return true;
}

class Guard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusOut:
            // The press under way takes the focus from a box (the press comes to this filter next).
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
                if (auto* w = qobject_cast<QWidget*>(watched); w && boxOf(w))
                    m_leftByPress = w;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (pressStopped(qobject_cast<QWidget*>(watched), event->type() != QEvent::Wheel))
                return stopped(event);
            break;
        case QEvent::MouseButtonRelease:
            // A button never pressed is not clicked by its release.
            leftBy(qobject_cast<QWidget*>(watched));
            break;
        case QEvent::ContextMenu:
            // The menu of a press stopped.
            if (std::exchange(m_stoppedPress, false) && !inFocusBox(qobject_cast<QWidget*>(watched)))
                return stopped(event);
            break;
        case QEvent::KeyPress: {
            m_stoppedPress = false;
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && refused(qobject_cast<QWidget*>(watched)))
                return stopped(event);
            break;
        }
        case QEvent::Shortcut:
            if (refused(QApplication::focusWidget()))
                return stopped(event);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // w is a box that refuses what it holds: the refusal is shown.
    static bool refused(QWidget* w)
    {
        RefusingBox* box = w ? boxOf(w) : nullptr;
        if (!box || !box->holdsRefused())
            return false;
        box->showRefusal();
        return true;
    }

    // w is the box holding the focus or inside it.
    static bool inFocusBox(const QWidget* w)
    {
        QWidget* focus = QApplication::focusWidget();
        return w && focus && (w == focus || focus->isAncestorOf(w));
    }

    // The box a press in target's window took the focus from, the mark taken. A press in another
    // window (on the refusal's own message, while it shows) leaves the mark to the press it
    // came in the middle of.
    QWidget* leftBy(const QWidget* target)
    {
        if (!m_leftByPress || !target || target->window() != m_leftByPress->window())
            return nullptr;
        return std::exchange(m_leftByPress, nullptr);
    }

    // Whether a press (a click's, a wheel's) on target goes no further.
    bool pressStopped(QWidget* target, bool click)
    {
        m_stoppedPress = false;
        const QWidget* left = leftBy(target);
        QWidget* focus = QApplication::focusWidget();
        if (!target || !focus || !boxOf(focus) || inFocusBox(target))
            return false;
        // The press took the focus from the box, which refused and took it back.
        bool stop = left == focus;
        // A button that takes no focus leaves the box as it is.
        if (!stop && click && acts(target) && target->isEnabled() && target->window() == focus->window())
            stop = refused(focus);
        m_stoppedPress = stop && click;
        return stop;
    }

    QPointer<QWidget> m_leftByPress;
    bool m_stoppedPress = false;
};

} // namespace

RefusingBox::RefusingBox()
{
    static QPointer<Guard> guard;
    if (!guard && qApp) {
        guard = new Guard(qApp);
        qApp->installEventFilter(guard);
    }
}

RefusingBox::~RefusingBox() = default;

} // namespace widgets
