#include "platform/widgets/FieldName.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>

namespace widgets {

namespace {

// A caption as a field's name: "查询日期：" reads "查询日期", "日    期：" reads "日期" (spaces
// that only align the characters of a caption are no part of its name).
QString captionName(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    static const QRegularExpression aligning(QStringLiteral("(?<=[\\x{2e80}-\\x{9fff}])\\s+(?=[\\x{2e80}-\\x{9fff}])"));
    return text.trimmed().remove(aligning);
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

QString fieldNameOf(const QWidget* box)
{
    // A cell editor names its column.
    for (const QWidget* w = box->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            const QModelIndex at = view->currentIndex();
            const QString title = at.isValid() ? view->model()->headerData(at.column(), Qt::Horizontal).toString() : QString();
            if (!title.isEmpty())
                return title;
            break;
        }
    }
    for (const QLabel* l : box->window()->findChildren<QLabel*>())
        if (l->buddy() == box && !captionName(l->text()).isEmpty())
            return captionName(l->text());
    // The caption before the box, in its own row or in the row that holds the box's row.
    const QObject* what = box;
    for (QWidget* owner = box->parentWidget(); owner;) {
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
    return {};
}

} // namespace widgets
