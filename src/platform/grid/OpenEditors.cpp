#include "platform/grid/OpenEditors.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTableView>

namespace grid {

bool RowsView::commitOpenEditor()
{
    if (state() != EditingState)
        return false;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return false;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool DataGrid::commitEdit()
{
    bool open = static_cast<RowsView*>(m_view)->commitOpenEditor();
    if (auto* frozen = qobject_cast<RowsView*>(m_frozen))
        open = frozen->commitOpenEditor() || open;
    handOverEdits();
    return open;
}

void DataGrid::setDoubleClickAction(std::function<void()> action) { m_doubleClick = std::move(action); }

// The edit waits until its editor has closed (committing happens inside the view's own handling
// of the editor, where reloading the rows would pull the editor from under it).
void DataGrid::editTyped(int row, const QString& field, const QVariant& value)
{
    m_typed.append({QPersistentModelIndex(m_proxy->index(row, 0)), field, value});
    if (m_handOverQueued)
        return;
    m_handOverQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_handOverQueued = false;
            handOverEdits();
        },
        Qt::QueuedConnection);
}

void DataGrid::handOverEdits()
{
    // A handler may reload the rows: an edit whose row went with them is dropped.
    while (!m_typed.isEmpty()) {
        const TypedEdit e = m_typed.takeFirst();
        if (e.at.isValid())
            Q_EMIT cellEdited(e.at.row(), e.field, e.value);
    }
}

// ------------------------------------------------------------------------------ OpenEditors

namespace {

// The window a menu belongs to: its owner's past any parent menus; the active window for a menu
// of nobody's.
const QWidget* ownerWindow(const QMenu* menu)
{
    const QWidget* w = menu;
    while (qobject_cast<const QMenu*>(w) && w->parentWidget())
        w = w->parentWidget();
    return qobject_cast<const QMenu*>(w) ? QApplication::activeWindow() : w->window();
}

} // namespace

OpenEditors* OpenEditors::instance()
{
    static QPointer<OpenEditors> one;
    if (!one && qApp) {
        one = new OpenEditors(qApp);
        qApp->installEventFilter(one);
    }
    return one;
}

void OpenEditors::watch(DataGrid* grid)
{
    OpenEditors* o = instance();
    if (!o)
        return;
    o->m_grids.removeIf([](const QPointer<DataGrid>& g) { return g.isNull(); });
    for (const QPointer<DataGrid>& g : std::as_const(o->m_grids))
        if (g == grid)
            return;
    o->m_grids << grid;
}

void OpenEditors::commitIn(const QWidget* window)
{
    OpenEditors* o = instance();
    if (!o)
        return;
    // A copy: what the owners do with the edits may make or drop grids.
    const QList<QPointer<DataGrid>> grids = o->m_grids;
    for (const QPointer<DataGrid>& g : grids)
        if (g && (!window || g->window() == window))
            g->commitEdit();
}

DataGrid* OpenEditors::gridHolding(const QWidget* w) const
{
    for (const QPointer<DataGrid>& g : m_grids) {
        if (!g)
            continue;
        for (const QTableView* v : {g->view(), g->frozenView()})
            if (v && v->viewport()->isAncestorOf(w))
                return g;
    }
    return nullptr;
}

bool OpenEditors::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A button or the menu bar; a button inside an editor (its "...") belongs to the typing.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QMenuBar*>(w)) && !gridHolding(w))
            commitIn(w->window());
        break;
    }
    case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(watched))
            commitIn(ownerWindow(menu));
        break;
    case QEvent::Shortcut: {
        const auto* s = qobject_cast<QShortcut*>(watched);
        const QWidget* owner = s && s->parentWidget() ? s->parentWidget()->window() : QApplication::activeWindow();
        commitIn(owner);
        break;
    }
    case QEvent::KeyPress: {
        // The windows' function keys, which their key handlers take from any control.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            if (auto* w = qobject_cast<QWidget*>(watched))
                commitIn(w->window());
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace grid
