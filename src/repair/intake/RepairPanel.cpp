/*
 * Draws the repair start page: a panel of picture buttons joined by arrows that show the course of
 * a repair. TF_wx creates the connector picture first and then one PictureButton for each row of
 * kButtons, and a click passes that row's frame and sender to functions::run. Buttons and arrows
 * use fixed coordinates on the same inner panel, so moving a button means adjusting the arrows in
 * Connector as well.
 */
#include "repair/intake/RepairPanel.h"

#include "core/Functions.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace repairintake {

namespace {

QColor baseColour(PictureButton::Tone tone) { return tone == PictureButton::Tone::Blue ? QColor(0x2f, 0x6f, 0xc4) : QColor(0x2e, 0x9a, 0x4f); }

// Paints one complete button picture. The face number is 0 for normal, 1 for lit and 2 for
// pressed, the same index paintEvent uses to pick from m_pictures.
QPixmap drawFace(const QString& text, PictureButton::Tone tone, int face, qreal ratio)
{
    const QSize size(143, 49);
    // The pixmap holds device pixels while the painting below works in logical ones: at a ratio of
    // 2 it is 286 by 98 pixels, still drawn as 143 by 49.
    QPixmap pm(size * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = baseColour(tone);
    if (face == 1)
        c = c.lighter(118);
    else if (face == 2)
        c = c.darker(125);
    // The inset leaves room for the outline and for the one-pixel shift of the pressed face. The
    // right edge is at 141.5, moves to 142.5 when pressed, and half the pen's width brings it to
    // 143, just inside the picture.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1.5, 1.5, -1.5, -1.5).translated(face == 2 ? 1 : 0, face == 2 ? 1 : 0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.lighter(140));
    g.setColorAt(0.5, c);
    g.setColorAt(1, c.darker(115));
    p.setPen(QPen(c.darker(150), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 9, 9);
    // The icon: a white disc with the function's first character.
    const QRectF icon(r.left() + 8, r.top() + (r.height() - 31) / 2, 31, 31);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawEllipse(icon);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(c.darker(130));
    p.drawText(icon, Qt::AlignCenter, text.left(1));
    // The function's name.
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(face == 1 ? QColor(255, 250, 200) : Qt::white);
    // The label starts 6 to the right of the disc and ends 4 before the button's right edge:
    // unpressed, that is from 46.5 to 137.5.
    p.drawText(QRectF(icon.right() + 6, r.top(), r.right() - icon.right() - 10, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    return pm;
}

} // namespace

PictureButton::PictureButton(const QString& name, const QString& face, Tone tone, QWidget* parent)
    : QAbstractButton(parent), m_face(face)
{
    setObjectName(name);
    setToolTip(face);
    // The label exists only as painted pixels and the button's own text is not set, so the
    // accessible name carries it for screen readers.
    setAccessibleName(face);
    setCursor(Qt::PointingHandCursor);
    // Must equal the size in drawFace, since paintEvent draws the picture at the origin without
    // scaling.
    setFixedSize(143, 49);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    // All three faces are drawn once here, so painting later only has to choose one.
    for (int i = 0; i < 3; ++i)
        m_pictures[i] = drawFace(face, tone, i, ratio);
}

// Pressed takes precedence over lit, so a button held down shows its pressed face even while it
// has the mouse or the focus.
void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The keyboard's focus lights the face as the mouse does, with a dashed ring inside it.
    p.drawPixmap(0, 0, m_pictures[isDown() ? 2 : (m_hot || hasFocus()) ? 1 : 0]);
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 250, 200), 1.5, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(4.5, 4.5, -4.5, -4.5), 6, 6);
    }
}

void PictureButton::enterEvent(QEnterEvent*)
{
    // The flag only takes effect in paintEvent, so a repaint has to be requested with it.
    m_hot = true;
    update();
}

void PictureButton::leaveEvent(QEvent*)
{
    m_hot = false;
    update();
}

namespace {

// The lines between the buttons, drawn on the inner panel's connector picture (510 × 222 at
// 143 / 63): estimate → repair order, estimate → dispatch and parts issue, each → settlement.
class Connector : public QWidget {
public:
    explicit Connector(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Image1"));
        setFixedSize(510, 222);
        // This widget covers a large part of the panel; mouse events pass through it to what lies
        // beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPoint o(143, 63); // the picture's place on the inner panel
        // Lets the drawing use the inner panel's coordinates, the same ones as in kButtons. The
        // right side of the estimate button, (157, 167), becomes (14, 104) on this widget.
        const auto at = [&](int x, int y) { return QPointF(x - o.x(), y - o.y()); };
        QPen pen(QColor(0x5a, 0x86, 0xc0), 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Draws the shaft from a to b, then two strokes of length 9 that start at b and point back
        // at 28 degrees to either side of it. For an arrow to the right the reversed line has
        // angle 180, so the strokes lie at 208 and 152.
        const auto arrow = [&](QPointF a, QPointF b) {
            p.drawLine(a, b);
            const QLineF l(b, a);
            QLineF w1 = l, w2 = l;
            w1.setLength(9);
            w2.setLength(9);
            w1.setAngle(l.angle() + 28);
            w2.setAngle(l.angle() - 28);
            p.drawLine(w1);
            p.drawLine(w2);
        };
        // Estimate (14/143) to the repair order row and to the dispatch row.
        const QPointF estimateRight = at(14 + 143, 143 + 24);
        const QPointF fork = at(178, 143 + 24);
        p.drawLine(estimateRight, fork);
        // The upright at x 178 lies in the gap between the estimate button, which ends at 157, and
        // the next column at 197; both branches start from it. The 24 added to each y is about
        // half a button's height.
        p.drawLine(at(178, 55 + 24), at(178, 237 + 24));
        arrow(at(178, 55 + 24), at(197, 55 + 24));
        arrow(at(178, 237 + 24), at(197, 237 + 24));
        // Along the rows.
        arrow(at(197 + 143, 55 + 24), at(376, 55 + 24));
        // The shafts fill the gaps between buttons: 143 is the button's width, so this one runs
        // from 519 to 556.
        arrow(at(376 + 143, 55 + 24), at(556, 55 + 24));
        arrow(at(197 + 143, 237 + 24), at(376, 237 + 24));
        arrow(at(376 + 143, 237 + 24), at(556, 237 + 24));
        // Settlement up to the query and the accounts.
        arrow(at(556 + 71, 237), at(556 + 71, 55 + 49));
    }
};

// One button of the page: its object name, label, place on the inner panel, colour, and the pair
// that identifies its function. The sender is kept apart from the name because the two can differ,
// as they do for the stock query.
struct ButtonPlace {
    const char* name;
    const char* face;
    int x, y;
    PictureButton::Tone tone;
    const char* frame;  // the function the button runs
    const char* sender;
};

constexpr PictureButton::Tone B = PictureButton::Tone::Blue, G = PictureButton::Tone::Green;

// The order here is the order of creation, which Qt also uses as the default Tab order.
const ButtonPlace kButtons[] = {
    {"AdvShapeButton1", "估价单", 14, 143, B, "WX", "AdvShapeButton1"},
    {"AdvShapeButton2", "快修单", 197, 55, B, "WX", "AdvShapeButton2"},
    {"AdvShapeButton3", "维修查询", 376, 56, B, "WX", "AdvShapeButton3"},
    {"AdvShapeButton4", "收款分析", 556, 55, B, "WX", "AdvShapeButton4"},
    {"AdvShapeButton10", "派工单", 197, 237, B, "WX", "AdvShapeButton10"},
    {"AdvShapeButton11", "维修领料", 376, 237, B, "WX", "AdvShapeButton11"},
    {"AdvShapeButton12", "费用结算", 556, 237, B, "WX", "AdvShapeButton12"},
    // The stock query is the main window's toolbar button, with its own right and record.
    {"AdvShapeButton5", "库存查询", 51, 346, G, "Form1", "AdvShapeButton3"},
    {"AdvShapeButton6", "估价单查询", 220, 346, G, "WX", "AdvShapeButton6"},
    {"AdvShapeButton7", "积分管理", 389, 346, G, "WX", "AdvShapeButton7"},
    {"AdvShapeButton8", "计次消费", 558, 346, G, "WX", "AdvShapeButton8"},
};

} // namespace

} // namespace repairintake

using namespace repairintake;

TF_wx::TF_wx(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_wx1"));
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("Panel2"));
    inner->setGeometry(76, 11, 731, 433);
    // Created before the buttons so that they are stacked above it and cover the lines where they
    // overlap.
    Image1 = new Connector(inner);
    Image1->move(143, 63);
    for (const ButtonPlace& b : kButtons) {
        // The labels hold Chinese text and are read as UTF-8; the object names are plain ASCII.
        auto* button = new PictureButton(QString::fromLatin1(b.name), QString::fromUtf8(b.face), b.tone, inner);
        button->move(b.x, b.y);
        const QString frame = QString::fromLatin1(b.frame), sender = QString::fromLatin1(b.sender);
        // The two strings are captured by value because the loop's locals are gone by the time of
        // a click.
        connect(button, &QAbstractButton::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
    }
    // The panel's offset plus its size, 807 by 444, so that the window cannot become too small to
    // show all the buttons.
    setMinimumSize(76 + 731, 11 + 433);
}

void TF_wx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The gradient spans the current height, so it stretches with the window while the panel keeps
    // its place.
    QLinearGradient g(rect().topLeft(), rect().bottomLeft());
    g.setColorAt(0, QColor(0xf4, 0xf8, 0xfd));
    g.setColorAt(1, QColor(0xdc, 0xe7, 0xf4));
    p.fillRect(rect(), g);
}
