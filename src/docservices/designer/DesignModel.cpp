/*
 * Keeps the template being edited together with its selection and its undo and redo lists. An
 * editing method copies the template, changes it within the limits of the band, and hands the old
 * copy to record(), which stores it as an undo step and emits changed(); an edit that alters
 * nothing leaves no step. Between beginGesture() and endGesture() the steps are merged into one.
 * The property methods turn an item or band into rows of text and read edited text back, returning
 * an error message, or an empty string on success. Items are addressed by band and position, so
 * removing items or changing the template's history has to tidy the selection.
 */
#include "docservices/designer/DesignModel.h"

#include "platform/report/DataSet.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace designer {

namespace {

using report::Band;
using report::BandType;
using report::Item;

// Each step holds a whole template, so the list is bounded; the oldest step is dropped first.
constexpr int kMaxUndo = 200;
// Bound in millimetres for typed positions and sizes. Typed values may lie outside the band,
// whereas moveSelection() keeps items from leaving it.
constexpr double kMaxMeasure = 1e6;
// Distances are rounded to 0.01, so a difference below this is only floating-point noise and
// counts as no change.
constexpr double kEps = 1e-9;

// Coordinates are kept to a hundredth of a millimetre, so that sums of steps stay short in JSON.
double r2(double v) { return std::round(v * 100) / 100; }

bool isGroupBand(BandType t) { return t == BandType::ColumnHeader || t == BandType::Detail || t == BandType::DetailFooter; }

// Ten significant digits without trailing zeros: 30 is shown as "30", 12.5 as "12.5", and even
// kMaxMeasure appears without an exponent.
QString number(double v) { return QString::number(v, 'g', 10); }

// Writes to out only on success and to error only on failure. The range is tested before rounding,
// which is enough because the limits in use are themselves whole hundredths; "12.347" is stored as
// 12.35.
bool parseNumber(const QString& text, double min, double max, double* out, QString* error)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        *error = QStringLiteral("“%1”不是数字").arg(text);
        return false;
    }
    if (v < min || v > max) {
        *error = QStringLiteral("数值应在 %1 到 %2 之间").arg(number(min), number(max));
        return false;
    }
    *out = r2(v);
    return true;
}

QString yesNo(bool v) { return v ? QStringLiteral("是") : QStringLiteral("否"); }

// The position carries the meaning: setItemProperty() and setBandProperty() read index 0 as yes,
// so the order must not change.
const QStringList& yesNoChoices()
{
    static const QStringList c = {QStringLiteral("是"), QStringLiteral("否")};
    return c;
}

const QStringList& triChoices()
{
    static const QStringList c = {QStringLiteral("默认"), QStringLiteral("是"), QStringLiteral("否")};
    return c;
}

// A negative value means the item has no setting of its own, 1 is yes and 0 is no.
// setItemProperty() turns the choice back with the same three values.
QString tri(int v) { return v < 0 ? triChoices()[0] : yesNo(v == 1); }

const QStringList& alignChoices()
{
    static const QStringList c = {QStringLiteral("左"), QStringLiteral("中"), QStringLiteral("右")};
    return c;
}

const QStringList& valignChoices()
{
    static const QStringList c = {QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("下")};
    return c;
}

// The result can be read back by parseBorder(). The full set is tested first so that it shows as
// "all" and not as four letters; no border gives an empty string.
QString borderText(int borders)
{
    if (borders == Item::All)
        return QStringLiteral("all");
    QString b;
    if (borders & Item::Left)
        b += u'l';
    if (borders & Item::Top)
        b += u't';
    if (borders & Item::Right)
        b += u'r';
    if (borders & Item::Bottom)
        b += u'b';
    return b;
}

// Accepts the letters in any order and case, and repeats do no harm because the bits are combined:
// "TL" and "ltl" give the same border. Empty text means no border. An unknown letter fails before
// out is written.
bool parseBorder(const QString& text, int* out, QString* error)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("all")) {
        *out = Item::All;
        return true;
    }
    int b = 0;
    for (QChar c : t) {
        switch (c.unicode()) {
        case 'l': b |= Item::Left; break;
        case 't': b |= Item::Top; break;
        case 'r': b |= Item::Right; break;
        case 'b': b |= Item::Bottom; break;
        default: *error = QStringLiteral("边框只能由 l、t、r、b 组成，或为 all"); return false;
        }
    }
    *out = b;
    return true;
}

QString typeCaption(Item::Type t)
{
    switch (t) {
    case Item::Text: return QStringLiteral("文字");
    case Item::Line: return QStringLiteral("线条");
    case Item::Box: return QStringLiteral("方框");
    case Item::Image: return QStringLiteral("图片");
    }
    return {};
}

} // namespace

QString bandCaption(const Band& band)
{
    QString c;
    switch (band.type) {
    case BandType::PageHeader: c = QStringLiteral("页眉"); break;
    case BandType::Title: c = QStringLiteral("报表标题"); break;
    case BandType::ColumnHeader: c = QStringLiteral("列头"); break;
    case BandType::Detail: c = QStringLiteral("明细"); break;
    case BandType::DetailFooter: c = QStringLiteral("明细合计"); break;
    case BandType::Summary: c = QStringLiteral("报表尾"); break;
    case BandType::PageFooter: c = QStringLiteral("页脚"); break;
    }
    // These bands can occur once per dataset, so the dataset is added to tell them apart, as in
    // 明细（RMDBDataSet1）.
    if (isGroupBand(band.type))
        c += QStringLiteral("（%1）").arg(band.dataset);
    return c;
}

DesignModel::DesignModel(QObject* parent) : QObject(parent) {}

// Starts afresh: history, selection and any gesture in progress belong to the old template and
// would point into the wrong one. The JSON taken here is what isModified() compares with.
void DesignModel::setTemplate(const report::Template& tpl)
{
    m_tpl = tpl;
    m_saved = m_tpl.toJson();
    m_undo.clear();
    m_redo.clear();
    m_gesture = false;
    m_selection.clear();
    m_band = -1;
    emit changed();
    emit selectionChanged();
}

// Writes the template out and parses it again, so it is judged by the same rules as a file being
// loaded. An empty result means it is valid.
QString DesignModel::check() const
{
    QString error;
    return report::Template::parse(m_tpl.toJson(), &error) ? QString() : error;
}

// Compares content and not a flag, so undoing back to the saved state counts as unmodified again.
bool DesignModel::isModified() const { return m_tpl.toJson() != m_saved; }

void DesignModel::markSaved()
{
    m_saved = m_tpl.toJson();
    // The template is the same, but isModified() now answers differently, and listeners learn of
    // that only through this signal.
    emit changed();
}

// The printable width that all bands share: a page 210 mm wide with side margins of 10 mm each
// gives 190. The oriented size is used so that landscape pages count their long side.
double DesignModel::bandWidth() const
{
    const QSizeF s = m_tpl.page.orientedSize();
    return s.width() - m_tpl.page.margins.left() - m_tpl.page.margins.right();
}

void DesignModel::setGridStep(double mm)
{
    // The step must stay above zero because snap() divides by it; other values are ignored and the
    // old step remains.
    if (mm > 0)
        m_grid = mm;
}

// Rounds to the nearest multiple of the step: with a step of 2.5, 6.1 becomes 5 and 6.3 becomes
// 7.5.
double DesignModel::snap(double mm) const { return r2(std::round(mm / m_grid) * m_grid); }

// The ends of a line may be stored in either direction, so they are sorted here to give a
// rectangle with no negative size. A horizontal line gives one of zero height.
QRectF DesignModel::itemRect(const Item& item)
{
    if (item.type == Item::Line)
        return QRectF(QPointF(qMin(item.x, item.x2), qMin(item.y, item.y2)), QPointF(qMax(item.x, item.x2), qMax(item.y, item.y2)));
    return QRectF(item.x, item.y, item.w, item.h);
}

// Returns null when the band or the position does not exist. The pointer leads into the template
// and must not be kept across an edit.
const Item* DesignModel::item(ItemRef ref) const
{
    if (ref.band < 0 || ref.band >= m_tpl.bands.size())
        return nullptr;
    const Band& b = m_tpl.bands[ref.band];
    return ref.item >= 0 && ref.item < b.items.size() ? &b.items[ref.item] : nullptr;
}

// Writing access detaches the lists from any copy of the template. Call it after the copy for undo
// is taken; a pointer fetched earlier could write into that copy as well.
Item* DesignModel::mutableItem(ItemRef ref)
{
    if (ref.band < 0 || ref.band >= m_tpl.bands.size())
        return nullptr;
    Band& b = m_tpl.bands[ref.band];
    return ref.item >= 0 && ref.item < b.items.size() ? &b.items[ref.item] : nullptr;
}

const Band* DesignModel::band(int index) const
{
    return index >= 0 && index < m_tpl.bands.size() ? &m_tpl.bands[index] : nullptr;
}

// Chooses where new items go: the band of the current item, else the selected band, else the first
// one, or -1 for a template without bands.
int DesignModel::targetBand() const
{
    if (current().valid())
        return current().band;
    if (band(m_band))
        return m_band;
    return m_tpl.bands.isEmpty() ? -1 : 0;
}

void DesignModel::select(ItemRef ref, bool add)
{
    if (!item(ref))
        return;
    if (!add)
        m_selection.clear();
    // Removing the reference before appending it prevents duplicates and moves an item selected
    // again to the end of the list.
    m_selection.removeAll(ref);
    m_selection << ref;
    m_band = ref.band;
    emit selectionChanged();
}

void DesignModel::toggle(ItemRef ref)
{
    if (!item(ref))
        return;
    if (m_selection.contains(ref))
        m_selection.removeAll(ref);
    else
        m_selection << ref;
    // The band is remembered even when the item was just taken out, so targetBand() can still fall
    // back to it.
    m_band = ref.band;
    emit selectionChanged();
}

void DesignModel::selectBand(int b)
{
    m_selection.clear();
    m_band = band(b) ? b : -1;
    emit selectionChanged();
}

void DesignModel::clearSelection()
{
    m_selection.clear();
    m_band = -1;
    emit selectionChanged();
}

// Undo and redo can bring back a template with fewer items or bands. The other methods use
// selected references without a null check, so those that no longer exist must go first.
void DesignModel::dropInvalidSelection()
{
    const qsizetype before = m_selection.size();
    m_selection.removeIf([this](const ItemRef& r) { return !item(r); });
    if (!band(m_band))
        m_band = -1;
    if (m_selection.size() != before)
        emit selectionChanged();
}

// Expects the template as it was before the edit and is called once the edit is in place. During a
// gesture it only emits changed(), so a drag of thirty mouse moves redraws thirty times and
// endGesture() then adds a single step. Outside one, a new edit also discards the redo list, whose
// states no longer follow from this one.
void DesignModel::record(const report::Template& before)
{
    if (!m_gesture) {
        m_undo << before;
        if (m_undo.size() > kMaxUndo)
            m_undo.removeFirst();
        m_redo.clear();
    }
    emit changed();
}

void DesignModel::beginGesture()
{
    // A second call keeps the first starting state, so one endGesture() covers everything since
    // then.
    if (m_gesture)
        return;
    m_gestureStart = m_tpl;
    m_gesture = true;
}

void DesignModel::endGesture()
{
    if (!m_gesture)
        return;
    m_gesture = false;
    // Dragging something away and back to its old place leaves no undo step and does not cost the
    // user the redo list.
    if (m_gestureStart.toJson() != m_tpl.toJson()) {
        m_undo << m_gestureStart;
        if (m_undo.size() > kMaxUndo)
            m_undo.removeFirst();
        m_redo.clear();
        emit changed();
    }
}

bool DesignModel::undo()
{
    // Closes an open gesture first, so that its edits become the step that is taken back here and
    // are not lost from the history.
    if (m_gesture)
        endGesture();
    if (m_undo.isEmpty())
        return false;
    // The present state goes to the other list before it is replaced, which is what lets redo()
    // return to it.
    m_redo << m_tpl;
    m_tpl = m_undo.takeLast();
    dropInvalidSelection();
    emit changed();
    emit selectionChanged();
    return true;
}

bool DesignModel::redo()
{
    if (m_redo.isEmpty())
        return false;
    m_undo << m_tpl;
    m_tpl = m_redo.takeLast();
    dropInvalidSelection();
    emit changed();
    emit selectionChanged();
    return true;
}

// Moves all selected items by one common distance and returns the distance really applied, which
// may be shorter than asked; a zero point means nothing moved and no step was recorded.
QPointF DesignModel::moveSelection(double dx, double dy)
{
    if (m_selection.isEmpty())
        return {};
    const double width = bandWidth();
    const double inf = std::numeric_limits<double>::infinity();
    // The range allowed for the whole selection is the narrowest of its items' ranges, so the
    // items keep their spacing. In a band 190 wide, an item ending at 40 could move right by 150
    // and one ending at 185 by 5; asking for 20 moves both by 5.
    double loX = -inf, hiX = inf, loY = -inf, hiY = inf;
    for (const ItemRef& ref : m_selection) {
        const QRectF r = itemRect(*item(ref));
        const double height = m_tpl.bands[ref.band].height;
        // An item already past an edge may move back, never further out.
        loX = qMax(loX, qMin(0.0, -r.left()));
        hiX = qMin(hiX, qMax(0.0, width - r.right()));
        loY = qMax(loY, qMin(0.0, -r.top()));
        hiY = qMin(hiY, qMax(0.0, height - r.bottom()));
    }
    // The clamp is well defined because each lower limit is at most 0 and each upper limit at
    // least 0.
    dx = r2(std::clamp(dx, loX, hiX));
    dy = r2(std::clamp(dy, loY, hiY));
    if (std::abs(dx) < kEps && std::abs(dy) < kEps)
        return {};
    const report::Template before = m_tpl;
    for (const ItemRef& ref : m_selection) {
        Item* it = mutableItem(ref);
        it->x = r2(it->x + dx);
        it->y = r2(it->y + dy);
        // A line stores its second end as a point of its own, so it has to be shifted too or the
        // line would change length.
        if (it->type == Item::Line) {
            it->x2 = r2(it->x2 + dx);
            it->y2 = r2(it->y2 + dy);
        }
    }
    record(before);
    return {dx, dy};
}

// Unlike a move, each item is limited on its own, so one may stop at the edge while others go on
// growing. Returns false when no item changed.
bool DesignModel::resizeSelection(double dw, double dh)
{
    if (m_selection.isEmpty())
        return false;
    const report::Template before = m_tpl;
    const double width = bandWidth();
    bool changedAny = false;
    for (const ItemRef& ref : m_selection) {
        Item* it = mutableItem(ref);
        const double height = m_tpl.bands[ref.band].height;
        // For a line the first end stays and the second one moves. It stops at the band's edge, or
        // at its present place if it is already beyond.
        if (it->type == Item::Line) {
            const double x2 = r2(std::clamp(it->x2 + dw, 0.0, qMax(width, it->x2)));
            const double y2 = r2(std::clamp(it->y2 + dh, 0.0, qMax(height, it->y2)));
            changedAny = changedAny || x2 != it->x2 || y2 != it->y2;
            it->x2 = x2;
            it->y2 = y2;
            continue;
        }
        auto grow = [this](double size, double delta, double room) {
            // Shrinking stops at one grid step, but an item already smaller than that keeps its
            // size and is not blown up. With a step of 1, a width of 30 reduced by 40 becomes 1;
            // with room for 32, the same width enlarged by 5 becomes 32.
            const double least = qMin(size, m_grid);
            double v = qMax(least, size + delta);
            if (delta > 0 && room >= size)
                v = qMin(v, qMax(size, room)); // stop at the edge it had not passed
            return r2(v);
        };
        const double w = grow(it->w, dw, width - it->x);
        const double h = grow(it->h, dh, height - it->y);
        changedAny = changedAny || w != it->w || h != it->h;
        it->w = w;
        it->h = h;
    }
    if (!changedAny) {
        m_tpl = before;
        return false;
    }
    record(before);
    return true;
}

// The distances count from startFrame or startLine, the geometry when the drag began, and not from
// the item's present place. Calling it for each mouse move thus adds up no rounding, and an edge
// that hit a limit follows the pointer again on the way back.
bool DesignModel::dragHandle(ItemRef ref, Handle handle, const QRectF& startFrame, const QLineF& startLine, double dx,
                             double dy)
{
    if (!item(ref) || handle == Handle::None)
        return false;
    const report::Template before = m_tpl;
    Item* it = mutableItem(ref);
    if (it->type == Item::Line) {
        if (handle == Handle::LineStart) {
            it->x = r2(qMax(0.0, startLine.x1() + dx));
            it->y = r2(qMax(0.0, startLine.y1() + dy));
        } else if (handle == Handle::LineEnd) {
            it->x2 = r2(qMax(0.0, startLine.x2() + dx));
            it->y2 = r2(qMax(0.0, startLine.y2() + dy));
        } else {
            return false;
        }
    } else {
        double left = startFrame.left(), top = startFrame.top(), right = startFrame.right(), bottom = startFrame.bottom();
        // A corner handle sets two of these four flags, so it moves both of its edges; an edge
        // whose flag is not set stays where it started.
        const bool l = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
        const bool r = handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
        const bool t = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
        const bool b = handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
        // An item may not be made smaller than one grid step, unless it began smaller.
        const double leastW = qMin(startFrame.width(), m_grid), leastH = qMin(startFrame.height(), m_grid);
        // The opposite edge is the limit, so the frame cannot turn over. With a step of 1 and a
        // frame from 10 to 40, dragging the left edge by 35 stops it at 39 and leaves a width of
        // 1.
        if (l)
            left = qMin(qMax(0.0, left + dx), right - leastW);
        // The right and lower edges stop at the band's unless they were already past them.
        const double maxRight = qMax(startFrame.right(), bandWidth());
        const double maxBottom = qMax(startFrame.bottom(), m_tpl.bands[ref.band].height);
        if (r)
            right = qMax(qMin(right + dx, maxRight), left + leastW);
        if (t)
            top = qMin(qMax(0.0, top + dy), bottom - leastH);
        if (b)
            bottom = qMax(qMin(bottom + dy, maxBottom), top + leastH);
        it->x = r2(left);
        it->y = r2(top);
        it->w = r2(right - left);
        it->h = r2(bottom - top);
    }
    // Compares the written form, so a drag too small to change a rounded value is not recorded.
    if (m_tpl.toJson() == before.toJson()) {
        m_tpl = before;
        return false;
    }
    record(before);
    return true;
}

// Only the height changes; the band's items keep their positions. The value is limited and not
// refused, unlike one typed through setBandProperty().
bool DesignModel::setBandHeight(int index, double height)
{
    if (!band(index))
        return false;
    const Band& b = m_tpl.bands[index];
    // A detail band keeps at least one grid step, or its present height if that is less; other
    // bands may be closed to 0.
    const double least = b.type == BandType::Detail ? qMin(b.height, m_grid) : 0.0;
    height = r2(std::clamp(height, least, 2000.0));
    if (std::abs(height - b.height) < kEps)
        return false;
    // The copy first: a reference taken before it would write into the copy's shared data.
    const report::Template before = m_tpl;
    m_tpl.bands[index].height = height;
    record(before);
    return true;
}

// Appends the item, records the step and makes the new item the only selection. Returns an empty
// reference when the band does not exist. The add methods below end here, so each of them is one
// undo step.
ItemRef DesignModel::addItem(int index, const Item& it)
{
    if (!band(index))
        return {};
    const report::Template before = m_tpl;
    m_tpl.bands[index].items << it;
    record(before);
    const ItemRef ref{index, int(m_tpl.bands[index].items.size() - 1)};
    select(ref);
    return ref;
}

namespace {

// A new frame of the given size at a point of the band, inside the band where it fits.
void place(Item& it, const Band& band, double bandWidth, QPointF at, double w, double h)
{
    // The height is cut to the band before the vertical place is worked out from it: a 20 mm image
    // in a band of 8 gets a height of 8 and starts at 0. The width is kept, so in a band 190 wide
    // an item of 30 dropped at 180 starts at 160.
    h = qMin(h, qMax(1.0, band.height));
    it.w = w;
    it.h = h;
    it.x = r2(std::clamp(at.x(), 0.0, qMax(0.0, bandWidth - w)));
    it.y = r2(std::clamp(at.y(), 0.0, qMax(0.0, band.height - h)));
}

} // namespace

ItemRef DesignModel::addText(int index, const QString& text, QPointF at)
{
    const Band* b = band(index);
    if (!b)
        return {};
    Item it;
    it.type = Item::Text;
    it.text = text;
    QString error;
    // Text that does not compile adds nothing, and the message is dropped; the caller sees only
    // the empty reference. The compiled form is stored with the text, since other code such as
    // withTemplateNames() reads the expression.
    if (!report::compileText(text, &it.expr, &error))
        return {};
    place(it, *b, bandWidth(), at, 30, 5);
    return addItem(index, it);
}

ItemRef DesignModel::addVariable(int index, const QString& name, QPointF at)
{
    return addText(index, QStringLiteral("${%1}").arg(name), at);
}

ItemRef DesignModel::addField(int index, const QString& dataset, const QString& field, QPointF at)
{
    const Band* b = band(index);
    if (!b)
        return {};
    const QString bandSet = b->dataset.isEmpty() ? report::kDataSet1 : b->dataset;
    // The dataset is written only when it differs from the band's own: in a band of RMDBDataSet1
    // this gives [P_Name], but [RMDBDataSet2.R_Name] for a field of the other set.
    const QString text = bandSet.compare(dataset, Qt::CaseInsensitive) == 0 ? QStringLiteral("[%1]").arg(field)
                                                                           : QStringLiteral("[%1.%2]").arg(dataset, field);
    return addText(index, text, at);
}

ItemRef DesignModel::addLine(int index, QPointF at)
{
    const Band* b = band(index);
    if (!b)
        return {};
    Item it;
    it.type = Item::Line;
    // Borrows the frame logic to fit a flat line of 30 mm into the band, then turns the width into
    // a second end. Dropped at 180 in a band 190 wide, it runs from 160 to 190. Width and height
    // go back to 0 because a line is described by its two ends.
    place(it, *b, bandWidth(), at, 30, 0);
    it.x2 = r2(it.x + it.w);
    it.y2 = it.y;
    it.w = it.h = 0;
    return addItem(index, it);
}

ItemRef DesignModel::addBox(int index, QPointF at)
{
    const Band* b = band(index);
    if (!b)
        return {};
    Item it;
    it.type = Item::Box;
    place(it, *b, bandWidth(), at, 30, 10);
    return addItem(index, it);
}

ItemRef DesignModel::addImage(int index, const QString& file, QPointF at)
{
    const Band* b = band(index);
    // An image item must name an image or a file, the same rule setItemProperty() applies, so none
    // is created without one.
    if (!b || file.isEmpty())
        return {};
    Item it;
    it.type = Item::Image;
    it.file = file;
    place(it, *b, bandWidth(), at, 20, 20);
    return addItem(index, it);
}

bool DesignModel::deleteSelection()
{
    if (m_selection.isEmpty())
        return false;
    QList<ItemRef> refs = m_selection;
    // Removes from the back. With items 1 and 3 selected in a band, taking out 1 first would move
    // 3 to position 2, and the second removal would hit the wrong item.
    std::sort(refs.begin(), refs.end(), [](const ItemRef& a, const ItemRef& b) {
        return a.band != b.band ? a.band > b.band : a.item > b.item;
    });
    const report::Template before = m_tpl;
    for (const ItemRef& r : refs)
        m_tpl.bands[r.band].items.removeAt(r.item);
    // Cleared before record(), which emits changed(): a listener reading the selection then must
    // not find references to removed items.
    m_selection.clear();
    record(before);
    emit selectionChanged();
    return true;
}

// Edits a copy of the item and puts it back only when the value was accepted, so a refused value
// leaves the template and the history untouched. The keys are those itemProperties() hands out,
// and a key that does not suit the item's type is reported as unknown. The result is the error
// message, empty on success and also when the value was already set.
QString DesignModel::setItemProperty(ItemRef ref, const QString& key, const QString& value)
{
    if (!item(ref))
        return QStringLiteral("没有选中项目");
    Item it = *item(ref);
    QString error;
    double v = 0;
    auto num = [&](double* dst, double min, double max) {
        if (!parseNumber(value, min, max, &v, &error))
            return false;
        *dst = v;
        return true;
    };
    auto choice = [&](const QStringList& choices, int* index) {
        *index = choices.indexOf(value.trimmed());
        if (*index < 0)
            error = QStringLiteral("应为：%1").arg(choices.join(QStringLiteral("、")));
        return *index >= 0;
    };
    int index = -1;
    bool ok = true;
    if (key == QLatin1String("x"))
        ok = num(&it.x, -kMaxMeasure, kMaxMeasure);
    else if (key == QLatin1String("y"))
        ok = num(&it.y, -kMaxMeasure, kMaxMeasure);
    else if (key == QLatin1String("x2") && it.type == Item::Line)
        ok = num(&it.x2, -kMaxMeasure, kMaxMeasure);
    else if (key == QLatin1String("y2") && it.type == Item::Line)
        ok = num(&it.y2, -kMaxMeasure, kMaxMeasure);
    else if (key == QLatin1String("w") && it.type != Item::Line)
        ok = num(&it.w, 0, kMaxMeasure);
    else if (key == QLatin1String("h") && it.type != Item::Line)
        ok = num(&it.h, 0, kMaxMeasure);
    else if (key == QLatin1String("width") && (it.type == Item::Line || it.type == Item::Box))
        ok = num(&it.lineWidth, 0, 100);
    else if (key == QLatin1String("text") && it.type == Item::Text) {
        report::TextExpr expr;
        // The text and its compiled form are replaced together or not at all, so the two cannot
        // disagree.
        ok = report::compileText(value, &expr, &error);
        if (ok) {
            it.text = value;
            it.expr = expr;
        }
    } else if (key == QLatin1String("font.family") && it.type == Item::Text)
        it.font.family = value.trimmed();
    else if (key == QLatin1String("font.size") && it.type == Item::Text) {
        // An empty field is valid and is stored as 0, which itemProperties() shows as empty again.
        if (value.trimmed().isEmpty())
            it.font.size = 0;
        else
            ok = num(&it.font.size, 1, 500);
    } else if (key.startsWith(QLatin1String("font.")) && it.type == Item::Text
               && (key == QLatin1String("font.bold") || key == QLatin1String("font.italic") || key == QLatin1String("font.underline"))) {
        ok = choice(triChoices(), &index);
        if (ok) {
            // Translates the position in triChoices() into the stored value: 默认 to -1, 是 to 1 and
            // 否 to 0.
            const int tv = index == 0 ? -1 : index == 1 ? 1 : 0;
            (key == QLatin1String("font.bold") ? it.font.bold : key == QLatin1String("font.italic") ? it.font.italic : it.font.underline) = tv;
        }
    } else if (key == QLatin1String("align") && it.type == Item::Text) {
        ok = choice(alignChoices(), &index);
        // Keeps the vertical part of the alignment and replaces only the horizontal one; the
        // vertical choice below does the reverse.
        if (ok)
            it.align = (it.align & Qt::AlignVertical_Mask)
                | (index == 0 ? Qt::AlignLeft : index == 1 ? Qt::AlignHCenter : Qt::AlignRight);
    } else if (key == QLatin1String("valign") && it.type == Item::Text) {
        ok = choice(valignChoices(), &index);
        if (ok)
            it.align = (it.align & Qt::AlignHorizontal_Mask)
                | (index == 0 ? Qt::AlignTop : index == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
    } else if (key == QLatin1String("border") && it.type == Item::Text)
        ok = parseBorder(value, &it.borders, &error);
    else if (key == QLatin1String("borderWidth") && it.type == Item::Text)
        ok = num(&it.borderWidth, 0, 100);
    else if (key == QLatin1String("padding") && it.type == Item::Text)
        ok = num(&it.padding, 0, 100);
    else if (key == QLatin1String("wrap") && it.type == Item::Text) {
        ok = choice(yesNoChoices(), &index);
        if (ok)
            it.wrap = index == 0;
    } else if ((key == QLatin1String("image") || key == QLatin1String("file")) && it.type == Item::Image) {
        (key == QLatin1String("image") ? it.image : it.file) = value.trimmed();
        // Either name may be cleared as long as the other one remains.
        if (it.image.isEmpty() && it.file.isEmpty()) {
            ok = false;
            error = QStringLiteral("图片项目需要图片名或图片文件");
        }
    } else {
        return QStringLiteral("该项目没有属性“%1”").arg(key);
    }
    if (!ok)
        return error;
    const report::Template before = m_tpl;
    *mutableItem(ref) = it;
    // Setting the value an item already has adds no undo step and keeps the redo list.
    if (m_tpl.toJson() == before.toJson()) {
        m_tpl = before;
        return {};
    }
    record(before);
    return {};
}

// Follows the same pattern as setItemProperty(): check the value, change a copy of the band, store
// it, and record only a real difference.
QString DesignModel::setBandProperty(int index, const QString& key, const QString& value)
{
    if (!band(index))
        return QStringLiteral("没有选中区域");
    Band b = m_tpl.bands[index];
    QString error;
    double v = 0;
    if (key == QLatin1String("height")) {
        // Only a detail band must have some height; 0.01 is the smallest value that survives
        // rounding.
        if (!parseNumber(value, b.type == BandType::Detail ? 0.01 : 0, 2000, &v, &error))
            return error;
        b.height = v;
    } else if (key == QLatin1String("rowsPerPage") && b.type == BandType::Detail) {
        if (!parseNumber(value, 0, 1000, &v, &error))
            return error;
        b.rowsPerPage = int(v);
    } else if (key == QLatin1String("fillEmptyRows") && b.type == BandType::Detail) {
        const int i = yesNoChoices().indexOf(value.trimmed());
        if (i < 0)
            return QStringLiteral("应为：是、否");
        b.fillEmptyRows = i == 0;
    } else {
        return QStringLiteral("该区域没有属性“%1”").arg(key);
    }
    const report::Template before = m_tpl;
    m_tpl.bands[index] = b;
    if (m_tpl.toJson() == before.toJson()) {
        m_tpl = before;
        return {};
    }
    record(before);
    return {};
}

// Takes only family and size from font; the template's other font settings stay as they are. All
// of it becomes one undo step, or none if nothing differs.
QString DesignModel::setPage(const report::PageSpec& page, const report::FontSpec& font)
{
    if (font.family.trimmed().isEmpty())
        return QStringLiteral("请选择字体");
    // Written as a negated range so that a NaN, for which each comparison is false, is refused
    // too.
    if (!(font.size >= 1 && font.size <= 500))
        return QStringLiteral("字号应在 1 到 500 之间");
    report::Template candidate = m_tpl;
    candidate.page = page;
    candidate.font.family = font.family.trimmed();
    candidate.font.size = font.size;
    QString error;
    // The page values are checked on a candidate by the template parser itself, so the current
    // template is untouched if they are refused.
    if (!report::Template::parse(candidate.toJson(), &error))
        return error;
    if (candidate.toJson() == m_tpl.toJson())
        return {};
    const report::Template before = m_tpl;
    m_tpl = candidate;
    record(before);
    return {};
}

// The rows appear in the order they are added. Each type returns after its own rows, so what
// follows the image block applies to text items only. A key added here needs a matching branch in
// setItemProperty(), or editing it will be refused.
QList<Property> DesignModel::itemProperties(const Item& it)
{
    QList<Property> p;
    p << Property{QStringLiteral("type"), QStringLiteral("类型"), typeCaption(it.type), Property::ReadOnly, {}};
    auto numberRow = [&p](const char* key, const char* caption, double v) {
        p << Property{QLatin1String(key), QString::fromUtf8(caption), number(v), Property::Number, {}};
    };
    numberRow("x", "左(mm)", it.x);
    numberRow("y", "上(mm)", it.y);
    if (it.type == Item::Line) {
        numberRow("x2", "终点左(mm)", it.x2);
        numberRow("y2", "终点上(mm)", it.y2);
        numberRow("width", "线宽(mm)", it.lineWidth);
        return p;
    }
    numberRow("w", "宽(mm)", it.w);
    numberRow("h", "高(mm)", it.h);
    if (it.type == Item::Box) {
        numberRow("width", "线宽(mm)", it.lineWidth);
        return p;
    }
    if (it.type == Item::Image) {
        p << Property{QStringLiteral("image"), QStringLiteral("图片名"), it.image, Property::Text, {}};
        p << Property{QStringLiteral("file"), QStringLiteral("图片文件"), it.file, Property::Text, {}};
        return p;
    }
    p << Property{QStringLiteral("text"), QStringLiteral("内容"), it.text, Property::Text, {}};
    p << Property{QStringLiteral("font.family"), QStringLiteral("字体"), it.font.family, Property::Text, {}};
    p << Property{QStringLiteral("font.size"), QStringLiteral("字号"), it.font.size > 0 ? number(it.font.size) : QString(),
                  Property::Number, {}};
    p << Property{QStringLiteral("font.bold"), QStringLiteral("粗体"), tri(it.font.bold), Property::Choice, triChoices()};
    p << Property{QStringLiteral("font.italic"), QStringLiteral("斜体"), tri(it.font.italic), Property::Choice, triChoices()};
    p << Property{QStringLiteral("font.underline"), QStringLiteral("下划线"), tri(it.font.underline), Property::Choice,
                  triChoices()};
    // Falls back to left when neither centre nor right is set, and the vertical choice falls back
    // to the middle, so the indexes are always valid for the choice lists.
    const int h = it.align & Qt::AlignHCenter ? 1 : it.align & Qt::AlignRight ? 2 : 0;
    const int v = it.align & Qt::AlignTop ? 0 : it.align & Qt::AlignBottom ? 2 : 1;
    p << Property{QStringLiteral("align"), QStringLiteral("水平对齐"), alignChoices()[h], Property::Choice, alignChoices()};
    p << Property{QStringLiteral("valign"), QStringLiteral("垂直对齐"), valignChoices()[v], Property::Choice, valignChoices()};
    p << Property{QStringLiteral("border"), QStringLiteral("边框(ltrb/all)"), borderText(it.borders), Property::Text, {}};
    numberRow("borderWidth", "边框线宽(mm)", it.borderWidth);
    p << Property{QStringLiteral("wrap"), QStringLiteral("自动换行"), yesNo(it.wrap), Property::Bool, yesNoChoices()};
    numberRow("padding", "内边距(mm)", it.padding);
    return p;
}

QList<Property> DesignModel::bandProperties(const Band& b)
{
    QList<Property> p;
    p << Property{QStringLiteral("type"), QStringLiteral("区域"), bandCaption(b), Property::ReadOnly, {}};
    p << Property{QStringLiteral("height"), QStringLiteral("高(mm)"), number(b.height), Property::Number, {}};
    // The same condition as in setBandProperty(), so these two rows are shown only where they can
    // also be changed.
    if (b.type == BandType::Detail) {
        p << Property{QStringLiteral("rowsPerPage"), QStringLiteral("每页行数(0 不限)"), QString::number(b.rowsPerPage),
                      Property::Number, {}};
        p << Property{QStringLiteral("fillEmptyRows"), QStringLiteral("空行补满"), yesNo(b.fillEmptyRows), Property::Bool,
                      yesNoChoices()};
    }
    return p;
}

} // namespace designer
