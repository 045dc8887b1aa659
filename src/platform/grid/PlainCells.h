#pragma once
// The grid's cell painter. A cell of one line of text with no icon, tick box, selection, focus
// or hover is drawn with one QPainter::drawText at the very place (and in the pen and font) the
// style's item painting puts it, elided the same where it does not fit; every other cell, and
// every cell under a style whose item painting differs or a style sheet, goes to the style.
#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

namespace grid {

class PlainCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Whether paint drew the last cell itself (for tests).
    bool lastWasPlain() const { return m_lastPlain; }

private:
    bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    qreal advance(const QFont& font, const QFontMetricsF& metrics, const QString& text) const;
    mutable bool m_lastPlain = false;
    // The widths of texts drawn lately in the view's font: cells drawn again (a row selected, the
    // rows scrolled or refiltered) are not measured again.
    mutable QFont m_widthFont;
    mutable QHash<QString, qreal> m_widths;
};

} // namespace grid
