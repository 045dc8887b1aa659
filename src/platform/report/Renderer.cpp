/*
 * Turns a template and its datasets into painted pages. Paginator moves down the paper with a
 * running y in millimetres and records only which band goes where and for which row; no text is
 * evaluated yet. PagePainter later takes one recorded page, evaluates each text item for the row
 * of its placement and draws it in device dots. Placements point at bands inside the template, so
 * the template must stay alive and unchanged while its pages are in use.
 */
#include "platform/report/Renderer.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <limits>

namespace report {

namespace {

// Slack in mm for summed band heights, so that rounding does not push a band that fits exactly
// onto the next page.
constexpr double kEps = 1e-6;
constexpr double kMinFontPt = 5.0;

// Good for one run: m_pages is not emptied at the start, and the template and page are held by
// reference.
class Paginator {
public:
    Paginator(const Template& t, const PageSpec& p) : m_t(t), m_p(p)
    {
        m_size = p.orientedSize();
        const Band* footer = t.band(BandType::PageFooter);
        m_footerH = footer ? footer->height : 0;
        // The lowest y a band may reach. A page 297 mm high with a 10 mm bottom margin and an 8 mm
        // footer gives 279. A continuous page has no limit, so only a band's rows per page can
        // break it.
        m_bottom = p.continuous ? std::numeric_limits<double>::max()
                                : m_size.height() - p.margins.bottom() - m_footerH;
    }

    QList<PageLayout> run(const QHash<QString, const DataSet*>& datasets)
    {
        startPage();
        const QStringList groups = m_t.detailDatasets();
        for (int g = 0; g < groups.size(); ++g) {
            const QString& ds = groups[g];
            // A dataset that was not given counts as zero rows; its column header, filler rows and
            // footer are still laid out.
            const DataSet* data = datasets.value(ds.toLower(), nullptr);
            group(ds, data ? data->rowCount() : 0, g == groups.size() - 1);
        }
        if (const Band* s = m_t.band(BandType::Summary)) {
            if (!fits(s->height))
                newPage();
            place(s);
        }
        // Closes the page still open, so the result has at least one page even without any rows.
        finishPage();
        return m_pages;
    }

private:
    const Template& m_t;
    const PageSpec& m_p;
    QSizeF m_size;
    double m_footerH = 0;
    double m_bottom = 0;
    double m_y = 0;
    double m_contentTop = 0;
    PageLayout m_cur;
    QList<PageLayout> m_pages;

    bool fresh() const { return m_y <= m_contentTop + kEps; }
    // A band that does not fit on an empty page goes there anyway (and is cut at the bottom).
    bool fits(double h) const { return m_y + h <= m_bottom + kEps || fresh(); }
    // Has no exemption for an empty page, so the filler loop that relies on it ends at the bottom
    // edge.
    bool fitsStrictly(double h) const { return m_y + h <= m_bottom + kEps; }

    void place(const Band* b, int row = -1)
    {
        m_cur.placements << Placement{b, m_y, row};
        m_y += b->height;
    }

    void startPage()
    {
        m_cur = PageLayout{};
        m_cur.size = m_size;
        m_y = m_p.margins.top();
        if (const Band* h = m_t.band(BandType::PageHeader))
            place(h);
        // m_pages is empty until the first page is finished, which puts the title on page one
        // only, below the page header.
        if (m_pages.isEmpty())
            if (const Band* t = m_t.band(BandType::Title))
                place(t);
        // Set after header and title, so that fresh() means no body band has been placed yet.
        m_contentTop = m_y;
    }

    void finishPage()
    {
        // A continuous page grows with its content but keeps at least its nominal height. Content
        // down to 120 mm, an 8 mm footer and a 5 mm margin give 133. This must come before the
        // footer, which is placed up from the final height, here at 120.
        if (m_p.continuous)
            m_cur.size.setHeight(qMax(m_size.height(), m_y + m_footerH + m_p.margins.bottom()));
        if (const Band* f = m_t.band(BandType::PageFooter))
            m_cur.placements << Placement{f, m_cur.size.height() - m_p.margins.bottom() - f->height, -1};
        m_pages << m_cur;
    }

    void newPage()
    {
        finishPage();
        startPage();
    }

    // Lays out one dataset: column header, rows, filler rows, footer. It needs a detail band for
    // ds; the other two are optional. The last flag tells it to leave room for the summary.
    void group(const QString& ds, int rows, bool last)
    {
        const Band* header = m_t.band(BandType::ColumnHeader, ds);
        const Band* detail = m_t.band(BandType::Detail, ds);
        const Band* footer = m_t.band(BandType::DetailFooter, ds);
        const double headerH = header ? header->height : 0;
        const int perPage = detail->rowsPerPage;

        // Asks for header and one row together, so that column titles are not left alone at the
        // foot of a page.
        if (!fits(headerH + detail->height))
            newPage();
        if (header)
            place(header);
        int count = 0;
        for (int r = 0; r < rows; ++r) {
            // count holds the rows of this group on the current page. The test comes before
            // placing, so a full page opens a new one only if another row follows: 20 rows at 10
            // per page take two pages, not three.
            if ((perPage > 0 && count == perPage) || !fitsStrictly(detail->height)) {
                newPage();
                if (header)
                    place(header);
                count = 0;
            }
            place(detail, r);
            // Gives the painter the rows of this page. Filler rows are not entered here.
            m_cur.rows[ds.toLower()] << r;
            ++count;
        }
        if (detail->fillEmptyRows && !m_p.continuous) {
            const Band* summary = m_t.band(BandType::Summary);
            // Room kept free below the filler rows. With 6 mm rows, y at 250, bottom at 279, a
            // footer of 8 and a summary of 10, the reserve is 18: one blank row fits (274), a
            // second would need 280, and footer and summary still follow on the same page.
            const double reserve = (footer ? footer->height : 0) + (last && summary ? summary->height : 0);
            // A page given from outside a template's bounds (a page setup) pads no further than
            // a template's rows per page may reach.
            while ((perPage == 0 || count < perPage) && count < 1000 && fitsStrictly(detail->height + reserve)) {
                place(detail, -2);
                ++count;
            }
        } else if (detail->fillEmptyRows && perPage > 0) {
            // Without a bottom edge only the row count can end the padding: 3 rows at 5 per page
            // get 2 blank ones.
            for (; count < perPage; ++count)
                place(detail, -2);
        }
        if (footer) {
            // Totals carried over to a page of their own keep the column titles above them.
            if (!fits(footer->height)) {
                newPage();
                if (header)
                    place(header);
            }
            place(footer);
        }
    }
};

// Fills each unset value from the base font: an empty family, a size of 0 or less, a negative
// style flag. Size falls back to 10 pt if the base has none, and a style unset in both is off. An
// item with size 0 and bold -1 over a 12 pt bold base becomes 12 pt bold.
QFont resolveFont(const FontSpec& f, const FontSpec& base)
{
    QFont font(f.family.isEmpty() ? base.family : f.family);
    font.setPointSizeF(f.size > 0 ? f.size : (base.size > 0 ? base.size : 10));
    font.setBold((f.bold >= 0 ? f.bold : base.bold) == 1);
    font.setItalic((f.italic >= 0 ? f.italic : base.italic) == 1);
    font.setUnderline((f.underline >= 0 ? f.underline : base.underline) == 1);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QList<PageLayout> layoutPages(const Template& tpl, const PageSpec& page, const QHash<QString, const DataSet*>& datasets)
{
    return Paginator(tpl, page).run(datasets);
}

// Keeps a reference, so the input and what it points to must outlive the painter.
PagePainter::PagePainter(const RenderInput& input) : m_in(input) {}

// Adds the widest advance of each character's class instead of shaping the text. With 6 dots per
// digit, "12.5" counts as 24. A surrogate pair counts as two wide characters, which errs towards
// measuring properly.
double PagePainter::FontInfo::widthBound(const QString& text) const
{
    double w = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || u == '.' || u == ',' || u == '-' || u == '+' || u == '%')
            w += digitWidth;
        else if (u < 0x80)
            w += asciiWidth;
        else
            w += wideWidth;
    }
    return w;
}

// Caches by item address, so items must not move while the painter lives. The returned reference
// points into the hash; use it before the next call, which may insert or clear.
const PagePainter::FontInfo& PagePainter::fontFor(const Item& item, const QPaintDevice* device)
{
    // Metrics are in device units and useless on another device. The dpi is compared as well,
    // because a new device can get the address of a destroyed one.
    if (device != m_fontDevice || device->logicalDpiY() != m_fontDpi) {
        m_fonts.clear();
        m_fontDevice = device;
        m_fontDpi = device->logicalDpiY();
    }
    auto it = m_fonts.find(&item);
    if (it == m_fonts.end()) {
        FontInfo info;
        info.font = resolveFont(item.font, m_in.tpl->font);
        const QFontMetricsF fm(info.font, device);
        for (char c : QByteArrayLiteral("0123456789.,-+%"))
            if (c)
                info.digitWidth = qMax(info.digitWidth, fm.horizontalAdvance(QLatin1Char(c)));
        for (char c = 0x20; c < 0x7F; ++c)
            info.asciiWidth = qMax(info.asciiWidth, fm.horizontalAdvance(QLatin1Char(c)));
        info.wideWidth = qMax(fm.maxWidth(), fm.horizontalAdvance(QChar(0x4E2D))); // a CJK ideograph
        info.height = fm.height();
        it = m_fonts.insert(&item, info);
    }
    return *it;
}

// Here mm is device dots per millimetre, about 11.8 at 300 dpi. An index out of range paints
// nothing, and the caller's painter state is restored at the end.
void PagePainter::paint(QPainter& p, const QList<PageLayout>& pages, int index, double mm)
{
    if (index < 0 || index >= pages.size())
        return;
    const PageLayout& page = pages[index];
    const Template& t = *m_in.tpl;
    // Item x counts from the left margin, while a placement's y already includes the top margin;
    // only x needs an offset.
    const double left = m_in.page->margins.left();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);

    EvalContext ctx;
    ctx.variables = m_in.variables;
    ctx.datasets = m_in.datasets;
    ctx.page = index + 1;
    ctx.pages = int(pages.size());
    ctx.now = m_in.now;
    ctx.pageRows = &page.rows;
    ctx.sums = &m_sums;

    QPen pen(Qt::black);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);

    for (const Placement& pl : page.placements) {
        const Band& band = *pl.band;
        // A band without a dataset is evaluated against the default one. Names are lowered to
        // match the dataset keys.
        ctx.dataset = band.dataset.isEmpty() ? kDataSet1.toLower() : band.dataset.toLower();
        ctx.inDetail = band.type == BandType::Detail;
        ctx.row = pl.row;
        const double ox = left, oy = pl.y;
        for (const Item& it : band.items) {
            const QRectF r((ox + it.x) * mm, (oy + it.y) * mm, it.w * mm, it.h * mm);
            switch (it.type) {
            case Item::Line:
                // Qt draws a pen of width 0 as a cosmetic line; the floor of half a dot keeps thin
                // lines clear of that.
                pen.setWidthF(qMax(it.lineWidth * mm, 0.5));
                p.setPen(pen);
                p.drawLine(QPointF((ox + it.x) * mm, (oy + it.y) * mm), QPointF((ox + it.x2) * mm, (oy + it.y2) * mm));
                break;
            case Item::Box:
                pen.setWidthF(qMax(it.lineWidth * mm, 0.5));
                p.setPen(pen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
                break;
            case Item::Image: {
                // An image supplied by the caller wins over the template's file.
                QImage img = m_in.images.value(it.image);
                if (img.isNull() && !it.file.isEmpty()) {
                    // A failed load is cached as a null image too, so a missing file is tried once
                    // per painter, not on every page.
                    if (!m_files.contains(it.file))
                        m_files.insert(it.file, QImage(QDir(t.folder).filePath(it.file)));
                    img = m_files.value(it.file);
                }
                if (!img.isNull()) {
                    // Fits the image inside the box and centres it: 200 x 100 in a 40 x 40 box
                    // becomes 40 x 20 with 10 free above and below.
                    QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
                    p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()), img);
                }
                break;
            }
            case Item::Text: {
                if (it.borders) {
                    pen.setWidthF(qMax(it.borderWidth * mm, 0.5));
                    p.setPen(pen);
                    // A full frame is one rectangle, so its corners are mitred; single sides rely
                    // on the square caps to fill the corners where they meet.
                    if (it.borders == Item::All) {
                        p.setBrush(Qt::NoBrush);
                        p.drawRect(r);
                    } else {
                        if (it.borders & Item::Left)
                            p.drawLine(r.topLeft(), r.bottomLeft());
                        if (it.borders & Item::Top)
                            p.drawLine(r.topLeft(), r.topRight());
                        if (it.borders & Item::Right)
                            p.drawLine(r.topRight(), r.bottomRight());
                        if (it.borders & Item::Bottom)
                            p.drawLine(r.bottomLeft(), r.bottomRight());
                    }
                }
                // Comes after the borders, so a cell with empty text still shows its frame.
                const QString text = evaluate(it.expr, ctx);
                if (text.isEmpty())
                    break;
                const double pad = it.padding * mm;
                const QRectF inner = r.adjusted(pad, 0, -pad, 0);
                const FontInfo& info = fontFor(it, p.device());
                QFont font = info.font;
                const int flags = int(it.align) | (it.wrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
                // Short single lines fit without measuring (shaping is the costly part).
                const bool surelyFits = !it.wrap && info.height <= inner.height() + 0.5
                    && info.widthBound(text) <= inner.width();
                // Otherwise shrink the text until it fits its box, down to a legible minimum.
                for (int step = 0; step < 8 && !surelyFits; ++step) {
                    const QFontMetricsF fm(font, p.device());
                    double scale = 1.0;
                    if (it.wrap) {
                        // Smaller type both shortens lines and lowers them, so the height needed
                        // falls with about the square of the size; hence the root. Text needing 20
                        // in a box of 10 scales by 0.686, taking 12 pt to about 8.2.
                        const QRectF need = fm.boundingRect(inner, flags, text);
                        if (need.height() > inner.height() + 0.5)
                            scale = std::sqrt(inner.height() / need.height()) * 0.97;
                    } else {
                        // On a single line the width follows the size directly: 120 in a box of
                        // 100 scales by 0.825. If the height is over as well, the smaller factor
                        // wins.
                        const double w = fm.horizontalAdvance(text);
                        if (w > inner.width() + 0.5)
                            scale = inner.width() / w * 0.99;
                        if (fm.height() > inner.height() + 0.5)
                            scale = qMin(scale, inner.height() / fm.height());
                    }
                    // Stops once the text fits or the minimum is reached. An item designed below
                    // the minimum is therefore never changed.
                    if (scale >= 1.0 || font.pointSizeF() <= kMinFontPt + 0.01)
                        break;
                    font.setPointSizeF(qMax(kMinFontPt, font.pointSizeF() * scale));
                }
                p.setFont(font);
                p.setPen(Qt::black);
                p.drawText(inner, flags, text);
                break;
            }
            }
        }
    }
    p.restore();
}

} // namespace report
