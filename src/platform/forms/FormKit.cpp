#include "platform/forms/FormKit.h"

#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/Money.h"
#include "platform/grid/OpenEditors.h"
#include "platform/widgets/DateEdit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QLayout>
#include <QScreen>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace formkit {

namespace {

template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Enter in the watched widget runs an action and goes no further.
class EnterFilter : public QObject {
public:
    EnterFilter(QWidget* from, std::function<void()> action) : QObject(from), m_action(std::move(action))
    {
        from->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A box that refuses what it holds never gets here with Enter (widgets::RefusingBox).
        if (!isEnter(event))
            return QObject::eventFilter(watched, event);
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

// The next widget after from in the tab order that can take the focus.
QWidget* nextBox(QWidget* from)
{
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(from->window()) && !w->focusProxy())
            return w;
    return nullptr;
}

} // namespace

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    // Not being a default button, it would ignore Enter even with the focus on it.
    enterClicks(b, b);
    return b;
}

QPushButton* exitButton(QDialog* dialog, const QString& name, const QString& caption, QWidget* parent)
{
    QPushButton* b = button(parent ? parent : dialog, name, caption);
    QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    return b;
}

QLabel* label(QWidget* parent, const QString& name, const QString& text) { return named(new QLabel(text, parent), name); }

QLineEdit* edit(QWidget* parent, const QString& name) { return named(new QLineEdit(parent), name); }

QLineEdit* passwordEdit(QWidget* parent, const QString& name)
{
    QLineEdit* e = edit(parent, name);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    return named(new QCheckBox(caption, parent), name);
}

QComboBox* combo(QWidget* parent, const QString& name)
{
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(false);
    fitToItems(c);
    return c;
}

void fitToItems(QComboBox* box)
{
    const auto fit = [box] {
        int text = 0;
        for (int i = 0; i < box->count(); ++i)
            text = std::max(text, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        text = std::min(text, kWidestComboText);
        // The frame, the arrow and the style's margins around the text.
        QStyleOptionComboBox o;
        o.initFrom(box);
        o.editable = box->isEditable();
        const QSize around = box->style()->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(0, box->fontMetrics().height()), box);
        box->setMinimumWidth(text + around.width() + 8);
    };
    QAbstractItemModel* m = box->model();
    QObject::connect(m, &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, box, fit);
    QObject::connect(m, &QAbstractItemModel::modelReset, box, fit);
    QObject::connect(m, &QAbstractItemModel::dataChanged, box, fit);
    fit();
}

QDateEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* e = named(new widgets::DateEdit(QDate::currentDate(), parent), name);
    e->setCalendarPopup(true);
    return e;
}

QTableWidget* listGrid(QWidget* parent, const QString& name, const QStringList& titles)
{
    auto* g = named(new QTableWidget(0, int(titles.size()), parent), name);
    g->setHorizontalHeaderLabels(titles);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void fitListToTitles(QTableWidget* grid, int maxWidth)
{
    constexpr int kWidestListColumn = 240;
    constexpr int kRowsMeasured = 200; // the first rows stand for a long list
    constexpr int kCellPadding = 12;
    QHeaderView* titles = grid->horizontalHeader();
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (titles->isSectionHidden(c))
            continue;
        int text = 0;
        for (int r = 0; r < std::min(grid->rowCount(), kRowsMeasured); ++r)
            if (const QTableWidgetItem* item = grid->item(r, c))
                text = std::max(text, grid->fontMetrics().horizontalAdvance(item->text()) + kCellPadding);
        const int fit = std::max(titles->sectionSizeHint(c), std::min(text, kWidestListColumn));
        titles->resizeSection(c, fit);
        width += fit;
    }
    grid->setMinimumWidth(std::min(width, maxWidth));
}

QHBoxLayout* row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right)
{
    auto* r = new QHBoxLayout;
    for (QWidget* w : left)
        r->addWidget(w);
    r->addStretch();
    for (QWidget* w : right)
        r->addWidget(w);
    return r;
}

QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right) { return row({}, right); }

// ------------------------------------------------------------------------------ Rows

Rows::Rows(QWidget* owner, Place place) : m_grid(place == OnOwner ? new QGridLayout(owner) : new QGridLayout), m_owner(owner) {}

Rows& Rows::add(const QString& caption, QWidget* box, QWidget* after)
{
    return add(new QLabel(caption, m_owner), box, after);
}

Rows& Rows::add(QWidget* caption, QWidget* box, QWidget* after)
{
    m_grid->addWidget(caption, m_next, 0);
    return under(box, after);
}

Rows& Rows::under(QWidget* box, QWidget* after)
{
    if (after) {
        m_grid->addWidget(box, m_next, 1);
        m_grid->addWidget(after, m_next, 2);
    } else {
        m_grid->addWidget(box, m_next, 1, 1, 2);
    }
    ++m_next;
    return *this;
}

Rows& Rows::under(QLayout* boxes)
{
    m_grid->addLayout(boxes, m_next++, 1, 1, 2);
    return *this;
}

Rows& Rows::across(QWidget* w)
{
    m_grid->addWidget(w, m_next++, 0, 1, 3);
    return *this;
}

Rows& Rows::across(QLayout* l)
{
    m_grid->addLayout(l, m_next++, 0, 1, 3);
    return *this;
}

QLineEdit* Rows::edit(const QString& name, const QString& caption)
{
    QLineEdit* e = formkit::edit(m_owner, name);
    add(caption, e);
    return e;
}

QLineEdit* Rows::passwordEdit(const QString& name, const QString& caption)
{
    QLineEdit* e = formkit::passwordEdit(m_owner, name);
    add(caption, e);
    return e;
}

// ------------------------------------------------------------------------------ the edit in progress

namespace {

// A box that holds typing until it is left (date and number boxes and editable lists included).
bool typedInto(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w))
        return true;
    const auto* list = qobject_cast<const QComboBox*>(w);
    return list && list->isEditable();
}

bool mayFocus(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

} // namespace

bool takeEdit(QWidget* form, QWidget* then)
{
    const QPointer<QWidget> next(then);
    const int messages = msg::shownSoFar();
    // A figure a grid refused when its editor closed stops the command as a box's would.
    grid::OpenEditors::commitIn(form->window());
    if (msg::shownSoFar() != messages)
        return false;
    const QPointer<QWidget> box(QApplication::focusWidget());
    if (!box || (box != form && !form->isAncestorOf(box)) || !typedInto(box)) {
        if (mayFocus(next))
            next->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // A cell editor of a list of the window's own closes once it has committed: the list then
    // takes the focus back.
    QPointer<QAbstractItemView> list;
    for (QWidget* w = box->parentWidget(); w && !list; w = w->parentWidget())
        list = qobject_cast<QAbstractItemView*>(w);
    // Leaving the box for real: its focus-out and editing-finished handlers run, an input
    // method's composition is committed, and what they do with the focus stays visible.
    box->clearFocus();
    if (!box)
        return true;
    if (msg::shownSoFar() != messages || QApplication::focusWidget() == box) {
        if (QApplication::focusWidget() != box && mayFocus(box))
            box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (mayFocus(next))
        next->setFocus(Qt::OtherFocusReason);
    else if (!QApplication::focusWidget() && mayFocus(box))
        box->setFocus(Qt::OtherFocusReason);
    else if (!QApplication::focusWidget() && mayFocus(list))
        list->setFocus(Qt::OtherFocusReason);
    return true;
}

// ------------------------------------------------------------------------------ keys

void onKey(QWidget* window, const QKeySequence& key, QAbstractButton* target)
{
    auto* s = new QShortcut(key, window);
    QObject::connect(s, &QShortcut::activated, target, &QAbstractButton::click);
}

void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action)
{
    auto* s = new QShortcut(key, window);
    QObject::connect(s, &QShortcut::activated, window, std::move(action));
}

void enterMovesTo(QWidget* from, QWidget* to)
{
    QPointer<QWidget> target(to);
    const bool chain = !to;
    new EnterFilter(from, [from, target, chain] {
        QWidget* next = chain ? nextBox(from) : target.data();
        if (next)
            focusByKey(next);
    });
}

void focusByKey(QWidget* to)
{
    // Qt marks a window as keyboard-driven only for Tab and the arrows, and the style draws a
    // button's focus only in such a window: marked first, the widget reached by a key paints its
    // focus as it takes it, as after Tab.
    to->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    to->setFocus(Qt::TabFocusReason);
}

void enterClicks(QWidget* from, QAbstractButton* target)
{
    QPointer<QAbstractButton> button(target);
    new EnterFilter(from, [button] {
        if (button)
            button->click();
    });
}

void hideWhenFocusLeaves(QWidget* panel)
{
    QObject::connect(qApp, &QApplication::focusChanged, panel, [panel](QWidget*, QWidget* now) {
        if (now && panel->isVisible() && now != panel && !panel->isAncestorOf(now) && now->window() == panel->window())
            panel->hide();
    });
}

// ------------------------------------------------------------------------------ titles

namespace {

class TitleFit : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::WindowTitleChange || type == QEvent::LayoutRequest) {
            auto* dialog = qobject_cast<QDialog*>(watched);
            if (dialog && dialog->isWindow())
                fit(dialog, type == QEvent::LayoutRequest);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A least width set here takes the place of the one the dialog's layout keeps (a least width
    // once set is the dialog's own, and the layout no longer raises it): so it is the wider of
    // the title's and the layout's, again whenever the layout changes (a panel shown later
    // widens the dialog instead of being cut off). A least width the dialog sets itself stays.
    static void fit(QDialog* dialog, bool relayout)
    {
        static const char* const kSet = "titleFitWidth";
        const QVariant set = dialog->property(kSet);
        const bool ours = set.isValid() && set.toInt() == dialog->minimumWidth();
        if (relayout && !ours)
            return;
        int need = titleBarWidth(dialog);
        if (const QScreen* s = dialog->screen())
            need = std::min(need, s->availableGeometry().width());
        if (dialog->minimumWidth() >= need && !ours)
            return;
        if (const QLayout* layout = dialog->layout(); layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint)
            need = std::max(need, layout->totalMinimumSize().width());
        if (dialog->maximumWidth() < need || need == dialog->minimumWidth())
            return;
        dialog->setMinimumWidth(need);
        dialog->setProperty(kSet, need);
    }
};

} // namespace

int titleBarWidth(const QWidget* window)
{
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString program = QGuiApplication::applicationDisplayName();
    if (!program.isEmpty() && program != title)
        title += QStringLiteral(" — ") + program; // as the desktop shows it
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The icon, the three buttons and the frame beside the text.
    return QFontMetrics(bold).horizontalAdvance(title) + 150;
}

void keepTitlesWhole()
{
    static TitleFit* fit = nullptr;
    if (fit || !qApp)
        return;
    fit = new TitleFit(qApp);
    qApp->installEventFilter(fit);
}

// ------------------------------------------------------------------------------ waiting

WaitCursor::WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void WaitCursor::done()
{
    if (!m_on)
        return;
    m_on = false;
    QApplication::restoreOverrideCursor();
}

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e))
        return d->text();
    if (dynamic_cast<const money::OutOfRange*>(&e))
        return money::OutOfRange::text();
    return QString::fromUtf8(e.what());
}

bool guardedSave(QWidget* parent, const std::function<void()>& work)
{
    return waiting(work, [parent](const QString& text) { msg::saveFailed(text, parent); });
}

bool closedOnEscape(QWidget* window, QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return false;
    window->close();
    return true;
}

} // namespace formkit
