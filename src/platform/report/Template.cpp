/*
 * Reads a report template from JSON, checks it and writes it back. Template::load hands the file's
 * bytes to parse, which drives one Reader through name, page, font and bands, then tests the bands
 * against each other and against the paper. The Reader carries the shared state, the first error
 * and the place it happened, so a bad value ends the parse with one message and no half-filled
 * template gets out. toJson goes the other way through fontJson and itemJson and leaves out many
 * defaults that reading fills in again, so both directions must change together.
 */
#include "platform/report/Template.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace report {

namespace {
// Sane bounds of a template (millimetres): a page and its margins at most 2 m, a measure at
// most 1 km, rows per page at most 1000; anything larger is refused, not laid out.
constexpr double kMaxPage = 2000;
// 1e6 mm is the 1 km named above. It is the default bound of Reader::number in both directions, so
// coordinates read without limits of their own are held to it.
constexpr double kMaxMeasure = 1e6;
// In points, unlike the lengths above. Reader::font accepts 1 up to this value, so inheriting the
// size is expressed by leaving the key out, not by writing 0.
constexpr double kMaxFontSize = 500;
constexpr double kMaxRowsPerPage = 1000;
} // namespace

namespace {

// A paper size in portrait millimetres, with the spelling that Reader::page stores whatever case
// the file used.
struct NamedSize {
    const char* name;
    double w, h;
};
constexpr NamedSize kSizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"A6", 105, 148},
                                {"B5", 176, 250}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};

// Used in both directions: parse looks up the name, bandTypeName the type. Renaming an entry makes
// saved templates with the old name fail as an unknown band type; a new BandType needs a row here,
// or it cannot be read and is saved with an empty type.
const struct {
    BandType type;
    const char* name;
} kBandNames[] = {{BandType::PageHeader, "pageHeader"},     {BandType::Title, "title"},
                  {BandType::ColumnHeader, "columnHeader"}, {BandType::Detail, "detail"},
                  {BandType::DetailFooter, "detailFooter"}, {BandType::Summary, "summary"},
                  {BandType::PageFooter, "pageFooter"}};

// These bands belong to a dataset and may occur once for each dataset. The other types occur once
// in a template.
bool isGroupBand(BandType t)
{
    return t == BandType::ColumnHeader || t == BandType::Detail || t == BandType::DetailFooter;
}

// Typed access to JSON members with a shared error. An absent optional key returns true and leaves
// the output as it was, so callers put the default into the target before the call. False means
// that error holds a message.
class Reader {
public:
    // Empty as long as nothing has failed; parse uses this as its success test after the band
    // loop.
    QString error;
    // The place put in front of a message, such as the number of a band and item. Set before a
    // part is read, and cleared where the message needs no place.
    QString where;

    // Keeps the first message, so a follow-up failure cannot hide the cause. Returns false so that
    // a check can report and leave in one return statement.
    bool fail(const QString& text)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? text : where + QStringLiteral("：") + text;
        return false;
    }

    // Values outside [min, max] are refused; the default bounds keep every measure far below
    // what would overflow the layout's arithmetic.
    bool number(const QJsonObject& o, const char* key, double* out, bool required, double min = -kMaxMeasure, double max = kMaxMeasure)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                return fail(QStringLiteral("缺少“%1”").arg(QLatin1String(key)));
            return true;
        }
        if (!v.isDouble())
            return fail(QStringLiteral("“%1”应为数字").arg(QLatin1String(key)));
        // A negated range test also refuses NaN, for which both comparisons are false. The bounds
        // themselves are allowed.
        if (!(v.toDouble() >= min && v.toDouble() <= max))
            return fail(QStringLiteral("“%1”的值 %2 无效").arg(QLatin1String(key)).arg(v.toDouble()));
        *out = v.toDouble();
        return true;
    }

    // Nothing is converted: 0, 1 or a quoted "true" is refused.
    bool boolean(const QJsonObject& o, const char* key, bool* out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(QStringLiteral("“%1”应为 true 或 false").arg(QLatin1String(key)));
        *out = v.toBool();
        return true;
    }

    bool string(const QJsonObject& o, const char* key, QString* out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return fail(QStringLiteral("“%1”应为文字").arg(QLatin1String(key)));
        *out = v.toString();
        return true;
    }

    bool font(const QJsonObject& o, FontSpec* f)
    {
        const QJsonValue v = o.value(QLatin1String("font"));
        if (v.isUndefined())
            return true;
        if (!v.isObject())
            return fail(QStringLiteral("“font”应为对象"));
        const QJsonObject fo = v.toObject();
        bool b = false;
        if (!string(fo, "family", &f->family) || !number(fo, "size", &f->size, false, 1, kMaxFontSize))
            return false;
        // The flags have three states, so a target is written only when its key is present: absent
        // stays -1 (inherit), false becomes 0 and true becomes 1.
        for (auto [key, dst] : {std::pair{"bold", &f->bold}, {"italic", &f->italic}, {"underline", &f->underline}}) {
            if (fo.contains(QLatin1String(key))) {
                if (!boolean(fo, key, &b))
                    return false;
                *dst = b ? 1 : 0;
            }
        }
        return true;
    }

    // Returns early by type: a line needs two end points and no size, a box or image a position
    // and a size, and the rest applies to text alone. The caller adds the item to its band only on
    // true, so a partly filled one is dropped.
    bool item(const QJsonObject& o, Item* it)
    {
        QString type = QStringLiteral("text");
        if (!string(o, "type", &type))
            return false;
        if (type == QLatin1String("text"))
            it->type = Item::Text;
        else if (type == QLatin1String("line"))
            it->type = Item::Line;
        else if (type == QLatin1String("box"))
            it->type = Item::Box;
        else if (type == QLatin1String("image"))
            it->type = Item::Image;
        else
            return fail(QStringLiteral("未知的项目类型“%1”").arg(type));

        if (it->type == Item::Line) {
            return number(o, "x", &it->x, true) && number(o, "y", &it->y, true) && number(o, "x2", &it->x2, true)
                && number(o, "y2", &it->y2, true) && number(o, "width", &it->lineWidth, false, 0);
        }
        if (!number(o, "x", &it->x, true) || !number(o, "y", &it->y, true) || !number(o, "w", &it->w, true, 0)
            || !number(o, "h", &it->h, true, 0))
            return false;
        if (it->type == Item::Box)
            return number(o, "width", &it->lineWidth, false, 0);
        if (it->type == Item::Image) {
            if (!string(o, "image", &it->image) || !string(o, "file", &it->file))
                return false;
            if (it->image.isEmpty() && it->file.isEmpty())
                return fail(QStringLiteral("图片项目需要“image”或“file”"));
            return true;
        }
        if (!string(o, "text", &it->text) || !font(o, &it->font) || !boolean(o, "wrap", &it->wrap)
            || !number(o, "padding", &it->padding, false, 0) || !number(o, "borderWidth", &it->borderWidth, false, 0))
            return false;
        // Compiling while loading makes a faulty expression refuse the template, with the item's
        // place in the message. The source stays in it->text because itemJson writes that and not
        // the compiled form.
        QString compileError;
        if (!compileText(it->text, &it->expr, &compileError))
            return fail(compileError);
        QString align = QStringLiteral("left"), valign = QStringLiteral("middle"), border;
        if (!string(o, "align", &align) || !string(o, "valign", &valign) || !string(o, "border", &border))
            return false;
        // Ends up with one horizontal and one vertical flag, which itemJson turns back into words.
        Qt::Alignment a;
        if (align == QLatin1String("left"))
            a = Qt::AlignLeft;
        else if (align == QLatin1String("center"))
            a = Qt::AlignHCenter;
        else if (align == QLatin1String("right"))
            a = Qt::AlignRight;
        else
            return fail(QStringLiteral("未知的对齐方式“%1”").arg(align));
        if (valign == QLatin1String("top"))
            a |= Qt::AlignTop;
        else if (valign == QLatin1String("middle"))
            a |= Qt::AlignVCenter;
        else if (valign == QLatin1String("bottom"))
            a |= Qt::AlignBottom;
        else
            return fail(QStringLiteral("未知的垂直对齐方式“%1”").arg(valign));
        it->align = a;
        // "all" gives 15. Otherwise each letter sets its bit, so "ltb" gives 1 + 2 + 8 = 11 and a
        // repeated letter changes nothing. An empty text sets no border, just like "none".
        if (border == QLatin1String("all"))
            it->borders = Item::All;
        else if (border != QLatin1String("none")) {
            for (QChar c : border) {
                switch (c.unicode()) {
                case 'l': it->borders |= Item::Left; break;
                case 't': it->borders |= Item::Top; break;
                case 'r': it->borders |= Item::Right; break;
                case 'b': it->borders |= Item::Bottom; break;
                default: return fail(QStringLiteral("边框“%1”只能由 l、t、r、b 组成，或为 all").arg(border));
                }
            }
        }
        return true;
    }

    // Without a "page" member the PageSpec defaults stay: A4 portrait with 10 mm margins. Size and
    // orientation are read before the margins are judged, because that check needs the oriented
    // size.
    bool page(const QJsonObject& root, PageSpec* p)
    {
        where = QStringLiteral("页面");
        const QJsonValue v = root.value(QLatin1String("page"));
        if (v.isUndefined())
            return true;
        if (!v.isObject())
            return fail(QStringLiteral("“page”应为对象"));
        const QJsonObject o = v.toObject();
        if (!string(o, "size", &p->size))
            return false;
        bool named = false;
        // A named size brings its own measures, so a width or height beside it in the file is not
        // read. "a4" is stored as "A4".
        for (const NamedSize& s : kSizes) {
            if (p->size.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
                p->size = QLatin1String(s.name);
                p->width = s.w;
                p->height = s.h;
                named = true;
            }
        }
        if (!named) {
            // Matched with case, as orientedSize() and toJson() compare it the same way.
            if (p->size != QLatin1String("custom"))
                return fail(QStringLiteral("未知的纸张“%1”").arg(p->size));
            if (!number(o, "width", &p->width, true, 10, kMaxPage) || !number(o, "height", &p->height, true, 10, kMaxPage))
                return false;
        }
        QString orientation = QStringLiteral("portrait");
        if (!string(o, "orientation", &orientation))
            return false;
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            return fail(QStringLiteral("未知的方向“%1”").arg(orientation));
        p->landscape = orientation == QLatin1String("landscape");
        if (!boolean(o, "continuous", &p->continuous))
            return false;
        const QJsonValue mv = o.value(QLatin1String("margins"));
        if (!mv.isUndefined()) {
            if (!mv.isObject())
                return fail(QStringLiteral("“margins”应为对象"));
            const QJsonObject m = mv.toObject();
            // Starting from the current margins lets a file state one side and keep the defaults
            // for the others.
            double l = p->margins.left(), t = p->margins.top(), r = p->margins.right(), b = p->margins.bottom();
            if (!number(m, "left", &l, false, 0, kMaxPage) || !number(m, "top", &t, false, 0, kMaxPage)
                || !number(m, "right", &r, false, 0, kMaxPage) || !number(m, "bottom", &b, false, 0, kMaxPage))
                return false;
            p->margins = QMarginsF(l, t, r, b);
        }
        // More than 10 mm must remain between the margins in each direction. On portrait A4 left
        // and right together must stay below 200 mm, top and bottom below 287 mm; in landscape the
        // two limits change places.
        const QSizeF s = p->orientedSize();
        if (p->margins.left() + p->margins.right() >= s.width() - 10
            || p->margins.top() + p->margins.bottom() >= s.height() - 10)
            return fail(QStringLiteral("页边距超出了纸张"));
        return true;
    }
};

// Leaves out members that inherit, so reading the result gives the same unset values again. A font
// with nothing set yields an empty object, which itemJson then omits.
QJsonObject fontJson(const FontSpec& f)
{
    QJsonObject o;
    if (!f.family.isEmpty())
        o.insert(QStringLiteral("family"), f.family);
    if (f.size > 0)
        o.insert(QStringLiteral("size"), f.size);
    if (f.bold >= 0)
        o.insert(QStringLiteral("bold"), f.bold == 1);
    if (f.italic >= 0)
        o.insert(QStringLiteral("italic"), f.italic == 1);
    if (f.underline >= 0)
        o.insert(QStringLiteral("underline"), f.underline == 1);
    return o;
}

// Counterpart of Reader::item: each type writes the members the reader takes for it. Several text
// members are left out when they equal their default, so changing a default in Item or in the
// reader also changes the meaning of templates already saved.
QJsonObject itemJson(const Item& it)
{
    QJsonObject o;
    // Indexed by Item::Type, so the order must follow the enum: Text, Line, Box, Image.
    static const char* types[] = {"text", "line", "box", "image"};
    o.insert(QStringLiteral("type"), QLatin1String(types[it.type]));
    o.insert(QStringLiteral("x"), it.x);
    o.insert(QStringLiteral("y"), it.y);
    if (it.type == Item::Line) {
        o.insert(QStringLiteral("x2"), it.x2);
        o.insert(QStringLiteral("y2"), it.y2);
        o.insert(QStringLiteral("width"), it.lineWidth);
        return o;
    }
    o.insert(QStringLiteral("w"), it.w);
    o.insert(QStringLiteral("h"), it.h);
    if (it.type == Item::Box) {
        o.insert(QStringLiteral("width"), it.lineWidth);
        return o;
    }
    if (it.type == Item::Image) {
        if (!it.image.isEmpty())
            o.insert(QStringLiteral("image"), it.image);
        if (!it.file.isEmpty())
            o.insert(QStringLiteral("file"), it.file);
        return o;
    }
    o.insert(QStringLiteral("text"), it.text);
    const QJsonObject f = fontJson(it.font);
    if (!f.isEmpty())
        o.insert(QStringLiteral("font"), f);
    // Left and middle are what the reader assumes for an absent key, so they are not written.
    if (it.align & Qt::AlignHCenter)
        o.insert(QStringLiteral("align"), QStringLiteral("center"));
    else if (it.align & Qt::AlignRight)
        o.insert(QStringLiteral("align"), QStringLiteral("right"));
    if (it.align & Qt::AlignTop)
        o.insert(QStringLiteral("valign"), QStringLiteral("top"));
    else if (it.align & Qt::AlignBottom)
        o.insert(QStringLiteral("valign"), QStringLiteral("bottom"));
    // A mask of 15 becomes "all"; other masks are spelled in the fixed order l, t, r, b, so 11
    // becomes "ltb".
    if (it.borders == Item::All)
        o.insert(QStringLiteral("border"), QStringLiteral("all"));
    else if (it.borders) {
        QString b;
        if (it.borders & Item::Left)
            b += u'l';
        if (it.borders & Item::Top)
            b += u't';
        if (it.borders & Item::Right)
            b += u'r';
        if (it.borders & Item::Bottom)
            b += u'b';
        o.insert(QStringLiteral("border"), b);
    }
    // The exact comparison works because an untouched value comes from the same literal in Item.
    // The two must be kept equal, and so must the 0.8 of the padding below.
    if (it.borders && it.borderWidth != 0.2)
        o.insert(QStringLiteral("borderWidth"), it.borderWidth);
    if (it.wrap)
        o.insert(QStringLiteral("wrap"), true);
    if (it.padding != 0.8)
        o.insert(QStringLiteral("padding"), it.padding);
    return o;
}

} // namespace

QString bandTypeName(BandType type)
{
    for (const auto& b : kBandNames)
        if (b.type == type)
            return QLatin1String(b.name);
    return {};
}

// Named paper is turned by sorting its sides: A5 is 148 x 210 upright and 210 x 148 in landscape.
// Custom paper is taken as given, so 240 x 140 stays wider than high without landscape, and
// landscape swaps it to 140 x 240.
QSizeF PageSpec::orientedSize() const
{
    const double shortSide = qMin(width, height), longSide = qMax(width, height);
    if (size == QLatin1String("custom"))
        return landscape ? QSizeF(height, width) : QSizeF(width, height);
    return landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

// A failure yields nullopt with the reason in *error, so error must not be null here, unlike in
// save(). The folder of the result stays empty until load() sets it.
std::optional<Template> Template::parse(const QByteArray& json, QString* error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull()) {
        *error = QStringLiteral("不是有效的 JSON（位置 %1：%2）").arg(pe.offset).arg(pe.errorString());
        return std::nullopt;
    }
    if (!doc.isObject()) {
        *error = QStringLiteral("不是报表模板");
        return std::nullopt;
    }
    const QJsonObject root = doc.object();
    Template t;
    Reader r;
    if (!r.string(root, "name", &t.name) || !r.page(root, &t.page)) {
        *error = r.error;
        return std::nullopt;
    }
    r.where = QStringLiteral("字体");
    FontSpec f;
    if (!r.font(root, &f)) {
        *error = r.error;
        return std::nullopt;
    }
    // What the file states replaces the default family and size one by one, so a font with just a
    // size keeps the default family.
    if (!f.family.isEmpty())
        t.font.family = f.family;
    if (f.size > 0)
        t.font.size = f.size;
    r.where.clear();
    const QJsonValue bv = root.value(QLatin1String("bands"));
    if (!bv.isArray()) {
        *error = QStringLiteral("不是报表模板（缺少“bands”）");
        return std::nullopt;
    }
    const QJsonArray bands = bv.toArray();
    // Each break in this loop leaves a message in r.error, and the checks after the loop run only
    // while that is empty. Bands and items are counted from 1 in messages.
    for (int i = 0; i < bands.size(); ++i) {
        r.where = QStringLiteral("第%1个区域").arg(i + 1);
        if (!bands[i].isObject()) {
            r.fail(QStringLiteral("应为对象"));
            break;
        }
        const QJsonObject bo = bands[i].toObject();
        Band band;
        QString type;
        if (!r.string(bo, "type", &type))
            break;
        // A missing type leaves the text empty, matches no name and is refused like a misspelt
        // one.
        bool known = false;
        for (const auto& bn : kBandNames) {
            if (type == QLatin1String(bn.name)) {
                band.type = bn.type;
                known = true;
            }
        }
        if (!known) {
            r.fail(QStringLiteral("未知的区域类型“%1”").arg(type));
            break;
        }
        r.where = QStringLiteral("第%1个区域（%2）").arg(i + 1).arg(type);
        double rows = 0;
        if (!r.number(bo, "height", &band.height, true, 0, kMaxPage) || !r.number(bo, "rowsPerPage", &rows, false, 0, kMaxRowsPerPage)
            || !r.boolean(bo, "fillEmptyRows", &band.fillEmptyRows) || !r.string(bo, "dataset", &band.dataset))
            break;
        // Fractions are cut off: 12.7 becomes 12, and 0.5 becomes 0, which means as many rows as
        // fit.
        band.rowsPerPage = int(rows);
        if (isGroupBand(band.type)) {
            // Lets a template with a single dataset leave the name out. It is filled in before the
            // duplicate test so that a stated and an implied name collide.
            if (band.dataset.isEmpty())
                band.dataset = QStringLiteral("RMDBDataSet1");
            // t holds the bands read before this one, so a match is a real duplicate. Dataset
            // names are compared without case.
            if (t.band(band.type, band.dataset)) {
                r.fail(QStringLiteral("数据集“%1”的这种区域重复").arg(band.dataset));
                break;
            }
        } else {
            // These bands do not belong to a dataset, so a name given in the file is dropped and
            // not written again by toJson().
            band.dataset.clear();
            if (t.band(band.type)) {
                r.fail(QStringLiteral("这种区域只能有一个"));
                break;
            }
        }
        // The range check above lets a height of 0 through, which the other bands may have, so the
        // detail band needs this test of its own.
        if (band.type == BandType::Detail && band.height <= 0) {
            r.fail(QStringLiteral("明细区域的高度必须大于 0"));
            break;
        }
        const QJsonValue iv = bo.value(QLatin1String("items"));
        if (!iv.isUndefined() && !iv.isArray()) {
            r.fail(QStringLiteral("“items”应为数组"));
            break;
        }
        const QJsonArray items = iv.toArray();
        // Each item's place is built from this saved text; appending to r.where itself would pile
        // up the item numbers.
        const QString bandWhere = r.where;
        for (int k = 0; k < items.size() && r.error.isEmpty(); ++k) {
            r.where = bandWhere + QStringLiteral("第%1个项目").arg(k + 1);
            Item it;
            if (!items[k].isObject())
                r.fail(QStringLiteral("应为对象"));
            else if (r.item(items[k].toObject(), &it))
                band.items << it;
        }
        if (!r.error.isEmpty())
            break;
        t.bands << band;
    }
    if (r.error.isEmpty()) {
        r.where.clear();
        // Has to wait until all bands are read, because a column header may stand before its
        // detail band in the file.
        for (const Band& b : t.bands) {
            if ((b.type == BandType::ColumnHeader || b.type == BandType::DetailFooter)
                && !t.band(BandType::Detail, b.dataset)) {
                r.fail(QStringLiteral("数据集“%1”有%2区域却没有明细区域")
                           .arg(b.dataset, b.type == BandType::ColumnHeader ? QStringLiteral("列头")
                                                                             : QStringLiteral("明细页脚")));
                break;
            }
        }
    }
    if (r.error.isEmpty()) {
        // Every page must hold its header, footer, one column header and one line.
        auto h = [&](BandType type, const QString& ds = {}) {
            const Band* b = ds.isEmpty() ? t.band(type) : t.band(type, ds);
            // A band the template lacks takes no height.
            return b ? b->height : 0.0;
        };
        // The height left between page header and footer. Portrait A4 with 10 mm margins, a 20 mm
        // header and a 10 mm footer leaves 297 - 20 - 30 = 247 mm. A column header and one detail
        // row must fit into that together; title, summary and detail footer each on their own.
        const QSizeF s = t.page.orientedSize();
        const double avail = s.height() - t.page.margins.top() - t.page.margins.bottom() - h(BandType::PageHeader)
            - h(BandType::PageFooter);
        // The 1e-6 mm absorbs rounding, so bands that fill the page exactly pass. A missing title
        // counts as 0, so a negative avail, where header and footer alone overrun the page, is
        // refused here too.
        bool fits = h(BandType::Title) <= avail + 1e-6 && h(BandType::Summary) <= avail + 1e-6;
        for (const QString& ds : t.detailDatasets())
            fits = fits && h(BandType::ColumnHeader, ds) + h(BandType::Detail, ds) <= avail + 1e-6
                && h(BandType::DetailFooter, ds) <= avail + 1e-6;
        // Continuous paper grows with its content, so the page height sets no limit there.
        if (!fits && !t.page.continuous)
            r.fail(QStringLiteral("区域的高度超出了纸张的可打印高度"));
    }
    if (!r.error.isEmpty()) {
        *error = r.error;
        return std::nullopt;
    }
    return t;
}

std::optional<Template> Template::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取文件：%1").arg(f.errorString());
        return std::nullopt;
    }
    auto t = parse(f.readAll(), error);
    // Kept as an absolute path so that image files beside the template can be found even if the
    // working directory changes.
    if (t)
        t->folder = QFileInfo(path).absolutePath();
    return t;
}

// Writes the structure parse() reads. Width and height go out for custom paper alone, since a
// named size brings its own. The folder is not saved, because load() derives it from where the
// file lies.
QByteArray Template::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("name"), name);
    QJsonObject p;
    p.insert(QStringLiteral("size"), page.size);
    if (page.size == QLatin1String("custom")) {
        p.insert(QStringLiteral("width"), page.width);
        p.insert(QStringLiteral("height"), page.height);
    }
    p.insert(QStringLiteral("orientation"), page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    QJsonObject m;
    m.insert(QStringLiteral("left"), page.margins.left());
    m.insert(QStringLiteral("top"), page.margins.top());
    m.insert(QStringLiteral("right"), page.margins.right());
    m.insert(QStringLiteral("bottom"), page.margins.bottom());
    p.insert(QStringLiteral("margins"), m);
    if (page.continuous)
        p.insert(QStringLiteral("continuous"), true);
    root.insert(QStringLiteral("page"), p);
    QJsonObject f;
    f.insert(QStringLiteral("family"), font.family);
    f.insert(QStringLiteral("size"), font.size);
    root.insert(QStringLiteral("font"), f);
    QJsonArray bandArray;
    for (const Band& b : bands) {
        QJsonObject bo;
        bo.insert(QStringLiteral("type"), bandTypeName(b.type));
        if (!b.dataset.isEmpty())
            bo.insert(QStringLiteral("dataset"), b.dataset);
        bo.insert(QStringLiteral("height"), b.height);
        if (b.rowsPerPage > 0)
            bo.insert(QStringLiteral("rowsPerPage"), b.rowsPerPage);
        if (b.fillEmptyRows)
            bo.insert(QStringLiteral("fillEmptyRows"), true);
        QJsonArray items;
        for (const Item& it : b.items)
            items << itemJson(it);
        bo.insert(QStringLiteral("items"), items);
        bandArray << bo;
    }
    root.insert(QStringLiteral("bands"), bandArray);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// QSaveFile writes to a temporary file and puts it in place on commit(), so a failed open or write
// leaves an existing template as it was. The steps stop at the first failure.
bool Template::save(const QString& path, QString* error) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// Returns the first match or null. The pointer leads into bands and must not be kept across
// changes to that list.
const Band* Template::band(BandType type) const
{
    for (const Band& b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Ignores case in the dataset name, which also makes parse() treat names differing only in case as
// one dataset. The pointer has the same lifetime as in the overload above.
const Band* Template::band(BandType type, const QString& dataset) const
{
    for (const Band& b : bands)
        if (b.type == type && b.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}

// In a parsed template each dataset appears once, because parse() refuses a second detail band for
// it.
QStringList Template::detailDatasets() const
{
    QStringList out;
    for (const Band& b : bands)
        if (b.type == BandType::Detail)
            out << b.dataset;
    return out;
}

} // namespace report
