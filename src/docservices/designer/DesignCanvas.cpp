/*
 * Draws a report template's bands and items and turns mouse and keyboard input into edits of the
 * DesignModel. Geometry starts in relayout, which stacks the bands in pixels; bandRect, itemRect
 * and handles build on its result, so painting and hit testing agree. The model keeps positions in
 * millimetres and owns the selection; its changed signal triggers a new layout and a repaint,
 * selectionChanged a repaint only. A press chooses a drag mode and opens a gesture, moves pass
 * snapped distances to the model, and the release closes the gesture.
 */
#include "docservices/designer/DesignCanvas.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace designer {

namespace {

using report::Item;

constexpr double kGutter = 24;   // pixels left and right of the bands, and above the first
constexpr double kCaption = 18;  // the strip above each band
constexpr double kHandle = 7;    // handle squares
constexpr double kEdgeGrip = 4;  // pixels around a band's lower edge that grab it

const QColor kSelect(0, 102, 204);

} // namespace

DesignCanvas::DesignCanvas(DesignModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("DesignCanvas"));
    // Key events arrive only with focus, which this policy lets the canvas take by click or Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves are delivered only while a button is down, and the hover cursors in
    // mouseMoveEvent would not appear.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x9a, 0xa0, 0xa8));
    setPalette(pal);
    // A change may alter band heights or their number, so the band tops are recomputed before the
    // repaint uses them.
    connect(m_model, &DesignModel::changed, this, [this] {
        relayout();
        update();
    });
    connect(m_model, &DesignModel::selectionChanged, this, qOverload<>(&QWidget::update));
    relayout();
}

void DesignCanvas::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    relayout();
    update();
}

// An inch is 25.4 mm, so at 96 dpi and zoom 1 a millimetre is about 3.78 pixels.
double DesignCanvas::pixelsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

void DesignCanvas::setImageResolver(std::function<QString(const QString&)> resolver)
{
    m_resolver = std::move(resolver);
    // Cached pictures, failed lookups included, were found through the old resolver and have to be
    // looked up again.
    m_images.clear();
    update();
}

// Must run after each change of zoom or bands, because m_tops holds pixel positions. At 4 pixels
// per mm the first band's top is 24 + 18 = 42; if it is 20 mm high, y moves on to 42 + 80 + 6 =
// 128 and the second top is 146.
void DesignCanvas::relayout()
{
    const double ppm = pixelsPerMm();
    m_tops.clear();
    double y = kGutter;
    for (const report::Band& b : m_model->reportTemplate().bands) {
        y += kCaption;
        m_tops << y;
        y += b.height * ppm + 6;
    }
    m_content = QSize(int(std::ceil(2 * kGutter + m_model->bandWidth() * ppm)), int(std::ceil(y + kGutter)));
    // The minimum size keeps a surrounding layout from squeezing the canvas below its content.
    setMinimumSize(m_content);
    updateGeometry();
}

QSize DesignCanvas::sizeHint() const { return m_content; }

QRectF DesignCanvas::bandRect(int band) const
{
    const report::Band* b = m_model->band(band);
    // m_tops is only as fresh as the last relayout, so a band added since then yields a null
    // rectangle instead of an index past the end.
    if (!b || band >= m_tops.size())
        return {};
    const double ppm = pixelsPerMm();
    return QRectF(kGutter, m_tops[band], m_model->bandWidth() * ppm, b->height * ppm);
}

QRectF DesignCanvas::captionRect(int band) const
{
    const QRectF body = bandRect(band);
    return body.isNull() ? QRectF() : QRectF(body.left(), body.top() - kCaption, body.width(), kCaption);
}

// Item coordinates count from the band's top left corner, so the band's pixel origin is added
// after scaling. An unknown item gives a null rectangle.
QRectF DesignCanvas::itemRect(ItemRef ref) const
{
    const Item* it = m_model->item(ref);
    if (!it)
        return {};
    const double ppm = pixelsPerMm();
    const QRectF mm = DesignModel::itemRect(*it);
    const QRectF body = bandRect(ref.band);
    return QRectF(body.left() + mm.left() * ppm, body.top() + mm.top() * ppm, mm.width() * ppm, mm.height() * ppm);
}

// The reverse of the mapping in itemRect. The result is in millimetres and is not clamped: a pixel
// in the caption strip gives a negative y.
QPointF DesignCanvas::toBand(int band, QPointF pixel) const
{
    const QRectF body = bandRect(band);
    return (pixel - body.topLeft()) / pixelsPerMm();
}

QList<std::pair<Handle, QRectF>> DesignCanvas::handles(ItemRef ref) const
{
    QList<std::pair<Handle, QRectF>> out;
    const Item* it = m_model->item(ref);
    if (!it)
        return out;
    auto square = [](QPointF c) { return QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle); };
    // A line's ends come from its own coordinates, not from its rectangle, which no longer tells
    // which corner is the start.
    if (it->type == Item::Line) {
        const double ppm = pixelsPerMm();
        const QPointF origin = bandRect(ref.band).topLeft();
        out << std::pair{Handle::LineStart, square(origin + QPointF(it->x, it->y) * ppm)}
            << std::pair{Handle::LineEnd, square(origin + QPointF(it->x2, it->y2) * ppm)};
        return out;
    }
    const QRectF r = itemRect(ref);
    const double cx = r.center().x(), cy = r.center().y();
    out << std::pair{Handle::TopLeft, square(r.topLeft())} << std::pair{Handle::Top, square({cx, r.top()})}
        << std::pair{Handle::TopRight, square(r.topRight())} << std::pair{Handle::Right, square({r.right(), cy})}
        << std::pair{Handle::BottomRight, square(r.bottomRight())} << std::pair{Handle::Bottom, square({cx, r.bottom()})}
        << std::pair{Handle::BottomLeft, square(r.bottomLeft())} << std::pair{Handle::Left, square({r.left(), cy})};
    return out;
}

// Tests in order of priority: handles of the single selected item, then band edges, then items
// from the top down, then the bare band. The first match wins, and a point outside everything
// returns the default Hit.
DesignCanvas::Hit DesignCanvas::hitTest(QPointF pixel) const
{
    Hit hit;
    // Handles exist only for a selection of one, the same condition under which paintEvent draws
    // them.
    if (m_model->selection().size() == 1) {
        for (const auto& [h, rect] : handles(m_model->current())) {
            if (rect.adjusted(-1, -1, 1, 1).contains(pixel)) {
                hit.item = m_model->current();
                hit.band = hit.item.band;
                hit.handle = h;
                return hit;
            }
        }
    }
    const auto& bands = m_model->reportTemplate().bands;
    for (int b = 0; b < bands.size(); ++b) {
        const QRectF body = bandRect(b);
        // Comes before the items, so an item touching the band's lower edge can't hide the grip.
        // The grip also reaches 4 pixels below the band, where the containment test further down
        // would fail.
        if (std::abs(pixel.y() - body.bottom()) <= kEdgeGrip && pixel.x() >= body.left() && pixel.x() <= body.right()) {
            hit.band = b;
            hit.bandEdge = true;
            return hit;
        }
        // The caption strip counts as part of its band, so clicking it selects the band.
        if (!body.adjusted(0, -kCaption, 0, 0).contains(pixel))
            continue;
        hit.band = b;
        // The topmost item first; thin lines and frames get a few pixels of grip.
        for (int i = int(bands[b].items.size()) - 1; i >= 0; --i) {
            const ItemRef ref{b, i};
            const Item& it = bands[b].items[i];
            if (it.type == Item::Line) {
                const double ppm = pixelsPerMm();
                const QLineF line(body.topLeft() + QPointF(it.x, it.y) * ppm, body.topLeft() + QPointF(it.x2, it.y2) * ppm);
                const QPointF d = line.p2() - line.p1();
                const double len2 = QPointF::dotProduct(d, d);
                // Projects the pixel onto the line and clamps to its ends. For a line from (0,0)
                // to (10,0) and the pixel (13,4), t is 1.3, clamped to 1; the nearest point is
                // (10,0) at distance 5, a miss. Unclamped, the distance would be 4 and the line
                // would be hit beyond its end. A line of zero length is tested as a point, which
                // avoids dividing by 0.
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(pixel - line.p1(), d) / len2, 0.0, 1.0) : 0.0;
                const QPointF nearest = line.p1() + t * d;
                if (QLineF(nearest, pixel).length() <= 4) {
                    hit.item = ref;
                    return hit;
                }
            } else if (itemRect(ref).adjusted(-2, -2, 2, 2).contains(pixel)) {
                hit.item = ref;
                return hit;
            }
        }
        return hit;
    }
    return hit;
}

// Asks the resolver first and tries the template's folder only if that gives no path. A null image
// tells paintItem to draw the placeholder.
QImage DesignCanvas::imageFor(const Item& item)
{
    const QString key = item.file.isEmpty() ? QString() : item.file;
    if (key.isEmpty())
        return {};
    if (!m_images.contains(key)) {
        QString path = m_resolver ? m_resolver(key) : QString();
        if (path.isEmpty() && !m_model->reportTemplate().folder.isEmpty())
            path = m_model->reportTemplate().folder + u'/' + key;
        // A missing file is stored as a null image too, so repaints don't go to disk for it each
        // time. A file that appears later is therefore not noticed until setImageResolver empties
        // the cache.
        m_images.insert(key, QFileInfo(path).isFile() ? QImage(path) : QImage());
    }
    return m_images.value(key);
}

void DesignCanvas::paintItem(QPainter& p, const Item& it, const QRectF& px)
{
    const double ppm = pixelsPerMm();
    // Widths are in millimetres but never thinner than one pixel, so hairlines stay visible when
    // zoomed out. Flat caps keep thick lines from reaching past their end points.
    auto pen = [ppm](double mm, const QColor& c = Qt::black, Qt::PenStyle style = Qt::SolidLine) {
        QPen pen(c, qMax(1.0, mm * ppm), style);
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };
    switch (it.type) {
    case Item::Line: {
        p.setPen(pen(it.lineWidth));
        // Works back to the band's origin by taking the line's smaller x and y off the corner of
        // px. With x 30 and x2 10 at 4 pixels per mm, px starts 40 pixels into the band and 40 are
        // subtracted. Both ends can then be drawn in their own direction.
        const QPointF origin = px.topLeft() - QPointF(qMin(it.x, it.x2), qMin(it.y, it.y2)) * ppm;
        p.drawLine(origin + QPointF(it.x, it.y) * ppm, origin + QPointF(it.x2, it.y2) * ppm);
        break;
    }
    case Item::Box:
        p.setPen(pen(it.lineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(px);
        break;
    case Item::Image: {
        const QImage img = imageFor(it);
        if (!img.isNull()) {
            p.drawImage(px, img);
        } else {
            p.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            p.drawRect(px);
            p.drawLine(px.topLeft(), px.bottomRight());
            p.drawLine(px.topRight(), px.bottomLeft());
            p.setPen(Qt::darkGray);
            p.drawText(px, Qt::AlignCenter, it.file.isEmpty() ? it.image : it.file);
        }
        break;
    }
    case Item::Text: {
        const report::FontSpec& base = m_model->reportTemplate().font;
        QFont f(it.font.family.isEmpty() ? base.family : it.font.family);
        // A size of 0 or less means the item sets none and takes the template's.
        const double pt = it.font.size > 0 ? it.font.size : base.size;
        // Sized in pixels so that text scales with the zoom like everything else. A point is 1/72
        // inch: 10 pt is 3.53 mm, which at 4 pixels per mm rounds to 14. The lower limit of 1 is
        // needed because Qt rejects a pixel size of 0.
        f.setPixelSize(qMax(1, int(std::lround(pt * 25.4 / 72 * ppm))));
        f.setBold(it.font.bold == 1);
        f.setItalic(it.font.italic == 1);
        f.setUnderline(it.font.underline == 1);
        p.setFont(f);
        // Text without borders gets a faint dotted frame, so that its extent can be seen while
        // designing.
        if (it.borders == 0) {
            p.setPen(QPen(QColor(0xc8, 0xcc, 0xd4), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(px);
        }
        p.setPen(pen(it.borderWidth));
        // borders is a set of flags, so each side is tested and drawn on its own.
        if (it.borders & Item::Left)
            p.drawLine(px.topLeft(), px.bottomLeft());
        if (it.borders & Item::Top)
            p.drawLine(px.topLeft(), px.topRight());
        if (it.borders & Item::Right)
            p.drawLine(px.topRight(), px.bottomRight());
        if (it.borders & Item::Bottom)
            p.drawLine(px.bottomLeft(), px.bottomRight());
        const double pad = it.padding * ppm;
        // Padding narrows the text area at the left and right only; top and bottom stay at the
        // frame.
        const QRectF inner = px.adjusted(pad, 0, -pad, 0);
        p.setPen(it.text.contains(u'[') || it.text.contains(QLatin1String("${")) ? QColor(0, 70, 140) : Qt::black);
        // Saved so that the clip ends with this item; left in place, it would cut off whatever is
        // painted next.
        p.save();
        p.setClipRect(px.adjusted(-1, -1, 1, 1));
        const QFontMetricsF fm(f);
        if (!it.wrap && fm.horizontalAdvance(it.text) > inner.width()) // show its start, not a cut middle
            p.drawText(inner, int(Qt::AlignLeft | (it.align & Qt::AlignVertical_Mask)),
                       fm.elidedText(it.text, Qt::ElideRight, inner.width()));
        else
            p.drawText(inner, int(it.align) | (it.wrap ? Qt::TextWordWrap : 0), it.text);
        p.restore();
        break;
    }
    }
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double ppm = pixelsPerMm();
    const auto& bands = m_model->reportTemplate().bands;
    double step = m_model->gridStep();
    // Thins the grid until its lines are at least 8 pixels apart: a 1 mm grid at 1.89 pixels per
    // mm is drawn every 5 mm, 9.4 pixels. Only the drawing is coarser; snapping is left to the
    // model. gridStep() must be positive, or the loop would not end.
    while (step * ppm < 8)
        step *= 5;
    for (int b = 0; b < bands.size(); ++b) {
        const QRectF body = bandRect(b);
        const QRectF caption = captionRect(b);
        const bool bandSelected = m_model->selectedBand() == b && m_model->selection().isEmpty();
        p.fillRect(caption, bandSelected ? QColor(0xc6, 0xdc, 0xf5) : QColor(0xe4, 0xe7, 0xeb));
        p.setPen(QColor(0x40, 0x48, 0x50));
        QFont f = font();
        f.setPixelSize(12);
        p.setFont(f);
        p.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   bandCaption(bands[b]) + QStringLiteral("  %1 mm").arg(bands[b].height));
        p.fillRect(body, Qt::white);
        p.setPen(QColor(0xea, 0xee, 0xf4));
        for (double x = step; x < m_model->bandWidth(); x += step)
            p.drawLine(QPointF(body.left() + x * ppm, body.top()), QPointF(body.left() + x * ppm, body.bottom()));
        for (double y = step; y < bands[b].height; y += step)
            p.drawLine(QPointF(body.left(), body.top() + y * ppm), QPointF(body.right(), body.top() + y * ppm));
        p.setPen(QColor(0x70, 0x78, 0x80));
        p.setBrush(Qt::NoBrush);
        p.drawRect(body);
        // List order is stacking order: later items cover earlier ones, which is why hitTest
        // searches from the end.
        for (int i = 0; i < bands[b].items.size(); ++i)
            paintItem(p, bands[b].items[i], itemRect({b, i}));
    }
    // The selection on top.
    for (const ItemRef& ref : m_model->selection()) {
        p.setPen(QPen(kSelect, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(itemRect(ref).adjusted(-1, -1, 1, 1));
    }
    // Drawn last, so the handles lie above the items just as hitTest ranks them.
    if (m_model->selection().size() == 1) {
        p.setPen(kSelect);
        p.setBrush(Qt::white);
        for (const auto& h : handles(m_model->current()))
            p.drawRect(h.second);
    }
}

// Decides what the drag will be and records its starting state, which mouseMoveEvent measures
// against until the release.
void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF pos = event->position();
    const Hit hit = hitTest(pos);
    m_press = pos;
    m_applied = {};
    m_drag = Drag::None;
    if (hit.handle != Handle::None) {
        // Not null here: handles() returns nothing for an item the model doesn't know, so no
        // handle could have been hit.
        const Item* it = m_model->item(hit.item);
        m_drag = Drag::Handle;
        m_dragItem = hit.item;
        m_dragHandle = hit.handle;
        // The original geometry is kept because every later move is computed from it, not from the
        // item as already resized.
        m_startFrame = DesignModel::itemRect(*it);
        m_startLine = QLineF(it->x, it->y, it->x2, it->y2);
    } else if (hit.bandEdge) {
        m_drag = Drag::BandEdge;
        m_dragBand = hit.band;
        m_startHeight = m_model->band(hit.band)->height;
        m_model->selectBand(hit.band);
    } else if (hit.item.valid()) {
        // With Ctrl or Shift the click only changes the selection; no drag starts, so the items
        // stay where they are.
        if (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            m_model->toggle(hit.item);
        } else {
            if (!m_model->isSelected(hit.item))
                m_model->select(hit.item);
            else
                m_model->select(hit.item, true); // keeps the others, makes this one current
            m_drag = Drag::Move;
        }
    } else if (hit.band >= 0) {
        m_model->selectBand(hit.band);
    } else {
        m_model->clearSelection();
    }
    // Opened only when a drag has begun, since mouseReleaseEvent calls endGesture under the same
    // condition and the two must stay paired.
    if (m_drag != Drag::None)
        m_model->beginGesture();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (m_drag == Drag::None) {
        const Hit hit = hitTest(pos);
        Qt::CursorShape shape = Qt::ArrowCursor;
        switch (hit.handle) {
        case Handle::TopLeft:
        case Handle::BottomRight: shape = Qt::SizeFDiagCursor; break;
        case Handle::TopRight:
        case Handle::BottomLeft: shape = Qt::SizeBDiagCursor; break;
        case Handle::Top:
        case Handle::Bottom: shape = Qt::SizeVerCursor; break;
        case Handle::Left:
        case Handle::Right: shape = Qt::SizeHorCursor; break;
        case Handle::LineStart:
        case Handle::LineEnd: shape = Qt::CrossCursor; break;
        case Handle::None:
            shape = hit.bandEdge ? Qt::SplitVCursor : hit.item.valid() ? Qt::SizeAllCursor : Qt::ArrowCursor;
        }
        setCursor(shape);
        return;
    }
    // Measured from the press, not from the previous event. Snapping the whole distance lets many
    // small movements add up to a grid step, where each alone could round to nothing.
    const QPointF mm = (pos - m_press) / pixelsPerMm();
    const double dx = m_model->snap(mm.x()), dy = m_model->snap(mm.y());
    switch (m_drag) {
    case Drag::Move:
        // Passes on only what is still outstanding, and adds what the model reports as done. If 10
        // mm are wanted and 4 applied, 6 are requested; should the model report 3, m_applied
        // becomes 7 and the next event asks for the rest.
        m_applied += m_model->moveSelection(dx - m_applied.x(), dy - m_applied.y());
        break;
    case Drag::Handle:
        // Gets the total distance along with the starting geometry, so repeated events don't
        // accumulate. The band height below works the same way.
        m_model->dragHandle(m_dragItem, m_dragHandle, m_startFrame, m_startLine, dx, dy);
        break;
    case Drag::BandEdge:
        m_model->setBandHeight(m_dragBand, m_startHeight + dy);
        break;
    case Drag::None: break;
    }
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button leaves a drag with the left button running.
    if (m_drag != Drag::None && event->button() == Qt::LeftButton) {
        m_drag = Drag::None;
        m_model->endGesture();
    }
    QWidget::mouseReleaseEvent(event);
}

// Arrow keys move the selection by one grid step, or resize it with Shift. Keys not used here go
// to QWidget, which ignores them so that a parent can respond.
void DesignCanvas::keyPressEvent(QKeyEvent* event)
{
    const double step = m_model->gridStep();
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete:
        // When nothing was deleted, the key falls through to the default handling.
        if (m_model->deleteSelection())
            return;
        [[fallthrough]];
    default: return QWidget::keyPressEvent(event);
    }
    if (m_model->selection().isEmpty())
        return QWidget::keyPressEvent(event);
    if (event->modifiers() & Qt::ShiftModifier)
        m_model->resizeSelection(dx, dy);
    else
        m_model->moveSelection(dx, dy);
}

} // namespace designer
