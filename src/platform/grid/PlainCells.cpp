#include "PlainCells.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <array>
#include <cmath>

namespace grid {

namespace {

// Styles that paint an item view's cell with the common item painting.
bool commonItemPainting(const QStyle* style)
{
    const QString name = style->name();
    return name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
}

Qt::Alignment alignmentOf(const QVariant& v, Qt::Alignment fallback)
{
    if (!v.isValid() || v.isNull())
        return fallback;
    if (v.metaType() == QMetaType::fromType<Qt::Alignment>())
        return v.value<Qt::Alignment>();
    if (v.metaType() == QMetaType::fromType<Qt::AlignmentFlag>())
        return v.value<Qt::AlignmentFlag>();
    return Qt::Alignment(v.toInt());
}

} // namespace

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    m_lastPlain = paintPlain(painter, option, index);
    if (!m_lastPlain)
        QStyledItemDelegate::paint(painter, option, index);
}

// The style's item painting for such a cell: the cell's background brush, then the text laid
// out on one line in the cell less a margin each side, the line's box aligned in it as the
// cell's alignment says (the box as wide as that rect, the text placed in it by the
// alignment), drawn at the box's top plus the ascent; text wider than the rect is elided to
// its width and drawn from the box's left.
bool PlainCellDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    constexpr QStyle::State unusual = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing
                                    | QStyle::State_MouseOver;
    if (!index.isValid() || (option.state & unusual) || option.direction != Qt::LeftToRight
        || (option.features & QStyleOptionViewItem::WrapText) || !option.showDecorationSelected)
        return false;
    const QWidget* widget = option.widget;
    if (widget && widget->testAttribute(Qt::WA_StyleSheet))
        return false;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!commonItemPainting(style))
        return false;

    std::array<QModelRoleData, 7> roles{QModelRoleData(Qt::DisplayRole),    QModelRoleData(Qt::TextAlignmentRole),
                                        QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::ForegroundRole),
                                        QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::CheckStateRole),
                                        QModelRoleData(Qt::DecorationRole)};
    index.multiData(roles);
    const QVariant& display = roles[0].data();
    if (roles[5].data().isValid() || roles[6].data().isValid())
        return false;
    const QString text = display.isValid() && !display.isNull() ? displayText(display, option.locale) : QString();
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar(0x9c))
            return false;
    }
    const Qt::Alignment alignment = alignmentOf(roles[1].data(), option.displayAlignment);
    if ((alignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter)
        return false;

    const QVariant& background = roles[4].data();
    if (background.isValid()) {
        const QBrush brush = qvariant_cast<QBrush>(background);
        if (brush.style() != Qt::NoBrush) {
            const QPointF origin = painter->brushOrigin();
            painter->setBrushOrigin(option.rect.topLeft());
            painter->fillRect(option.rect, brush);
            painter->setBrushOrigin(origin);
        }
    }
    if (text.isEmpty())
        return true;

    const QVariant& fontData = roles[2].data();
    const bool ownFont = fontData.isValid();
    const QFont font = ownFont ? qvariant_cast<QFont>(fontData).resolve(option.font) : option.font;
    const QFontMetricsF metrics(font);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    const qreal width = ownFont ? metrics.horizontalAdvance(text) : advance(font, metrics, text);
    const bool elide = width > textRect.width();
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    // The advance placed by a right or centred alignment leaves out trailing spaces; those and
    // elided text off other than the left are the style's.
    if (!elide ? horizontal != Qt::AlignLeft && text.back().isSpace() : horizontal != Qt::AlignLeft)
        return false;

    const int lineHeight = int(std::ceil(metrics.ascent() + metrics.descent()));
    // The style clips a cell's text to the cell; a line taller than the cell or slanted glyphs
    // could reach past it.
    if (lineHeight > option.rect.height() || font.italic())
        return false;
    const QRect box = QStyle::alignedRect(Qt::LeftToRight, alignment, QSize(textRect.width(), lineHeight), textRect);
    qreal x = box.left();
    if (!elide && horizontal != Qt::AlignLeft) {
        // In the layout's fixed point of 1/64 pixel.
        const qint64 room = std::llround((textRect.width() - width) * 64);
        x += (horizontal & Qt::AlignRight ? room : room / 2) / 64.0;
    }

    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QVariant& foreground = roles[3].data();
    painter->setPen(foreground.isValid() ? qvariant_cast<QBrush>(foreground).color() : option.palette.color(group, QPalette::Text));
    const QFont before = painter->font();
    const bool swapFont = ownFont || before != font;
    if (swapFont)
        painter->setFont(font);
    const QPointF baseline(x, box.top() + metrics.ascent());
    if (elide)
        painter->drawText(baseline, metrics.elidedText(text, option.textElideMode, textRect.width()));
    else
        painter->drawText(baseline, text);
    if (swapFont)
        painter->setFont(before);
    return true;
}

qreal PlainCellDelegate::advance(const QFont& font, const QFontMetricsF& metrics, const QString& text) const
{
    constexpr qsizetype kKept = 4096;
    if (m_widthFont != font || m_widths.size() >= kKept) {
        m_widths.clear();
        m_widthFont = font;
    }
    const auto it = m_widths.constFind(text);
    if (it != m_widths.constEnd())
        return *it;
    const qreal width = metrics.horizontalAdvance(text);
    m_widths.insert(text, width);
    return width;
}

} // namespace grid
