#include "platform/grid/OpenEditors.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridParts.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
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

void RowsView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    Q_EMIT editorClosed();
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

void DataGrid::setKeyField(const QString& field) { m_keyField = field; }

int DataGrid::keySourceColumn() const { return m_keyField.isEmpty() ? -1 : sourceColumnOf(m_keyField); }

int DataGrid::sourceColumnOf(const QString& field) const
{
    if (!m_source)
        return -1;
    for (int i = 0; i < m_source->columnCount(); ++i)
        if (m_source->headerData(i, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataGrid::keyAt(int sourceRow) const
{
    const int column = keySourceColumn();
    if (column < 0 || sourceRow < 0 || sourceRow >= m_source->rowCount())
        return QVariant();
    // A row without a key is followed by its index, as in a grid without a key field.
    const QVariant key = m_source->index(sourceRow, column).data(Qt::DisplayRole);
    return key.isNull() ? QVariant() : key;
}

namespace {

// Keys read from two loads of the rows: a number may come back as another number type.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

// A figure typed into a number column that is not 0 but rounds to 0 at the column's decimals
// ("0.0004" in a column of three): the refusal naming the column. Empty for every other text,
// which the owner reads.
QString vanishingFigure(const QList<Column>& columns, const QString& field, const QVariant& typed)
{
    for (const Column& c : columns) {
        if (c.decimals < 0 || c.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = typed.toString().trimmed();
        const money::NumberReading r =
            money::readNumber(text, money::Rounding::HalfAwayFromZero, money::kEntryLimit, std::min(c.decimals, 4));
        return r.problem == money::NumberProblem::RoundsToZero ? money::numberProblemText(r.problem, c.title, text) : QString();
    }
    return {};
}

QLineEdit* lineEditOf(QWidget* editor)
{
    if (!editor)
        return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        return e;
    return editor->findChild<QLineEdit*>();
}

} // namespace

int DataGrid::rowOfKey(const QVariant& key) const
{
    const int column = keySourceColumn();
    if (column < 0 || !key.isValid())
        return -1;
    for (int r = 0; r < m_source->rowCount(); ++r)
        if (sameKey(m_source->index(r, column).data(Qt::DisplayRole), key))
            return m_proxy->mapFromSource(m_source->index(r, column)).row();
    return -1;
}

int DataGrid::rowOf(const QPersistentModelIndex& at, const QVariant& key) const
{
    // The row as it was while it still holds the key (nothing reloaded): no search.
    if (at.isValid() && (!key.isValid() || sameKey(keyAt(m_proxy->sourceRow(at.row())), key)))
        return at.row();
    return key.isValid() ? rowOfKey(key) : -1;
}

// The edit waits until its editor has closed (committing happens inside the view's own handling
// of the editor, where reloading the rows would pull the editor from under it).
void DataGrid::editTyped(int row, const QString& field, const QVariant& value)
{
    m_typed.append({QPersistentModelIndex(m_proxy->index(row, 0)), keyAt(m_proxy->sourceRow(row)), field, value});
    queueHandOver();
}

void DataGrid::queueHandOver()
{
    if (m_handOverQueued || m_typed.isEmpty())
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

bool DataGrid::typingInEditor() const
{
    if (!m_view->isEditing())
        return false;
    const QLineEdit* e = lineEditOf(m_view->indexWidget(m_view->currentIndex()));
    return e && e->isModified();
}

DataGrid::Place DataGrid::operatorPlace() const
{
    Place p;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return p;
    p.at = QPersistentModelIndex(current);
    p.key = keyAt(m_proxy->sourceRow(current.row()));
    p.field = m_source ? m_source->headerData(current.column(), Qt::Horizontal).toString() : QString();
    p.editing = m_view->isEditing() && m_view->indexWidget(current);
    return p;
}

// Back to the operator's place after the owner took the edits: a reload may have put the current
// cell elsewhere and closed the editor open there (Tab opens the next cell's).
void DataGrid::returnTo(const Place& place)
{
    const int row = rowOf(place.at, place.key);
    const int column = sourceColumnOf(place.field);
    if (row < 0 || column < 0)
        return;
    const QModelIndex target = m_proxy->index(row, column);
    if (m_view->currentIndex() != target)
        m_view->setCurrentIndex(target);
    if (place.editing && !m_view->isEditing())
        m_view->edit(target);
}

void DataGrid::handOverEdits()
{
    // The operator is typing into another cell already: the edits wait until that editor has
    // closed (its own edit then follows them), so that a reload does not take what it holds.
    if (m_typed.isEmpty() || typingInEditor())
        return;
    // Whether the operator moved on from the last cell typed over: then the cursor goes back
    // where they are once the owner has taken the edits, whatever the owner did with it;
    // otherwise the owner's place for it stands.
    const Place place = operatorPlace();
    const TypedEdit& last = m_typed.last();
    const bool sameRow = place.key.isValid() ? sameKey(place.key, last.key) : place.at.row() == last.at.row();
    const bool moved = place.at.isValid() && (place.editing || !sameRow || place.field.compare(last.field, Qt::CaseInsensitive) != 0);
    ++m_handingOver;
    // A handler may reload the rows: an edit is handed over for the row of its key; without a
    // key, one whose row went with a reload is dropped.
    while (!m_typed.isEmpty()) {
        const TypedEdit e = m_typed.takeFirst();
        // Refused here, once for every grid: the cell keeps what it showed.
        if (const QString refused = vanishingFigure(m_columns, e.field, e.value); !refused.isEmpty()) {
            msg::info(refused, msg::kInfoCaption, this);
            continue;
        }
        if (const int row = rowOf(e.at, e.key); row >= 0)
            Q_EMIT cellEdited(row, e.field, e.value);
    }
    --m_handingOver;
    if (moved && m_handingOver == 0)
        returnTo(place);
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
    // What was typed is handed over first; a press, shortcut or function key whose hand-over
    // showed a refusal (a figure the grid or its owner refused) goes no further, as a refusing
    // box stops it: the operator sees the cell as it stands before any command reads it.
    const int messages = msg::shownSoFar();
    const auto stopped = [&] {
        if (msg::shownSoFar() == messages)
            return false;
        event->accept();
        return true;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A button or the menu bar; a button inside an editor (its "...") belongs to the typing.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QMenuBar*>(w)) && !gridHolding(w)) {
            commitIn(w->window());
            if (stopped())
                return true;
        }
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
        if (stopped())
            return true;
        break;
    }
    case QEvent::KeyPress: {
        // The windows' function keys, which their key handlers take from any control.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                commitIn(w->window());
                if (stopped())
                    return true;
            }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace grid
