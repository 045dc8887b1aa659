#include "platform/widgets/DateEdit.h"

#include "platform/DateText.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace widgets {

namespace {

bool isDateChar(QChar c) { return c.isDigit() || c == u'-' || c == u'/' || c == u'.'; }

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// A caption as a field's name: "查询日期：" reads "查询日期".
QString captionName(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The text a caption widget shows: a label's, or a check box's beside a range ("查询时间").
QString captionOf(const QWidget* w)
{
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return captionName(l->text());
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return captionName(b->text());
    return {};
}

// The index of the item of layout that is (or holds) what.
int indexIn(const QLayout* layout, const QObject* what)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == what || item->layout() == what)
            return i;
    }
    return -1;
}

// The layout under root that holds what as one of its items.
QLayout* holderIn(QLayout* root, const QObject* what)
{
    if (!root)
        return nullptr;
    if (indexIn(root, what) >= 0)
        return root;
    for (int i = 0; i < root->count(); ++i)
        if (QLayout* inner = holderIn(root->itemAt(i)->layout(), what))
            return inner;
    return nullptr;
}

// The caption before item index of layout on its row: in a grid the nearest caption to its left,
// in a row the nearest before it, passing the "至" of a date range and the range's first box
// (then the range's caption names the second box as "查询日期（至）").
QString captionBefore(const QLayout* layout, int index)
{
    if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (int c = column - 1; c >= 0; --c) {
            const QLayoutItem* item = grid->itemAtPosition(row, c);
            if (item && item->widget())
                return captionOf(item->widget());
        }
        return {};
    }
    if (!qobject_cast<const QBoxLayout*>(layout))
        return {};
    bool secondOfRange = false;
    for (int i = index - 1; i >= 0; --i) {
        const QWidget* w = layout->itemAt(i)->widget();
        if (!w)
            continue;
        const QString caption = captionOf(w);
        if (caption == u"至") {
            secondOfRange = true;
            continue;
        }
        if (!caption.isEmpty())
            return secondOfRange ? caption + QStringLiteral("（至）") : caption;
        if (!qobject_cast<const QDateTimeEdit*>(w))
            return {};
    }
    return {};
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate::currentDate(), parent) {}

DateEdit::DateEdit(QDate date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The services refuse a document dated outside this range.
    setDateRange(datetext::firstDocumentDate(), datetext::lastDocumentDate());
}

QDate DateEdit::parseTyped(const QString& text)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QString DateEdit::fieldName() const
{
    if (!m_field.isEmpty())
        return m_field;
    // A cell editor names its column.
    for (const QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            const QModelIndex at = view->currentIndex();
            const QString title = at.isValid() ? view->model()->headerData(at.column(), Qt::Horizontal).toString() : QString();
            if (!title.isEmpty())
                return title;
            break;
        }
    }
    for (const QLabel* l : window()->findChildren<QLabel*>())
        if (l->buddy() == this && !captionName(l->text()).isEmpty())
            return captionName(l->text());
    // The caption before the box, in its own row or in the row that holds the box's row.
    const QObject* what = this;
    for (QWidget* owner = parentWidget(); owner;) {
        QLayout* holder = holderIn(owner->layout(), what);
        if (!holder)
            break;
        const QString caption = captionBefore(holder, indexIn(holder, what));
        if (!caption.isEmpty())
            return caption;
        if (holder != owner->layout()) {
            what = holder; // a row inside the owner's layout: the row that holds it next
        } else if (!owner->isWindow()) {
            what = owner; // the owner's own layout: around the owner in its parent's
            owner = owner->parentWidget();
        } else {
            break;
        }
    }
    return QStringLiteral("日期");
}

QString DateEdit::refusedText() const
{
    // Typing into one section is QDateEdit's: a key that makes no date there is not taken.
    if (!m_typing || m_typed.isEmpty())
        return {};
    const QDate d = parseTyped(m_typed);
    return d.isValid() && d >= minimumDate() && d <= maximumDate() ? QString() : m_typed;
}

bool DateEdit::takeTyped()
{
    const QString refused = refusedText();
    if (refused.isEmpty())
        return true;
    refuse(refused);
    return false;
}

void DateEdit::refuse(const QString& text)
{
    if (m_refusing)
        return;
    const QScopedValueRollback<bool> once(m_refusing, true);
    m_typing = false;
    const QPointer<DateEdit> self(this);
    msg::info(fieldName() + QStringLiteral("[") + text + QStringLiteral("]不是有效的日期，请重新输入！"), msg::kInfoCaption, this);
    if (!self)
        return;
    setFocus(Qt::OtherFocusReason);
    lineEdit()->selectAll();
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    if (isEnter(e) && !takeTyped()) {
        e->accept();
        return;
    }
    const QString text = e->text();
    const bool plain = !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool dateChar = plain && text.size() == 1 && isDateChar(text.at(0));
    if (dateChar && !m_typing && lineEdit()->hasSelectedText() && lineEdit()->selectionStart() == 0) {
        m_typing = true;
        m_typed.clear();
        m_before = date();
    }
    if (m_typing && (dateChar || e->key() == Qt::Key_Backspace)) {
        if (dateChar)
            m_typed += text;
        else
            m_typed.chop(1);
        const QDate d = parseTyped(m_typed);
        // The date shown is what the text reads, or the one before typing while it reads as none.
        setDate(d.isValid() && d >= minimumDate() && d <= maximumDate() ? d : m_before);
        lineEdit()->selectAll();
        e->accept();
        return;
    }
    m_typing = false;
    QDateEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
    if (e->reason() == Qt::BacktabFocusReason)
        lineEdit()->selectAll();
}

bool DateEdit::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    // Leaving for another control: not for the calendar drop-down or another window.
    const bool leaving = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && isVisible();
    const QString refused = leaving && !m_refusing ? refusedText() : QString();
    m_typing = false;
    QDateEdit::focusOutEvent(e);
    if (!refused.isEmpty())
        refuse(refused);
}

void DateEdit::mousePressEvent(QMouseEvent* e)
{
    m_typing = false;
    QDateEdit::mousePressEvent(e);
}

} // namespace widgets
