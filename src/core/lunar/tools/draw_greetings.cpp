// Draws the twelve 487x365 greeting pictures into ../pictures/<n>.png. Run by hand with a CJK
// font installed (fonts-wqy-microhei):
//   g++ -std=c++20 -fPIC draw_greetings.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/draw_greetings
//   QT_QPA_PLATFORM=offscreen /tmp/draw_greetings src/core/lunar/pictures
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>
#include <functional>

namespace {

// The size matches the fixed size of TF_Image_res and its labels, which show the picture unscaled;
// change them together.
constexpr int kWidth = 487;
constexpr int kHeight = 365;
const QString kFont = QStringLiteral("WenQuanYi Micro Hei");

// Sizes are in pixels, not points, so the text fits its boxes whatever resolution the platform
// reports.
QFont font(int pixels, bool bold = false)
{
    QFont f(kFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Fills a five-pointed star around c, with r the distance to the outer tips and turn a clockwise
// rotation in degrees.
void star(QPainter& p, QPointF c, qreal r, QColor color, qreal turn = 0)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // The ten corners alternate between tip and notch, the notches at 0.4 of the radius.
        const qreal radius = i % 2 ? r * 0.4 : r;
        // Starts at -90 degrees because y grows downwards, which puts the first tip at the top.
        // Corners are 36 degrees apart, so tips are 72 apart.
        const qreal a = qDegreesToRadians(-90.0 + turn + i * 36.0);
        const QPointF pt(c.x() + radius * qCos(a), c.y() + radius * qSin(a));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    path.closeSubpath();
    p.fillPath(path, color);
}

// Draws two mirrored curves: from the bottom tip at 0.9 s below c up the left side to the notch
// 0.35 s above it, then down the right side back to the tip.
void heart(QPainter& p, QPointF c, qreal s, QColor color)
{
    QPainterPath path;
    path.moveTo(c.x(), c.y() + s * 0.9);
    path.cubicTo(c.x() - s * 1.3, c.y() + s * 0.1, c.x() - s * 0.8, c.y() - s * 0.9, c.x(), c.y() - s * 0.35);
    path.cubicTo(c.x() + s * 0.8, c.y() - s * 0.9, c.x() + s * 1.3, c.y() + s * 0.1, c.x(), c.y() + s * 0.9);
    p.fillPath(path, color);
}

// Draws 16 rays, 22.5 degrees apart, from 0.35 r out to r. The open middle leaves room for a
// shape: with r = 50 the rays start at 17.5, just clear of the star of radius 16 in the National
// Day picture.
void burst(QPainter& p, QPointF c, qreal r, QColor color)
{
    p.setPen(QPen(color, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 16; ++i) {
        const qreal a = qDegreesToRadians(i * 22.5);
        p.drawLine(QPointF(c.x() + r * 0.35 * qCos(a), c.y() + r * 0.35 * qSin(a)),
                   QPointF(c.x() + r * qCos(a), c.y() + r * qSin(a)));
    }
    // Goes back to no pen, as drawPicture set it before the motif; otherwise the shapes drawn next
    // would get an outline.
    p.setPen(Qt::NoPen);
}

// Hangs a lantern on a cord from the upper edge of the picture, with top as the end of the cord
// and w as the width; the other measures are fractions of w. For w = 70 and top at y = 30 the body
// runs from 37 to 93 and the tassels end at 117.5, just above the title box at 120.
void lantern(QPainter& p, QPointF top, qreal w, QColor body, QColor trim)
{
    p.setPen(QPen(trim, 2));
    p.drawLine(QPointF(top.x(), 0), top);
    p.setPen(Qt::NoPen);
    p.setBrush(trim);
    p.drawRect(QRectF(top.x() - w * 0.25, top.y(), w * 0.5, w * 0.12));
    // The body is drawn after the upper cap and covers the cap's lower edge, so no gap shows
    // between them.
    p.setBrush(body);
    const QRectF bodyRect(top.x() - w / 2, top.y() + w * 0.1, w, w * 0.8);
    p.drawEllipse(bodyRect);
    p.setBrush(trim);
    p.drawRect(QRectF(top.x() - w * 0.25, bodyRect.bottom() - w * 0.04, w * 0.5, w * 0.12));
    p.setPen(QPen(trim, 2));
    // Five tassels, 0.06 w apart and centred on the cord, start at the lower edge of the bottom
    // cap, 0.08 w below the body.
    for (int i = -2; i <= 2; ++i)
        p.drawLine(QPointF(top.x() + i * w * 0.06, bodyRect.bottom() + w * 0.08),
                   QPointF(top.x() + i * w * 0.06, bodyRect.bottom() + w * 0.35));
    p.setPen(Qt::NoPen);
}

// Sets petals evenly on a circle around c. Their centres lie at 0.55 r and their radius is 0.45 r,
// so the flower reaches exactly r.
void flower(QPainter& p, QPointF c, qreal r, QColor petal, QColor heartColor, int petals = 6)
{
    p.setPen(Qt::NoPen);
    p.setBrush(petal);
    for (int i = 0; i < petals; ++i) {
        const qreal a = qDegreesToRadians(i * 360.0 / petals);
        p.drawEllipse(QPointF(c.x() + r * 0.55 * qCos(a), c.y() + r * 0.55 * qSin(a)), r * 0.45, r * 0.45);
    }
    // The centre comes last so that it covers the inner ends of the petals.
    p.setBrush(heartColor);
    p.drawEllipse(c, r * 0.35, r * 0.35);
}

// base is the middle of the trunk's foot, so trees stand on the given point. The crown ends 0.25 +
// 0.44 + 0.38 = 1.07 h above it, slightly more than h.
void tree(QPainter& p, QPointF base, qreal h, QColor leaves)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x4e, 0x2d));
    p.drawRect(QRectF(base.x() - h * 0.06, base.y() - h * 0.3, h * 0.12, h * 0.3));
    p.setBrush(leaves);
    for (int i = 0; i < 3; ++i) {
        // Each tier starts 0.22 h above the last but is 0.38 h high, so the tiers overlap by 0.16
        // h. Their half widths shrink from 0.42 h to 0.33 h and 0.24 h.
        const qreal y = base.y() - h * 0.25 - i * h * 0.22;
        const qreal w = h * (0.42 - i * 0.09);
        QPolygonF tri({QPointF(base.x() - w, y), QPointF(base.x() + w, y), QPointF(base.x(), y - h * 0.38)});
        p.drawPolygon(tri);
    }
}

void zongzi(QPainter& p, QPointF c, qreal s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x7d, 0x32));
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - s), QPointF(c.x() + s * 0.95, c.y() + s * 0.65),
                             QPointF(c.x() - s * 0.95, c.y() + s * 0.65)}));
    // The lighter triangle shares the apex and the base line of the dark one and lies within it,
    // which makes it look like a front face.
    p.setBrush(QColor(0x66, 0xbb, 0x6a));
    p.drawPolygon(QPolygonF({QPointF(c.x(), c.y() - s), QPointF(c.x() + s * 0.3, c.y() + s * 0.65),
                             QPointF(c.x() - s * 0.5, c.y() + s * 0.65)}));
    p.setPen(QPen(QColor(0xf5, 0xe6, 0xb8), 3));
    // At this height the triangle is 1.1 / 1.65 of its full half width, about 0.63 s, so a string
    // reaching 0.62 s stays just inside the edges.
    p.drawLine(QPointF(c.x() - s * 0.62, c.y() + s * 0.1), QPointF(c.x() + s * 0.62, c.y() + s * 0.1));
    p.setPen(Qt::NoPen);
}

// What differs between the pictures: top and bottom colour the two background bands, and text
// colours the title, the greeting and the common last line.
struct Picture {
    QString title;
    QString greeting;
    QColor top;
    QColor bottom;
    QColor text;
    // Called with no pen set and in picture coordinates, before the frame and the texts. It may
    // leave pen and brush changed, as drawPicture sets its own afterwards, but it has to restore
    // any transform.
    std::function<void(QPainter&)> motif;
};

void drawPicture(const Picture& pic, const QString& file)
{
    // A new QImage has undefined pixels. The two bands below cover all of it: 250 rows and the
    // remaining 115.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    p.fillRect(QRect(0, 0, kWidth, 250), pic.top);
    p.fillRect(QRect(0, 250, kWidth, kHeight - 250), pic.bottom);
    p.setPen(Qt::NoPen);
    // Drawn before the frame and the texts, which therefore stay readable where a motif reaches
    // under them.
    pic.motif(p);

    // Frame and the close spot in the top-right corner.
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    // The brush left by the motif would otherwise fill the whole frame and hide the picture.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 6, kWidth - 12, kHeight - 12), 10, 10);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The same rectangle as Label1 in TF_Image_res, so the painted button lies where clicks are
    // taken. The caption's box is 4 pixels narrower, which leaves a margin on the right.
    p.drawRoundedRect(QRectF(405, 11, 68, 27), 6, 6);
    p.setPen(Qt::white);
    p.setFont(font(15));
    p.drawText(QRectF(405, 11, 64, 27), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("关闭 ×"));

    p.setPen(pic.text);
    p.setFont(font(62, true));
    // The title box spans 120 to 210, inside the upper band; the two lines below start at 262 and
    // 306, inside the lower one.
    p.drawText(QRectF(0, 120, kWidth, 90), Qt::AlignCenter, pic.title);
    p.setFont(font(26));
    p.drawText(QRectF(0, 262, kWidth, 40), Qt::AlignCenter, pic.greeting);
    p.setFont(font(16));
    p.drawText(QRectF(0, 306, kWidth, 28), Qt::AlignCenter, QStringLiteral("恭祝您节日快乐"));
    // Painting has to be finished before the image is written.
    p.end();
    // Quality 0 asks for the strongest PNG compression, which loses nothing. A failed write, for
    // example into a folder that does not exist, ends the program with code 1, leaving the
    // pictures already written.
    if (!image.save(file, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before any text is drawn, since Qt's fonts depend on it.
    QGuiApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const QColor gold(0xff, 0xd5, 0x4f);
    const QColor white(Qt::white);

    // The order has to match kHolidays: the index plus one becomes the file name and is the number
    // HolidayPicture returns. Swapping two entries would show the wrong picture for both days.
    const Picture pictures[12] = {
        {QStringLiteral("端午节"), QStringLiteral("粽叶飘香  端午安康"), QColor(0x43, 0xa0, 0x47), QColor(0x1b, 0x5e, 0x20), white,
         [](QPainter& p) {
             zongzi(p, {80, 70}, 38);
             zongzi(p, {150, 88}, 26);
             zongzi(p, {410, 320}, 30);
         }},
        {QStringLiteral("三八妇女节"), QStringLiteral("美丽绽放  幸福安康"), QColor(0xf4, 0x8f, 0xb1), QColor(0xc2, 0x18, 0x5b), white,
         [](QPainter& p) {
             flower(p, {70, 70}, 42, QColor(0xfc, 0xe4, 0xec), QColor(0xff, 0xc1, 0x07));
             flower(p, {140, 50}, 24, QColor(0xff, 0xff, 0xff), QColor(0xe9, 0x1e, 0x63), 5);
             flower(p, {420, 200}, 30, QColor(0xfc, 0xe4, 0xec), QColor(0xff, 0xc1, 0x07));
         }},
        {QStringLiteral("国庆节"), QStringLiteral("普天同庆  国泰民安"), QColor(0xd3, 0x2f, 0x2f), QColor(0x9a, 0x10, 0x10), gold,
         [gold](QPainter& p) {
             burst(p, {90, 70}, 50, gold);
             burst(p, {390, 90}, 40, QColor(0xff, 0xf1, 0x76));
             star(p, {90, 70}, 16, gold);
             star(p, {390, 90}, 12, gold);
         }},
        {QStringLiteral("劳动节"), QStringLiteral("劳动光荣  节日愉快"), QColor(0xff, 0xa7, 0x26), QColor(0xe6, 0x51, 0x00), white,
         [](QPainter& p) {
             burst(p, {95, 80}, 62, QColor(0xff, 0xf3, 0xe0));
             // The disc of radius 28 covers the inner ends of the rays, which start at 0.35 * 62 =
             // 21.7, and so makes a sun.
             p.setBrush(QColor(0xff, 0xeb, 0x3b));
             p.drawEllipse(QPointF(95, 80), 28, 28);
         }},
        {QStringLiteral("情人节"), QStringLiteral("有情人终成眷属"), QColor(0xec, 0x40, 0x7a), QColor(0x88, 0x0e, 0x4f), white,
         [](QPainter& p) {
             heart(p, {90, 80}, 46, QColor(0xff, 0xeb, 0xee));
             heart(p, {150, 60}, 24, QColor(0xff, 0x80, 0xab));
             heart(p, {400, 110}, 30, QColor(0xff, 0xcd, 0xd2));
         }},
        {QStringLiteral("春节"), QStringLiteral("恭贺新春  万事如意"), QColor(0xc6, 0x28, 0x28), QColor(0x8e, 0x00, 0x00), gold,
         [gold](QPainter& p) {
             lantern(p, {70, 30}, 70, QColor(0xe5, 0x39, 0x35), gold);
             lantern(p, {375, 60}, 56, QColor(0xe5, 0x39, 0x35), gold);
             // Turns a 68-pixel square into a diamond around 243,68. Its corners reach about 48
             // pixels from the centre, so it ends near y = 116, above the title box.
             p.save();
             p.translate(243, 68);
             p.rotate(45);
             p.setBrush(gold);
             p.drawRect(QRectF(-34, -34, 68, 68));
             // The rotation is undone before the character is drawn, which keeps it upright; its
             // 80-pixel box has the same centre as the diamond.
             p.restore();
             p.setPen(QColor(0xb7, 0x1c, 0x1c));
             p.setFont(font(44, true));
             p.drawText(QRectF(203, 28, 80, 80), Qt::AlignCenter, QStringLiteral("福"));
             p.setPen(Qt::NoPen);
         }},
        {QStringLiteral("愚人节"), QStringLiteral("开心一笑  烦恼全消"), QColor(0x7e, 0x57, 0xc2), QColor(0x45, 0x27, 0xa0), QColor(0xff, 0xee, 0x58),
         [](QPainter& p) {
             p.setBrush(QColor(0xff, 0xee, 0x58));
             p.drawEllipse(QPointF(90, 75), 45, 45);
             p.setBrush(QColor(0x45, 0x27, 0xa0));
             p.drawEllipse(QPointF(75, 63), 6, 9);
             p.drawEllipse(QPointF(105, 63), 6, 9);
             p.setPen(QPen(QColor(0x45, 0x27, 0xa0), 5, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // Arc angles are in sixteenths of a degree, counter-clockwise from three o'clock.
             // From 200 through 270 to 340 degrees the arc follows the bottom of the ellipse, a
             // smile.
             p.drawArc(QRectF(62, 55, 56, 44), 200 * 16, 140 * 16);
             p.setPen(Qt::NoPen);
             const QColor confetti[3] = {QColor(0x4d, 0xd0, 0xe1), QColor(0xff, 0x8a, 0x65), QColor(0xae, 0xea, 0x00)};
             const QPointF spots[] = {{250, 40}, {300, 95}, {345, 55}, {395, 105}, {440, 70}, {200, 90}};
             for (int i = 0; i < 6; ++i) {
                 // The three colours repeat, so spots 0 and 3 are alike; the loop bound has to
                 // equal the number of spots.
                 p.setBrush(confetti[i % 3]);
                 p.drawEllipse(spots[i], 7, 7);
             }
         }},
        {QStringLiteral("元旦"), QStringLiteral("新年快乐  万象更新"), QColor(0x15, 0x65, 0xc0), QColor(0x0d, 0x47, 0xa1), white,
         [](QPainter& p) {
             burst(p, {90, 75}, 50, QColor(0x80, 0xde, 0xea));
             burst(p, {400, 95}, 36, QColor(0xff, 0xf5, 0x9d));
             star(p, {250, 45}, 14, QColor(0xff, 0xf5, 0x9d));
             star(p, {180, 95}, 8, Qt::white);
             star(p, {320, 60}, 9, Qt::white);
         }},
        {QStringLiteral("元宵节"), QStringLiteral("元宵佳节  团团圆圆"), QColor(0xad, 0x14, 0x57), QColor(0x6a, 0x0f, 0x3a), QColor(0xff, 0xe0, 0x82),
         [](QPainter& p) {
             const QColor gold(0xff, 0xd5, 0x4f);
             lantern(p, {60, 20}, 50, QColor(0xef, 0x53, 0x50), gold);
             lantern(p, {130, 40}, 50, QColor(0xff, 0x70, 0x43), gold);
             lantern(p, {380, 25}, 50, QColor(0xef, 0x53, 0x50), gold);
             p.setBrush(QColor(0xff, 0xf8, 0xe1));
             // The lower half of the ellipse makes a bowl with its rim at y = 305. The balls are
             // drawn after it, so they overlap the rim.
             p.drawChord(QRectF(350, 270, 100, 70), 180 * 16, 180 * 16);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(382, 300), 11, 11);
             p.drawEllipse(QPointF(405, 296), 11, 11);
             p.drawEllipse(QPointF(427, 302), 11, 11);
         }},
        {QStringLiteral("植树节"), QStringLiteral("植树造林  绿化家园"), QColor(0x81, 0xd4, 0xfa), QColor(0x7c, 0xb3, 0x42), QColor(0x1b, 0x5e, 0x20),
         [](QPainter& p) {
             p.setBrush(QColor(0xff, 0xf1, 0x76));
             p.drawEllipse(QPointF(420, 70), 30, 30);
             p.setBrush(QColor(0x9c, 0xcc, 0x65));
             // The ellipse is wider than the picture and crosses the line between the bands, which
             // gives a curved hill without visible ends. The trees come later and so stand in
             // front of it.
             p.drawEllipse(QRectF(-60, 215, 620, 120));
             tree(p, {70, 250}, 130, QColor(0x2e, 0x7d, 0x32));
             tree(p, {130, 255}, 90, QColor(0x43, 0xa0, 0x47));
             tree(p, {430, 258}, 100, QColor(0x38, 0x8e, 0x3c));
         }},
        {QStringLiteral("中秋节"), QStringLiteral("花好月圆  阖家团圆"), QColor(0x1a, 0x23, 0x7e), QColor(0x0d, 0x14, 0x4f), QColor(0xff, 0xe0, 0x82),
         [](QPainter& p) {
             p.setBrush(QColor(0xff, 0xe0, 0x82));
             p.drawEllipse(QPointF(95, 80), 52, 52);
             // The darker spots lie wholly within the moon's disc and are drawn over it.
             p.setBrush(QColor(0xff, 0xd5, 0x4f));
             p.drawEllipse(QPointF(80, 70), 10, 10);
             p.drawEllipse(QPointF(112, 98), 7, 7);
             const QPointF stars[] = {{220, 40}, {300, 90}, {370, 50}, {440, 110}, {180, 100}};
             for (const QPointF& s : stars)
                 star(p, s, 7, QColor(0xff, 0xf9, 0xc4));
         }},
        {QStringLiteral("重阳节"), QStringLiteral("九九重阳  登高望远"), QColor(0xff, 0xb7, 0x4d), QColor(0x8d, 0x6e, 0x63), QColor(0x3e, 0x27, 0x23),
         [](QPainter& p) {
             p.setBrush(QColor(0xa1, 0x88, 0x7f));
             p.drawPolygon(QPolygonF({QPointF(-20, 250), QPointF(120, 60), QPointF(260, 250)}));
             // The second mountain has the colour of the lower band and merges into it. Both stand
             // on the band's edge at y = 250 and run past the sides of the picture.
             p.setBrush(QColor(0x8d, 0x6e, 0x63));
             p.drawPolygon(QPolygonF({QPointF(180, 250), QPointF(360, 90), QPointF(520, 250)}));
             flower(p, {430, 300}, 30, QColor(0xff, 0xeb, 0x3b), QColor(0xff, 0x8f, 0x00), 12);
             flower(p, {55, 305}, 22, QColor(0xff, 0xeb, 0x3b), QColor(0xff, 0x8f, 0x00), 12);
         }},
    };

    for (int i = 0; i < 12; ++i)
        drawPicture(pictures[i], out.filePath(QStringLiteral("%1.png").arg(i + 1)));
    return 0;
}
