#pragma once
// The designer's canvas: the template's bands one under the other at paper width, their items
// on a millimetre grid; click to select (Ctrl or Shift adds), drag to move, drag a handle to
// resize, drag a band's lower edge to change its height; the arrow keys move the selection by
// one grid step, with Shift they resize it, Delete removes it.
#include "docservices/designer/DesignModel.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <functional>

namespace designer {

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(DesignModel* model, QWidget* parent = nullptr);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    double pixelsPerMm() const;
    // Where an image file named by an item is found (the designer knows images not saved yet).
    void setImageResolver(std::function<QString(const QString& file)> resolver);

    // Geometry in widget pixels.
    QRectF bandRect(int band) const;    // the band's body
    QRectF captionRect(int band) const; // the strip above it with the band's name
    QRectF itemRect(ItemRef ref) const;
    QPointF toBand(int band, QPointF pixel) const;

    struct Hit {
        ItemRef item;
        int band = -1;
        Handle handle = Handle::None;
        bool bandEdge = false; // the lower edge of band
    };
    Hit hitTest(QPointF pixel) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Handle, BandEdge };
    QList<std::pair<Handle, QRectF>> handles(ItemRef ref) const;
    void relayout();
    void paintItem(QPainter& p, const report::Item& item, const QRectF& px);
    QImage imageFor(const report::Item& item);

    DesignModel* m_model;
    double m_zoom = 1.0;
    QList<double> m_tops; // top of each band's body, pixels
    QSize m_content;
    std::function<QString(const QString&)> m_resolver;
    QHash<QString, QImage> m_images;

    Drag m_drag = Drag::None;
    QPointF m_press;
    QPointF m_applied;
    ItemRef m_dragItem;
    Handle m_dragHandle = Handle::None;
    QRectF m_startFrame;
    QLineF m_startLine;
    int m_dragBand = -1;
    double m_startHeight = 0;
};

} // namespace designer
