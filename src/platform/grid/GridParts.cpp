// The pieces inside a DataGrid: the sort/filter model, the title row with the filter row,
// the footer row and the find dialog.
#include "platform/grid/GridParts.h"

#include "platform/MessageBox.h"

#include <cstring>
#include <string>
#include <unicode/ucol.h>
#include <algorithm>
#include <numeric>
#include <optional>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringDecoder>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QVBoxLayout>

namespace grid {

namespace {

// A filter row box. Tab and Shift+Tab follow the window's focus chain: left to the title row and
// its view, they would move the grid's current cell and keep the focus in the box.
class FilterBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Walks the focus chain from this box, forward for Tab and back for Shift+Tab, and gives the
    // focus to the first widget that can take it. False, with the focus left where it is, when no
    // other widget qualifies.
    bool focusNextPrevChild(bool next) override
    {
        // The chain is a ring, so a full turn ends at this box itself; without that test a window
        // whose only tab stop is this box would loop for ever.
        for (QWidget* w = this;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == this)
                return false;
            // The chain also holds hidden, disabled and click-only widgets and those of other
            // windows, so each condition is tested here. A widget with a focus proxy is passed
            // over, as it would hand the focus on to another widget.
            if (w->window() == window() && !w->isWindow() && w->isVisible() && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
    }
};

// Decides whether a check box cell is ticked, by the value's type first and its text last. A
// number is ticked when it is not zero, so the number 2 is ticked while the text "2" is not. Text
// is trimmed and compared without case: " Yes " and "-1" are ticked, an unknown word or an empty
// text is not.
bool truthy(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumber(v))
        return v.toDouble() != 0;
    const QString s = v.toString().trimmed().toLower();
    return s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("-1")
        || s == QLatin1String("yes");
}

// The grid's collation: Chinese, differences of case ignored (as QCollator sets up ICU for
// that locale and case sensitivity).
const UCollator* collator()
{
    // Made at the first call and kept for the life of the program. A failed opening is kept too,
    // as null, so it is not tried again for each key; appendSortKey then falls back to plain
    // character order.
    static UCollator* const c = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* col = ucol_open("zh_CN", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator*>(nullptr);
        ucol_setAttribute(col, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        // Secondary strength is what leaves case out: letters and accents still tell two texts
        // apart, upper and lower case do not.
        ucol_setAttribute(col, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(col, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
        // Spaces and punctuation count as characters of their own, so two texts that differ in a
        // hyphen alone do not compare equal.
        ucol_setAttribute(col, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        return col;
    }();
    return c;
}

// Appends text's sort key (without its closing zero) to keys.
void appendSortKey(std::string& keys, const QString& text)
{
    // The bytes appended here are compared by memcmp in SortColumn::compareKeys, so both ways of
    // making them must give bytes whose plain order is the text's order.
    const UCollator* col = collator();
    if (!col) { // no collation: the folded text's UTF-16 units, high byte first
        for (QChar ch : text.toCaseFolded()) {
            // High byte first makes byte order agree with the order of the units: U+4E2D goes in
            // as 4E 2D and so stands before U+4E30, as 4E 30.
            keys += char(ch.unicode() >> 8);
            keys += char(ch.unicode() & 0xff);
        }
        return;
    }
    const auto* units = reinterpret_cast<const UChar*>(text.utf16());
    const std::size_t at = keys.size();
    // A first guess at the key's length, 28 bytes for three characters, which spares most keys a
    // second call.
    std::size_t room = std::size_t(text.size()) * 4 + 16;
    for (;;) {
        keys.resize(at + room);
        // ICU returns the length the whole key needs, closing zero included, even when it did not
        // fit. A key too long for the guess is therefore made again with exactly that room on the
        // next turn.
        const int32_t need = ucol_getSortKey(col, units, int32_t(text.size()), reinterpret_cast<uint8_t*>(keys.data() + at),
                                             int32_t(room));
        if (need > 0 && std::size_t(need) <= room) {
            // The closing zero is cut off, since SortColumn::start already marks where a key ends.
            // A key of 9 bytes with its zero leaves 8.
            keys.resize(at + std::size_t(need) - 1);
            return;
        }
        // No key could be made: the room is given back and the row gets an empty key, which sorts
        // before every other text.
        if (need <= 0) {
            keys.resize(at);
            return;
        }
        room = std::size_t(need);
    }
}

} // namespace

// The shown texts of one column, folded for a search that ignores case, end to end in one
// buffer: row r is text[start[r], start[r + 1]).
struct GridProxy::TextColumn {
    QString text;
    // One entry more than there are rows, so that the last row has an end too. With 0, 3, 3, 8 row
    // 0 has three units, row 1 is empty and row 2 has five.
    std::vector<qsizetype> start;
    QStringView row(int r) const
    {
        return QStringView(text).sliced(start[size_t(r)], start[size_t(r) + 1] - start[size_t(r)]);
    }
};

// Sort keys of one column, made once per row. Nulls come first, numbers compare by value,
// yes/no values by value, everything else as text in the Chinese collation.
struct GridProxy::SortColumn {
    // The kind picks which fields of a Cell count: i for Integer and Boolean, d where a Real takes
    // part, key where values compare as text.
    enum Kind : quint8 { Null, Integer, Real, Boolean, Text };
    struct Cell {
        // The exact value of an integer, or 0 and 1 for no and yes. A Real fills it as well, but
        // is compared by d.
        qint64 i = 0;
        double d = 0;
        // Stays -1 where no text key was made: at a null, and throughout a column that holds
        // nothing but numbers or nothing but yes/no values.
        int key = -1; // into keys
        Kind kind = Null;
    };
    std::vector<Cell> cells;
    std::string keys;               // every key end to end
    std::vector<std::size_t> start; // key k is keys[start[k], start[k + 1])

    // Orders two keys by their bytes; when one is the beginning of the other the shorter comes
    // first, as "ab" before "abc". Both numbers must be real keys, not -1.
    int compareKeys(int a, int b) const
    {
        const std::size_t sa = start[size_t(a)], la = start[size_t(a) + 1] - sa;
        const std::size_t sb = start[size_t(b)], lb = start[size_t(b) + 1] - sb;
        const int c = std::memcmp(keys.data() + sa, keys.data() + sb, std::min(la, lb));
        return c != 0 ? c : (la < lb ? -1 : (la > lb ? 1 : 0));
    }

    // Compares two source rows: negative, zero or positive as a stands before, level with or after
    // b. Two nulls are level, which lets the next sort key decide.
    int compare(int a, int b) const
    {
        const Cell& x = cells[size_t(a)];
        const Cell& y = cells[size_t(b)];
        if (x.kind == Null || y.kind == Null)
            return x.kind == y.kind ? 0 : (x.kind == Null ? -1 : 1);
        const bool xNum = x.kind == Integer || x.kind == Real;
        const bool yNum = y.kind == Integer || y.kind == Real;
        if (xNum && yNum) {
            // Two integers are compared as integers, because above 2^53 neighbouring values can
            // turn into the same double. An integer beside a real has to go through double.
            if (x.kind == Integer && y.kind == Integer)
                return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
            return x.d < y.d ? -1 : (x.d > y.d ? 1 : 0);
        }
        if (x.kind == Boolean && y.kind == Boolean)
            return int(x.i) - int(y.i);
        // Reached by two texts or by two values of different kinds. Both have keys then, since
        // sortColumn makes one for every value that is not null as soon as a column mixes kinds.
        return compareKeys(x.key, y.key);
    }
};

// ------------------------------------------------------------------------------ GridProxy

GridProxy::GridProxy(QObject* parent) : QAbstractProxyModel(parent) {}

// Defined here, where TextColumn and SortColumn are complete, because destroying the caches needs
// their definitions.
GridProxy::~GridProxy() = default;

// Swaps the source inside one reset: the old model's signals are cut before the new one's are
// joined, and caches and row mapping are made anew before the views are told the reset is over.
void GridProxy::setSourceModel(QAbstractItemModel* model)
{
    beginResetModel();
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        using M = QAbstractItemModel;
        // Every structural change of the source, whatever its kind, becomes a full reset of this
        // model between its "about to" signal and its "done" signal. Insertions and removals also
        // say how the rows shift, so that a row can be found again afterwards.
        auto begin = [this] { beginSourceChange(); };
        auto end = [this] { endSourceChange(); };
        auto beginInsert = [this](const QModelIndex&, int first, int last) {
            beginSourceChange(Carry::Shift, first, last - first + 1);
        };
        // A removal is noted as a negative count: rows 5 to 7 going gives first 5 and count -3,
        // while the same rows coming in give 5 and 3.
        auto beginRemove = [this](const QModelIndex&, int first, int last) {
            beginSourceChange(Carry::Shift, first, -(last - first + 1));
        };
        m_connections << connect(model, &M::modelAboutToBeReset, this, begin)
                      << connect(model, &M::modelReset, this, end)
                      << connect(model, &M::layoutAboutToBeChanged, this, begin)
                      << connect(model, &M::layoutChanged, this, end)
                      << connect(model, &M::rowsAboutToBeInserted, this, beginInsert)
                      << connect(model, &M::rowsInserted, this, end)
                      << connect(model, &M::rowsAboutToBeRemoved, this, beginRemove)
                      << connect(model, &M::rowsRemoved, this, end)
                      << connect(model, &M::rowsAboutToBeMoved, this, begin)
                      << connect(model, &M::rowsMoved, this, end)
                      << connect(model, &M::columnsAboutToBeInserted, this, begin)
                      << connect(model, &M::columnsInserted, this, end)
                      << connect(model, &M::columnsAboutToBeRemoved, this, begin)
                      << connect(model, &M::columnsRemoved, this, end)
                      << connect(model, &M::columnsAboutToBeMoved, this, begin)
                      << connect(model, &M::columnsMoved, this, end)
                      << connect(model, &M::dataChanged, this, &GridProxy::sourceDataChanged)
                      << connect(model, &M::headerDataChanged, this, &GridProxy::headerDataChanged);
    }
    dropCaches();
    rebuild();
    endReset();
}

void GridProxy::endReset()
{
    // rowsReset goes out second, so whoever hears it finds views that have already reset and a
    // mapping that is already the new one.
    endResetModel();
    Q_EMIT rowsReset();
}

// Opens the reset for a change of the source and notes how rows are carried over it. While one
// change is open a further begin is ignored and the first one's carry stands, so beginResetModel
// is not called twice.
void GridProxy::beginSourceChange(Carry carry, int first, int count)
{
    if (m_changing)
        return;
    m_changing = true;
    m_carry = carry;
    m_carryFirst = first;
    m_carryCount = count;
    beginResetModel();
}

void GridProxy::endSourceChange()
{
    if (!m_changing)
        return;
    // The source has its new rows by now, so everything read from the old ones must go before
    // rebuild reads again.
    dropCaches();
    rebuild();
    // Cleared before the reset is announced, so that a change made by a listener is taken up
    // rather than ignored.
    m_changing = false;
    endReset();
    // Forgotten only after the announcement: during it listeners can still ask carriedSourceRow
    // where a row went, afterwards the answer is -1.
    m_carry = Carry::Unknown;
}

// Where a source row from before the change stands after it, or -1 when it is gone or cannot be
// told. Three rows inserted at 5 leave row 4 in place and carry row 5 to 8.
int GridProxy::carriedSourceRow(int before) const
{
    if (before < 0)
        return -1;
    switch (m_carry) {
    case Carry::Unknown:
        return -1;
    case Carry::Same:
        return before;
    case Carry::Shift:
        if (before < m_carryFirst)
            return before;
        // With rows 5 to 7 removed the count is -3 and the bound is 8: rows 5, 6 and 7 are gone,
        // and row 8 moves to 5.
        if (m_carryCount < 0 && before < m_carryFirst - m_carryCount)
            return -1; // removed
        return before + m_carryCount;
    }
    return -1;
}

// Takes a change of values without a change of rows. What was kept of the touched columns is
// dropped or adjusted, and the shown rows are worked out again if a filter or a sort key reads one
// of those columns.
void GridProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // During an open source change everything is dropped at its end anyway, and rows under a
    // parent are not part of this flat table.
    if (m_changing || topLeft.parent().isValid())
        return;
    bool shownChanged = false;
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
        m_texts.erase(c);
        // Done before any refilter, while isShown still answers for the rows the kept sum was made
        // from.
        amountsChanged(c, topLeft.row(), bottomRight.row());
        const bool key = std::any_of(m_keys.cbegin(), m_keys.cend(), [c](const Key& k) { return k.sourceColumn == c; });
        m_sortColumns.erase(c);
        if (key)
            dropOrder();
        // A new value in such a column may hide the row, show it or move it, so the whole mapping
        // is made again; in any other column the rows stay as they are.
        shownChanged = shownChanged || m_filters.contains(c) || key;
    }
    if (shownChanged) {
        refilter();
        return;
    }
    // Changed source rows may lie scattered once sorted or filtered, so the changed columns are
    // reported over all shown rows instead of mapping each row.
    if (shownCount() > 0)
        Q_EMIT dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()));
}

// The kept amounts of the changed rows are read again, and a kept sum moves by what the shown
// ones changed: an edit never sums the column afresh.
void GridProxy::amountsChanged(int column, int firstRow, int lastRow)
{
    const auto it = m_amounts.find(column);
    if (it == m_amounts.end()) {
        dropAmounts(column); // a sum of the packed rows: summed afresh
        return;
    }
    if (!it->second) {
        dropAmounts(column); // read afresh: the value beyond Fixed4 may be gone
        return;
    }
    std::vector<money::Fixed4>& values = *it->second;
    const auto sum = m_shownSums.find(column);
    const auto all = m_allSums.find(column);
    QAbstractItemModel* src = sourceModel();
    try {
        // Each sum moves by the new value less the old: a shown row going from 10.00 to 12.50 adds
        // 2.50 to both sums, a filtered-out row to the sum over all rows alone. The kept value is
        // replaced last, as the difference needs the old one.
        for (int r = std::max(firstRow, 0); r <= lastRow && size_t(r) < values.size(); ++r) {
            const money::Fixed4 now = money::Fixed4::fromVariant(src->index(r, column).data(Qt::DisplayRole));
            if (sum != m_shownSums.end() && isShown(r))
                sum->second += now - values[size_t(r)];
            if (all != m_allSums.end())
                all->second += now - values[size_t(r)];
            values[size_t(r)] = now;
        }
    } catch (const money::OutOfRange&) {
        // The loop may have stopped halfway with some rows counted and others not, so the amounts
        // and both sums go together and are read afresh when next asked for.
        dropAmounts(column);
    }
}

void GridProxy::dropAmounts(int sourceColumn) const
{
    m_amounts.erase(sourceColumn);
    m_shownSums.erase(sourceColumn);
    m_allSums.erase(sourceColumn);
}

bool GridProxy::isShown(int sourceRow) const
{
    if (m_all)
        return sourceRow >= 0 && sourceRow < m_allRows;
    return mapFromSource(sourceModel()->index(sourceRow, 0)).isValid();
}

// Only the order kept for reuse goes. The one now shown stays in m_shownOrder until rebuild, so
// rows can still be mapped in between; resort depends on this.
void GridProxy::dropOrder() const
{
    m_ordered.reset();
}

// Forgets everything read from the source's values. Filters, sort keys and column info are
// settings and stay.
void GridProxy::dropCaches()
{
    m_texts.clear();
    m_sortColumns.clear();
    m_amounts.clear();
    m_shownSums.clear();
    m_allSums.clear();
    dropOrder();
    m_shownAt.clear();
}

// Takes titles, decimals, suffixes and the like for the columns. Sort keys are kept, because they
// are made from the source's own values and not from the shown text.
void GridProxy::setColumnInfo(QHash<int, ColumnInfo> info)
{
    if (info == m_info)
        return;
    m_info = std::move(info);
    m_texts.clear(); // decimals shape the texts the filter sees
    if (!m_filters.isEmpty())
        refilter();
    if (sourceModel() && sourceModel()->columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, sourceModel()->columnCount() - 1);
}

void GridProxy::setFilter(int sourceColumn, const QString& text)
{
    // An empty text takes the filter off, and if there was none nothing is reset, so the view
    // keeps its state.
    if (text.isEmpty()) {
        if (m_filters.remove(sourceColumn) == 0)
            return;
    } else {
        m_filters.insert(sourceColumn, text);
    }
    refilter();
}

// Replaces every filter at once, with one reset instead of one a column.
void GridProxy::setFilters(QHash<int, QString> filters)
{
    if (filters == m_filters)
        return;
    m_filters = std::move(filters);
    refilter();
}

// The first key weighs most and each later one decides among rows the earlier ones leave level. No
// keys means the source's own order.
void GridProxy::setKeys(QList<Key> keys)
{
    m_keys = std::move(keys);
    dropOrder();
    resort();
}

void GridProxy::refilter()
{
    // Filtering moves no source row, so for the length of this reset carriedSourceRow gives back
    // the row it is asked for.
    m_carry = Carry::Same;
    beginResetModel();
    rebuild();
    endReset();
    m_carry = Carry::Unknown;
}

// Reorders the shown rows; selections and the current cell follow their rows.
void GridProxy::resort()
{
    // Must go out before the persistent indexes are listed, since views may make some of their own
    // when they hear it.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> sources;
    sources.reserve(size_t(before.size()));
    // Translated to source rows while the old order still stands; after rebuild the same shown row
    // number would name another row.
    for (const QModelIndex& i : before)
        sources.push_back(sourceRow(i.row()));
    rebuild();
    if (!before.isEmpty()) {
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype k = 0; k < before.size(); ++k) {
            const int src = sources[size_t(k)];
            const QModelIndex s = src >= 0 && sourceModel() ? sourceModel()->index(src, before[k].column()) : QModelIndex();
            after << mapFromSource(s);
        }
        // Both lists must match entry for entry, and the swap must come before layoutChanged, when
        // views read their indexes again.
        changePersistentIndexList(before, after);
    }
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The text of a cell as the grid shows it and as a filter searches it. A check box column, or one
// without info, gets neither decimals nor suffix.
QString GridProxy::textFor(int sourceColumn, const QVariant& v) const
{
    const auto it = m_info.constFind(sourceColumn);
    if (it == m_info.constEnd())
        return valueText(v, -1);
    if (it->checkBox)
        return valueText(v, -1);
    QString text = valueText(v, it->decimals);
    // An empty cell stays empty and does not show a suffix on its own.
    if (!it->suffix.isEmpty() && !text.isEmpty())
        text += it->suffix;
    return text;
}

namespace {

// Folds the case of text in place where that is quick: ASCII letters, and the CJK blocks
// (U+3000 to U+9FFF), which fold to themselves. False, the text partly folded, at any other
// character.
bool foldPlainCase(QChar* text, const QChar* end)
{
    for (; text != end; ++text) {
        const char16_t c = text->unicode();
        if (c < 0x80) {
            // One test for both ends of the range: below 'A' the subtraction wraps to a large
            // number, so '@' gives 65535 and fails, 'Z' gives 25 and passes, '[' gives 26 and
            // fails.
            if (char16_t(c - u'A') < 26)
                *text = QChar(char16_t(c + (u'a' - u'A')));
        } else if (c < 0x3000 || c >= 0xA000) {
            return false;
        }
    }
    return true;
}

} // namespace

// Builds a column's folded texts at the first filter on it and keeps them, so that further typing
// searches the buffer without asking the model. The result holds until the column's entry is
// dropped.
const GridProxy::TextColumn& GridProxy::texts(int sourceColumn) const
{
    auto& slot = m_texts[sourceColumn];
    if (slot)
        return *slot;
    slot = std::make_unique<TextColumn>();
    TextColumn& t = *slot;
    QAbstractItemModel* src = sourceModel();
    const int rows = src ? src->rowCount() : 0;
    // The grid's own rows give a text cell's bytes, decoded here with no string of its own.
    const auto* packed = qobject_cast<const RowsModel*>(src);
    // Stateless, so that a character cut off at the end of one cell does not carry over into the
    // next cell's text.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    t.start.reserve(size_t(rows) + 1);
    t.start.push_back(0);
    for (int r = 0; r < rows; ++r) {
        const qsizetype from = t.text.size();
        QByteArrayView bytes;
        if (packed && packed->packedText(r, sourceColumn, bytes)) {
            // Grown to the most the bytes can decode to, then cut back to what was written. The
            // buffer may move as it grows, so pointers into it are taken afresh for each row.
            t.text.resize(from + utf8.requiredSpace(bytes.size()));
            const QChar* end = utf8.appendToBuffer(t.text.data() + from, bytes);
            t.text.resize(end - t.text.constData());
        } else {
            t.text += textFor(sourceColumn, src->index(r, sourceColumn).data(Qt::DisplayRole));
        }
        // Each row folded as it comes; Qt folds what the quick way does not (a fold may change
        // the row's length).
        QChar* begin = t.text.data() + from;
        if (!foldPlainCase(begin, t.text.constData() + t.text.size())) {
            // Folded in a string of its own and put back, since the result may be longer than the
            // place it came from. That the quick way had folded part of it already does no harm:
            // folded letters fold to themselves.
            const QString folded = QStringView(t.text).sliced(from).toString().toCaseFolded();
            t.text.truncate(from);
            t.text += folded;
        }
        t.start.push_back(t.text.size());
    }
    t.text.squeeze();
    return t;
}

// Reads the column once, noting each value's kind, then makes text keys in a second pass if they
// are needed. Whether numbers need keys is known only after the last row, which is why the values
// are held until then.
const GridProxy::SortColumn& GridProxy::sortColumn(int sourceColumn) const
{
    auto& slot = m_sortColumns[sourceColumn];
    if (slot)
        return *slot;
    slot = std::make_unique<SortColumn>();
    SortColumn& s = *slot;
    QAbstractItemModel* src = sourceModel();
    const int rows = src ? src->rowCount() : 0;
    s.cells.resize(size_t(rows));
    std::vector<QVariant> texts; // values compared as text, made into keys below
    texts.resize(size_t(rows));
    bool numbers = false, booleans = false, others = false;
    for (int r = 0; r < rows; ++r) {
        QVariant v = src->index(r, sourceColumn).data(Qt::DisplayRole);
        SortColumn::Cell& c = s.cells[size_t(r)];
        if (!v.isValid() || v.isNull())
            continue;
        if (isNumber(v)) {
            const int type = v.typeId();
            // Both forms are filled for every number: i compares integers exactly, d compares an
            // integer with a real.
            c.kind = type == QMetaType::Double || type == QMetaType::Float ? SortColumn::Real : SortColumn::Integer;
            c.i = v.toLongLong();
            c.d = v.toDouble();
            numbers = true;
        } else if (v.typeId() == QMetaType::Bool) {
            c.kind = SortColumn::Boolean;
            c.i = v.toBool() ? 1 : 0;
            booleans = true;
        } else {
            c.kind = SortColumn::Text;
            others = true;
        }
        texts[size_t(r)] = std::move(v);
    }
    // Values of different kinds compare as text, so a mixed column keys every value.
    const bool mixed = int(numbers) + int(booleans) + int(others) > 1;
    // A column of integers and reals alone counts as one kind and gets no keys. With one text
    // among them, all numbers get keys too, and 10 then stands before 9.
    if (others || mixed) {
        s.start.reserve(size_t(rows) + 1);
        s.start.push_back(0);
        for (int r = 0; r < rows; ++r) {
            SortColumn::Cell& c = s.cells[size_t(r)];
            if (c.kind == SortColumn::Null || (!mixed && c.kind != SortColumn::Text))
                continue;
            // The next key's number is the count of keys made so far: start already holds its
            // leading 0, so with one entry the first key is 0.
            c.key = int(s.start.size() - 1);
            appendSortKey(s.keys, texts[size_t(r)].toString());
            s.start.push_back(s.keys.size());
        }
        s.keys.shrink_to_fit();
    }
    return s;
}

// A column's values as amounts, read once and kept until the source changes; none when one of
// them leaves what Fixed4 holds.
const std::vector<money::Fixed4>* GridProxy::amounts(int sourceColumn) const
{
    auto it = m_amounts.find(sourceColumn);
    // A column that failed is entered as well, as an empty optional, so that the costly read is
    // not repeated at each repaint of a footer. The source must be set; shownSum sees to that.
    if (it == m_amounts.end()) {
        QAbstractItemModel* src = sourceModel();
        std::optional<std::vector<money::Fixed4>> values(std::in_place);
        const int rows = src->rowCount();
        values->reserve(size_t(rows));
        try {
            for (int r = 0; r < rows; ++r)
                values->push_back(money::Fixed4::fromVariant(src->index(r, sourceColumn).data(Qt::DisplayRole)));
        } catch (const money::OutOfRange&) {
            values.reset();
        }
        it = m_amounts.emplace(sourceColumn, std::move(values)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// The sum of a column over the rows now shown. Nothing when an amount or the sum goes beyond
// Fixed4; zero when there is no source or no such column.
std::optional<money::Fixed4> GridProxy::shownSum(int sourceColumn) const
{
    QAbstractItemModel* src = sourceModel();
    if (!src || sourceColumn < 0 || sourceColumn >= src->columnCount())
        return money::Fixed4();
    // Without a filter the sum over every row, kept across filters.
    auto& kept = m_all ? m_allSums : m_shownSums;
    if (const auto it = kept.find(sourceColumn); it != kept.end())
        return it->second;
    // Over every row, the grid's own packed rows give their sum without a value a cell.
    if (m_all) {
        const QVariant packed = src->headerData(sourceColumn, Qt::Horizontal, kPackedSumRole);
        // A yes/no value in place of a number is the source's way of saying that the sum cannot be
        // given; an invalid value means it has no packed sum, and the amounts are added up below.
        if (packed.typeId() == QMetaType::Bool)
            return std::nullopt;
        if (packed.isValid()) {
            const money::Fixed4 sum = money::Fixed4::fromUnits(packed.toLongLong());
            kept.emplace(sourceColumn, sum);
            return sum;
        }
    }
    const std::vector<money::Fixed4>* values = amounts(sourceColumn);
    if (!values)
        return std::nullopt;
    money::Fixed4 sum;
    try {
        if (m_all) {
            for (const money::Fixed4& v : *values)
                sum += v;
        } else {
            // With a filter only the rows in m_rows are added, from amounts already read, so
            // another filter costs no new reading of the source.
            for (int r : m_rows) {
                if (size_t(r) < values->size())
                    sum += (*values)[size_t(r)];
            }
        }
    } catch (const money::OutOfRange&) {
        // Nothing is kept here, so the next call adds up again: fewer shown rows may well give a
        // sum that fits.
        return std::nullopt;
    }
    kept.emplace(sourceColumn, sum);
    return sum;
}

// Works out which source rows are shown and in what order. Without a filter no list is made: m_all
// says that every row is shown, straight or through m_shownOrder. With one, m_rows lists the
// source rows that pass.
void GridProxy::rebuild()
{
    m_shownAt.clear();
    // The sum over all rows stays, since no filter changes it; the sum over the shown rows belongs
    // to the old filter.
    m_shownSums.clear();
    m_rows.clear();
    QAbstractItemModel* src = sourceModel();
    const int rows = src ? src->rowCount() : 0;
    // Every row in key order, sorted once and kept: a filter keeps that order as it goes, and
    // without one it is what is shown.
    const std::shared_ptr<const std::vector<int>> ordered = order(rows);
    // Comparing the pointers is enough: m_shownOrder keeps the old list alive, so a new one cannot
    // have its address. The reverse table is thrown away only when the order really is another.
    if (ordered != m_shownOrder) {
        m_shownOrder = ordered;
        m_orderedAt.clear();
    }
    m_all = m_filters.isEmpty();
    m_allRows = rows;
    if (m_all)
        return;
    struct Test {
        const TextColumn* texts;
        QString needle;
    };
    std::vector<Test> tests;
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        // A filter on a column the source does not have now is passed over but stays in m_filters,
        // and works again once the column is there.
        if (it.key() < 0 || it.key() >= src->columnCount())
            continue;
        // Folded like the texts it is searched in, which makes the exact search in keep one that
        // ignores case: "AB" finds "xaby".
        tests.push_back({&texts(it.key()), it.value().toCaseFolded()});
    }
    const auto keep = [&tests](int r) {
        for (const Test& t : tests) {
            // A row must pass every filter, and the first that fails ends the test.
            if (!t.texts->row(r).contains(t.needle, Qt::CaseSensitive))
                return false;
        }
        return true;
    };
    if (!ordered) {
        for (int r = 0; r < rows; ++r)
            if (keep(r))
                m_rows.push_back(r);
    } else {
        for (int r : *ordered)
            if (keep(r))
                m_rows.push_back(r);
    }
}

// Every source row in the order of the keys; null when there are none.
namespace {

// Rows by (value, row), nulls first going up and last going down, each value beside its row so
// that the sort reads neither the cells nor the model.
template <typename Value, typename Of>
std::shared_ptr<std::vector<int>> sortedBy(int rows, bool ascending, Of of)
{
    std::vector<std::pair<Value, int>> values;
    std::vector<int> nulls;
    values.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        if (const std::optional<Value> v = of(r))
            values.emplace_back(*v, r);
        else
            nulls.push_back(r);
    }
    // Equal values keep the source's order in both directions; the row number is needed for that,
    // as std::sort does not keep level entries in place.
    std::sort(values.begin(), values.end(), [ascending](const auto& a, const auto& b) {
        if (a.first != b.first)
            return ascending ? a.first < b.first : a.first > b.first;
        return a.second < b.second;
    });
    // For the values 3, null, 1, 3 ascending gives rows 1, 2, 0, 3 and descending 0, 3, 2, 1: the
    // null changes ends, the two threes do not change places.
    auto sorted = std::make_shared<std::vector<int>>();
    sorted->reserve(size_t(rows));
    if (ascending)
        sorted->insert(sorted->end(), nulls.begin(), nulls.end());
    for (const auto& v : values)
        sorted->push_back(v.second);
    if (!ascending)
        sorted->insert(sorted->end(), nulls.begin(), nulls.end());
    return sorted;
}

} // namespace

// One key over a column of integers, of numbers, or of yes/no values: the order compare() gives
// (integers exactly, numbers as doubles: integers within 2^53 then compare alike), sorted on the
// values themselves. Null for any other column.
std::shared_ptr<std::vector<int>> GridProxy::sortedByValue(const SortColumn& column, bool ascending)
{
    // One pass finds out which kinds the column holds, because that decides whether plain values
    // can stand in for compare(). A column of nulls alone passes and keeps the source's order.
    bool integers = false, reals = false, booleans = false, wide = false;
    constexpr qint64 exact = qint64(1) << 53;
    for (const SortColumn::Cell& c : column.cells) {
        switch (c.kind) {
        case SortColumn::Null:
            break;
        case SortColumn::Integer:
            integers = true;
            // Beyond 2^53 either way, a double no longer holds every integer; this matters once
            // the column has reals as well.
            wide = wide || c.i > exact || c.i < -exact;
            break;
        case SortColumn::Real:
            reals = true;
            break;
        case SortColumn::Boolean:
            booleans = true;
            break;
        default:
            return nullptr;
        }
    }
    // Yes/no values among numbers compare as text, and large integers beside reals would lose
    // their exact order as doubles. Both are left to the sort through compare().
    if ((booleans && (integers || reals)) || (integers && reals && wide))
        return nullptr;
    const auto& cells = column.cells;
    const int rows = int(cells.size());
    // Yes/no values go this way too, as 0 and 1, so no comes before yes going up.
    if (!reals) {
        return sortedBy<qint64>(rows, ascending, [&cells](int r) -> std::optional<qint64> {
            const SortColumn::Cell& c = cells[size_t(r)];
            return c.kind == SortColumn::Null ? std::nullopt : std::optional<qint64>(c.i);
        });
    }
    return sortedBy<double>(rows, ascending, [&cells](int r) -> std::optional<double> {
        const SortColumn::Cell& c = cells[size_t(r)];
        return c.kind == SortColumn::Null ? std::nullopt : std::optional<double>(c.d);
    });
}

// Gives every source row in sorted order, or null for the source's own order. The result is shared
// and kept, so that typing in a filter does not sort again.
std::shared_ptr<const std::vector<int>> GridProxy::order(int rows) const
{
    // The row count is a guard only; changed values in a key column drop the order through
    // dropOrder.
    if (m_ordered && int(m_ordered->size()) == rows)
        return m_ordered;
    dropOrder();
    QAbstractItemModel* src = sourceModel();
    if (m_keys.isEmpty() || !src || rows == 0)
        return nullptr;
    struct Order {
        const SortColumn* column;
        bool ascending;
    };
    std::vector<Order> order;
    for (const Key& k : m_keys) {
        // A key whose column is not in the source is left out. If none remains the answer is null,
        // as without keys.
        if (k.sourceColumn >= 0 && k.sourceColumn < src->columnCount())
            order.push_back({&sortColumn(k.sourceColumn), k.order == Qt::AscendingOrder});
    }
    if (order.empty())
        return nullptr;
    if (order.size() == 1) {
        // The common case of one key; null means that the column has text or a mixture, and the
        // general sort below takes over.
        if (auto sorted = sortedByValue(*order.front().column, order.front().ascending)) {
            m_ordered = std::move(sorted);
            return m_ordered;
        }
    }
    auto sorted = std::make_shared<std::vector<int>>(size_t(rows));
    std::iota(sorted->begin(), sorted->end(), 0);
    std::sort(sorted->begin(), sorted->end(), [&order](int a, int b) {
        // The first key that tells the rows apart decides, each in its own direction. The
        // direction turns the whole comparison round, so nulls come last in a descending key here
        // as well.
        for (const Order& o : order) {
            const int c = o.column->compare(a, b);
            if (c != 0)
                return o.ascending ? c < 0 : c > 0;
        }
        // Wholly level rows stay in source order, which also gives std::sort one definite result.
        return a < b;
    });
    m_ordered = std::move(sorted);
    return m_ordered;
}

QModelIndex GridProxy::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= shownCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GridProxy::parent(const QModelIndex&) const
{
    return QModelIndex();
}

QModelIndex GridProxy::sibling(int row, int column, const QModelIndex&) const
{
    return index(row, column);
}

int GridProxy::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownCount();
}

int GridProxy::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

bool GridProxy::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid() && shownCount() > 0;
}

QModelIndex GridProxy::mapToSource(const QModelIndex& proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || !sourceModel())
        return QModelIndex();
    const int row = sourceRow(proxyIndex.row());
    return row < 0 ? QModelIndex() : sourceModel()->index(row, proxyIndex.column());
}

// The shown place of a source cell, invalid when a filter hides its row. The reverse tables are
// made at the first question after a change, so a sort or filter that nobody asks about does not
// pay for them.
QModelIndex GridProxy::mapFromSource(const QModelIndex& sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.parent().isValid())
        return QModelIndex();
    const int source = sourceIndex.row();
    if (m_all) {
        if (source >= m_allRows)
            return QModelIndex();
        if (!m_shownOrder)
            return index(source, sourceIndex.column());
        // The order says which source row stands at each place, this table the reverse: the order
        // 2, 0, 1 gives 1, 2, 0, so source row 0 stands at place 1.
        if (m_orderedAt.empty()) {
            const std::vector<int>& order = *m_shownOrder;
            m_orderedAt.resize(order.size());
            for (size_t i = 0; i < order.size(); ++i)
                m_orderedAt[size_t(order[i])] = int(i);
        }
        return index(m_orderedAt[size_t(source)], sourceIndex.column());
    }
    // Rows a filter hides keep -1. When it hides all of them the table stays empty, and the size
    // test below gives -1 as well.
    if (m_shownAt.empty() && !m_rows.empty()) {
        m_shownAt.assign(size_t(sourceModel()->rowCount()), -1);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (size_t(m_rows[i]) < m_shownAt.size())
                m_shownAt[size_t(m_rows[i])] = int(i);
        }
    }
    const int row = size_t(sourceIndex.row()) < m_shownAt.size() ? m_shownAt[size_t(sourceIndex.row())] : -1;
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant GridProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = index.column();
    static const ColumnInfo plain;
    const auto found = m_info.constFind(col);
    const ColumnInfo& info = found != m_info.constEnd() ? *found : plain;
    switch (role) {
    case Qt::DisplayRole: {
        // No text beside the box; the value reaches the view as a check state instead.
        if (info.checkBox)
            return QVariant();
        return textFor(col, QAbstractProxyModel::data(index, Qt::DisplayRole));
    }
    case Qt::CheckStateRole:
        if (info.checkBox)
            return truthy(QAbstractProxyModel::data(index, Qt::DisplayRole)) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        // An alignment set for the column comes before the rules below, for check boxes too.
        if (info.alignment)
            return QVariant::fromValue(info.alignment);
        if (info.checkBox)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        const QVariant v = QAbstractProxyModel::data(index, Qt::DisplayRole);
        return QVariant::fromValue(isNumber(v) ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                               : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    case Qt::EditRole:
        // An editor gets the source's own value, without the rounding and suffix of the shown
        // text.
        return QAbstractProxyModel::data(index, Qt::DisplayRole);
    default:
        return QAbstractProxyModel::data(index, role);
    }
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            auto it = m_info.constFind(section);
            if (it != m_info.constEnd())
                return it->title;
        }
        return sourceModel()->headerData(section, orientation, role);
    }
    // A row title is asked of the source row behind it, so it moves with its row when the grid is
    // sorted.
    const int row = sourceRow(section);
    return row < 0 ? QVariant() : sourceModel()->headerData(row, orientation, role);
}

// Whether a cell can be edited is decided by the column info alone: the source's own flag is taken
// off first.
Qt::ItemFlags GridProxy::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags f = QAbstractProxyModel::flags(index) & ~Qt::ItemIsEditable;
    return index.isValid() && m_info.value(index.column()).editable ? f | Qt::ItemIsEditable : f;
}

// Writes nothing to the source. The edit is announced with the row as shown, and it is for the
// listener to store it; true says only that it was handed on.
bool GridProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !m_info.value(index.column()).editable)
        return false;
    emit cellEdited(index.row(), index.column(), value);
    return true;
}

// ------------------------------------------------------------------------------ GridView

// A model of n empty rows, under the row titles kept aside.
class RowsView::FixedRows : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Set before a header gets this model and announced by no signal, so a change under a header
    // already attached would go unnoticed.
    int rows = 0;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int) const override { return {}; }
};

namespace {

// Every section the default size, none hidden or moved.
bool plainRows(const QHeaderView* h)
{
    // Counted in 64 bits, because rows times height can pass what an int holds: 100 million rows
    // of 30 pixels are 3,000 million.
    return h->hiddenSectionCount() == 0 && !h->sectionsMoved()
        && qint64(h->length()) == qint64(h->count()) * h->defaultSectionSize();
}

bool sameSizing(const QHeaderView* a, const QHeaderView* b)
{
    return a->defaultSectionSize() == b->defaultSectionSize() && a->minimumSectionSize() == b->minimumSectionSize()
        && a->maximumSectionSize() == b->maximumSectionSize();
}

} // namespace

RowsHeader::RowsHeader(RowsView* view) : QHeaderView(Qt::Vertical, view), m_view(view) {}

void RowsHeader::reset()
{
    // Tries first to exchange the titles for ones that already fit; only when that is refused are
    // the sections made anew.
    if (!m_view->swapRowTitles(this))
        QHeaderView::reset();
}

RowsView::RowsView(QWidget* parent) : QTableView(parent)
{
    // A hidden parent for the titles not in use. It keeps them out of sight and owned.
    m_aside = new QWidget(this);
    m_aside->hide();
    m_keptRows = new FixedRows(this);
    m_noRows = new FixedRows(this);
    auto* titles = new RowsHeader(this);
    QHeaderView* before = verticalHeader();
    // The view's first titles carry settings made by QTableView, which the new ones must take over
    // before the old ones are deleted.
    titles->setSectionsClickable(before->sectionsClickable());
    titles->setHighlightSections(before->highlightSections());
    install(titles, before);
    delete before;
    m_spare = new RowsHeader(this);
    m_spare->setParent(m_aside);
}

RowsView::~RowsView()
{
    // The titles aside go before their models.
    delete m_aside;
    m_aside = nullptr;
}

void RowsView::reset()
{
    // Titles put in place later than the view hear of a reset after it: they are reset first.
    if (auto* titles = qobject_cast<RowsHeader*>(verticalHeader()); titles && titles->m_resetByView)
        titles->reset();
    QTableView::reset();
    // A visible view is laid out at once, not at the next turn of the event loop, so it does not
    // stay with rows of before the reset.
    if (isVisible())
        executeDelayedItemsLayout();
}

// Avoids rebuilding a long list of row titles when a filter comes and goes. With 10,000 rows cut
// to 40, the long titles go aside as m_kept and the empty m_spare takes the 40; back at 10,000,
// they change places again. False leaves the titles to an ordinary reset.
bool RowsView::swapRowTitles(RowsHeader* shown)
{
    // Attaching a model to a header resets it, which leads back here; m_swapping stops that second
    // entry.
    if (m_swapping || shown != verticalHeader() || !model() || shown->model() != model())
        return false;
    const int rows = model()->rowCount(rootIndex());
    if (m_kept && !sameSizing(m_kept, shown)) {
        delete m_kept;
        m_kept = nullptr;
    }
    if (m_kept) {
        // Kept titles help only if their number fits exactly. From 40 rows to 10 the long ones
        // stay aside and the short ones reset as usual.
        if (m_kept->count() != rows || !plainRows(shown))
            return false;
        RowsHeader* back = std::exchange(m_kept, nullptr);
        install(back, shown);
        setAside(shown, 0);
        m_spare = shown;
        return true;
    }
    // Worth doing only when rows get fewer, as the longer titles are the ones to keep. Titles with
    // hidden, moved or resized rows are not exchanged, since their state would not carry over.
    if (!m_spare || rows >= shown->count() || !plainRows(shown))
        return false;
    RowsHeader* next = std::exchange(m_spare, nullptr);
    install(next, shown);
    setAside(shown, shown->count());
    m_kept = shown;
    return true;
}

// Shows incoming in outgoing's place, sized for the view's rows and sharing its selection.
void RowsView::install(RowsHeader* incoming, QHeaderView* outgoing)
{
    m_swapping = true;
    // Told apart from titles that are merely not shown yet because the view is not: only titles
    // hidden on purpose hide their successor.
    const bool hidden = outgoing->isHidden() && outgoing->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (hidden)
        incoming->hide();
    if (!sameSizing(incoming, outgoing)) { // cheap while incoming has no rows; kept titles are alike
        incoming->setMinimumSectionSize(outgoing->minimumSectionSize());
        incoming->setMaximumSectionSize(outgoing->maximumSectionSize());
        incoming->setDefaultSectionSize(outgoing->defaultSectionSize());
    }
    // The outgoing titles may be used again later; without this they would go on answering the
    // model and the view from aside.
    disconnect(outgoing, nullptr, nullptr, nullptr);
    // Titles leaving the view hand on its focus proxy: moved away with it, the view's focus would go.
    QWidget* proxy = outgoing->focusProxy();
    outgoing->setFocusProxy(nullptr);
    if (outgoing->parent() == this)
        outgoing->setParent(m_aside); // not deleted by setVerticalHeader
    if (model()) {
        // The selection models made by setModel give way to the view's.
        QItemSelectionModel* before = incoming->selectionModel();
        incoming->setModel(model());
        // The header's own answer to a model reset is cut, and m_resetByView remembers it, so that
        // RowsView::reset calls it in the right order instead.
        incoming->m_resetByView = QObject::disconnect(model(), SIGNAL(modelReset()), incoming, SLOT(reset()));
        QItemSelectionModel* made = incoming->selectionModel();
        if (selectionModel())
            incoming->setSelectionModel(selectionModel());
        // Of the selection model the titles had and the one setModel made, those that are theirs
        // and no longer used are deleted, or they would pile up with each swap. The null guards
        // against deleting the same one twice.
        for (QItemSelectionModel* s : {before, made == before ? nullptr : made}) {
            if (s && s != incoming->selectionModel() && s->parent() == incoming)
                delete s;
        }
    }
    incoming->setGeometry(outgoing->geometry());
    setVerticalHeader(incoming);
    // Joined last, the titles would stand over the scroll bars, which the view then raises
    // again and draws afresh: they go under the view's other parts, as the first ones did.
    incoming->lower();
    if (!incoming->focusProxy())
        incoming->setFocusProxy(proxy);
    // Joined anew at each swap, because titles lose all their connections when they leave.
    connect(incoming, &QHeaderView::sectionResized, this, &RowsView::rowHeightChanged);
    if (!hidden)
        incoming->show();
    m_swapping = false;
    // The rows' length and the scroll range follow the new titles; their offset is set from the
    // scroll bar as scrolling sets it.
    scheduleDelayedItemsLayout();
    m_offsetPending = true;
}

void RowsView::updateGeometries()
{
    if (m_swapping) // laid out once the titles are in place
        return;
    QTableView::updateGeometries();
    // The offset is set after the base class has worked out the scroll range, since that may
    // change the bar's value, and once only after a swap.
    if (!std::exchange(m_offsetPending, false))
        return;
    QScrollBar* bar = verticalScrollBar();
    QHeaderView* titles = verticalHeader();
    if (verticalScrollMode() != ScrollPerItem)
        titles->setOffset(bar->value());
    else if (bar->maximum() > 0 && bar->value() == bar->maximum())
        titles->setOffsetToLastSection();
    else
        titles->setOffsetToSectionPosition(bar->value());
}

// Puts titles aside over a model of rows empty rows, so that they keep (or drop) their sections.
void RowsView::setAside(RowsHeader* header, int rows)
{
    m_swapping = true;
    // Zero rows empties the titles for use as the spare; otherwise the count equals their own, so
    // the sections can stay.
    FixedRows* under = rows > 0 ? m_keptRows : m_noRows;
    under->rows = rows;
    QItemSelectionModel* own = header->selectionModel();
    header->setModel(under);
    if (own && own != selectionModel() && own->parent() == header)
        delete own;
    m_swapping = false;
}

GridView::GridView(DataGrid* grid) : RowsView(grid), m_grid(grid)
{
    setVerticalScrollBar(new GridScrollBar(Qt::Vertical, this));
}

// Tab moves through the cells, but at the last one it leaves the grid instead of going round to
// the first, and Shift+Tab does the same at the first. The base QWidget version is called there
// because QTableView's would wrap.
bool GridView::focusNextPrevChild(bool next)
{
    const QModelIndex current = currentIndex();
    if (tabKeyNavigation() && current.isValid() && model()) {
        // The end the cursor would wrap over: the last shown cell going forward, the first back.
        const QHeaderView* columns = horizontalHeader();
        int edgeColumn = -1;
        for (int v = 0; v < columns->count(); ++v) {
            // Looked for in the order shown, not the model's, since columns can be moved. With the
            // last column hidden, the one before it is the edge.
            const int logical = columns->logicalIndex(next ? columns->count() - 1 - v : v);
            if (!isColumnHidden(logical)) {
                edgeColumn = logical;
                break;
            }
        }
        const int edgeRow = next ? model()->rowCount(rootIndex()) - 1 : 0;
        if (current.row() != edgeRow || current.column() != edgeColumn)
            return QTableView::focusNextPrevChild(next);
    }
    return QWidget::focusNextPrevChild(next);
}

// Keeps the target cell clear of the frozen columns, which cover the left of the view and which
// QTableView knows nothing of.
void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int frozen = m_grid->frozenWidth();
    if (frozen <= 0 || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    // A frozen column is always in sight: only the rows scroll.
    if (m_grid->frozenLogicals().contains(index.column())) {
        bar->setValue(before);
        return;
    }
    const int left = visualRect(index).left();
    // A cell brought to 40 under frozen columns 100 wide is still covered by 60, and the bar goes
    // back by that much.
    if (left < frozen)
        bar->setValue(bar->value() - (frozen - left));
}

// ------------------------------------------------------------------------------ GridHeader

GridHeader::GridHeader(DataGrid* grid, QTableView* view)
    : QHeaderView(Qt::Horizontal, view), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // The filter boxes are plain child widgets, so they must be put back over their columns
    // whenever a section changes size or place.
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::positionEditors);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::positionEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::positionEditors);
}

int GridHeader::filterHeight() const
{
    return m_filterVisible ? m_filterHeight : 0;
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The second title row is counted before the filter row is added: 24 becomes 48, and with a
    // box of 22 the whole is 70.
    if (m_grid->hasTitleGroups())
        s.rheight() *= 2;
    s.rheight() += filterHeight();
    return s;
}

QString GridHeader::groupOf(int logical) const
{
    const int column = m_grid->gridColumnOfLogical(logical);
    return column >= 0 ? m_grid->columns()[column].group : QString();
}

// The rectangle of the upper title that covers this section and its neighbours. It follows the
// columns as shown, so a column of another group moved in between splits the title in two.
QRect GridHeader::groupSpan(int logical, const QRect& titleRect) const
{
    const QString group = groupOf(logical);
    int first = visualIndex(logical);
    int last = first;
    // Neighbours shown under the same upper title, hidden sections skipped.
    for (int v = first - 1; v >= 0; --v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (groupOf(l) != group)
            break;
        first = v;
    }
    for (int v = last + 1; v < count(); ++v) {
        const int l = logicalIndex(v);
        if (isSectionHidden(l))
            continue;
        if (groupOf(l) != group)
            break;
        last = v;
    }
    const int left = sectionViewportPosition(logicalIndex(first));
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(left, titleRect.top(), right - left, titleRect.height() / 2);
}

// Where the caption is written within its span. In the main title row the part under the frozen
// columns is left out: a span from 20 to 219 with an edge at 100 is captioned from 100. A span
// wholly covered gives an invalid rectangle, which paintSection tests for.
QRect GridHeader::groupCaptionRect(const QRect& span) const
{
    if (this != m_grid->m_header)
        return span;
    const int edge = m_grid->frozenWidth();
    if (edge <= 0 || span.left() >= edge)
        return span;
    QRect out = span;
    out.setLeft(edge);
    return out;
}

void GridHeader::setFilterVisible(bool visible)
{
    if (m_filterVisible == visible)
        return;
    m_filterVisible = visible;
    // Measured once, on a box made and dropped on the spot, so that the height is known before any
    // real box exists.
    if (visible && m_filterHeight == 0)
        m_filterHeight = QLineEdit(this).sizeHint().height();
    rebuildEditors();
    updateGeometry();
}

// Makes one filter box for each source column that the grid shows in a column of its own. Where
// two grid columns share a source column, the first gets the box.
void GridHeader::rebuildEditors()
{
    QHash<int, QString> wanted; // logical section -> field
    if (m_filterVisible) {
        for (int i = 0; i < m_grid->columnCount(); ++i) {
            const int logical = m_grid->sourceColumn(i);
            if (logical >= 0 && !wanted.contains(logical))
                wanted.insert(logical, m_grid->columns()[i].field);
        }
    }
    // If the boxes already fit the columns they are only moved into place. Deleting them would
    // take the focus and the cursor from the one being typed in.
    bool same = wanted.size() == m_editors.size();
    for (auto it = wanted.constBegin(); same && it != wanted.constEnd(); ++it) {
        QLineEdit* e = m_editors.value(it.key());
        same = e && e->property("field").toString() == it.value();
    }
    if (same) {
        positionEditors();
        return;
    }
    qDeleteAll(m_editors);
    m_editors.clear();
    if (!m_filterVisible)
        return;
    for (int i = 0; i < m_grid->columnCount(); ++i) {
        const int logical = m_grid->sourceColumn(i);
        if (logical < 0 || m_editors.contains(logical))
            continue;
        auto* edit = new FilterBox(this);
        const QString field = m_grid->columns()[i].field;
        edit->setObjectName(QStringLiteral("filter_") + field);
        edit->setProperty("field", field);
        // Set before the signal is connected, so that filling in the present filter does not count
        // as typing and start another filtering.
        edit->setText(m_grid->filterText(field));
        connect(edit, &QLineEdit::textChanged, this, [this, logical](const QString& text) {
            Q_EMIT filterEdited(logical, text);
        });
        edit->installEventFilter(this);
        m_editors.insert(logical, edit);
    }
    positionEditors();
}

QLineEdit* GridHeader::editor(int logical) const
{
    return m_editors.value(logical);
}

bool GridHeader::eventFilter(QObject* watched, QEvent* event)
{
    // Tabbing can reach a box that is scrolled out of view; its column is then brought into sight.
    // The event is only watched and still goes on to the box.
    if (event->type() == QEvent::FocusIn) {
        for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
            if (it.value() == watched) {
                bringIntoSight(it.key());
                break;
            }
        }
    }
    return QHeaderView::eventFilter(watched, event);
}

void GridHeader::bringIntoSight(int logical)
{
    auto* view = qobject_cast<QAbstractItemView*>(parentWidget());
    // The frozen view's titles never scroll.
    if (!view || view != m_grid->view() || isSectionHidden(logical))
        return;
    QScrollBar* bar = view->horizontalScrollBar();
    if (view->horizontalScrollMode() == QAbstractItemView::ScrollPerItem) {
        // Scrolled by columns: through a cell of the column, when there is a row.
        const QAbstractItemModel* rows = view->model();
        if (rows && rows->rowCount() > 0) {
            // The current row is used so that the rows stay about where they are; without a
            // current cell it is the first.
            const int row = std::max(view->currentIndex().row(), 0);
            view->scrollTo(rows->index(row, logical));
        }
        return;
    }
    // Scrolled by pixels: the box between the frozen columns and the right edge.
    const int start = sectionPosition(logical);
    const int end = start + sectionSize(logical);
    const int left = bar->value() + m_grid->frozenWidth();
    const int right = bar->value() + view->viewport()->width();
    // With the bar at 300 and 100 frozen, a column starting at 350 is 50 short of 400, so the bar
    // goes to 250.
    if (start < left)
        bar->setValue(bar->value() - (left - start));
    else if (end > right)
        bar->setValue(bar->value() + std::min(end - right, start - left));
}

void GridHeader::positionEditors()
{
    const int h = filterHeight();
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const int logical = it.key();
        QLineEdit* edit = it.value();
        // A hidden column, or one the model no longer has, must not leave its box standing over
        // another column.
        if (isSectionHidden(logical) || logical >= count()) {
            edit->hide();
            continue;
        }
        edit->setGeometry(sectionViewportPosition(logical), height() - h, sectionSize(logical), h);
        edit->show();
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // The strip for the filter box is left out of the painting, since the box is a widget lying
    // over it.
    const QRect titleRect = rect.adjusted(0, 0, 0, -filterHeight());
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    opt.rect = titleRect;
    initStyleOptionForIndex(&opt, logicalIndex);
    if (m_grid->hasTitleGroups() && !groupOf(logicalIndex).isEmpty()) {
        // The upper title is drawn over the whole span, each section painting its own part.
        QStyleOptionHeaderV2 upper = opt;
        upper.rect = groupSpan(logicalIndex, titleRect);
        upper.text = groupOf(logicalIndex);
        upper.sortIndicator = QStyleOptionHeader::None;
        upper.position = QStyleOptionHeader::Middle;
        painter->save();
        // Each section draws the complete caption but may touch only its own width, so the pieces
        // join into one text across the columns whatever part is repainted.
        painter->setClipRect(QRect(rect.left(), titleRect.top(), rect.width(), upper.rect.height()));
        const QRect captionRect = groupCaptionRect(upper.rect);
        if (captionRect == upper.rect) {
            style()->drawControl(QStyle::CE_Header, &upper, painter, this);
        } else {
            // The band runs on from under the frozen columns: its caption stands over the part
            // that scrolls, as the frozen part's own title row shows it over the rest.
            QStyleOptionHeaderV2 caption = upper;
            upper.text.clear();
            style()->drawControl(QStyle::CE_HeaderSection, &upper, painter, this);
            caption.rect = captionRect;
            if (captionRect.isValid())
                style()->drawControl(QStyle::CE_HeaderLabel, &caption, painter, this);
        }
        painter->restore();
        // What the upper half leaves is for the column's own title; of an odd height of 49 that is
        // 25, so no line of pixels stays unpainted.
        opt.rect = QRect(rect.left(), titleRect.top() + upper.rect.height(), rect.width(),
                         titleRect.height() - upper.rect.height());
    }
    // The marker QHeaderView would draw is dropped, as the grid's own sort keys, which can be
    // several, decide it below.
    opt.sortIndicator = QStyleOptionHeader::None;
    const int column = m_grid->gridColumnOfLogical(logicalIndex);
    if (column >= 0) {
        const QString field = m_grid->columns()[column].field;
        const auto keys = m_grid->m_sortKeys;
        for (int k = 0; k < keys.size(); ++k) {
            if (keys[k].field != field)
                continue;
            // The grid shows "down" for ascending, as the sort marker does.
            opt.sortIndicator = keys[k].order == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                    : QStyleOptionHeader::SortUp;
            // With several keys each title tells its rank, as "Date 2" for the second; with a
            // single key the arrow is enough.
            if (keys.size() > 1)
                opt.text += QStringLiteral(" %1").arg(k + 1);
        }
    }
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

// A layout that leaves every section as it was stops short of the base class's full layout and its
// repaint. The shape is taken before and after the sections are brought up to date, and only a
// difference leads to the full way.
void GridHeader::doItemsLayout()
{
    if (orientation() != Qt::Horizontal) {
        QHeaderView::doItemsLayout();
        return;
    }
    const std::vector<int> before = sectionsShape();
    initializeSections();
    if (sectionsShape() != before) {
        QHeaderView::doItemsLayout();
        return;
    }
    updateGeometries();
}

// What the title row draws from the sections: their number, the scroll offset, and each
// section's place, size and whether it is hidden.
std::vector<int> GridHeader::sectionsShape() const
{
    const int n = count();
    std::vector<int> shape;
    shape.reserve(size_t(n) * 3 + 3);
    shape.push_back(n);
    shape.push_back(offset());
    shape.push_back(length());
    for (int logical = 0; logical < n; ++logical) {
        shape.push_back(visualIndex(logical));
        shape.push_back(sectionSize(logical));
        shape.push_back(isSectionHidden(logical) ? 1 : 0);
    }
    return shape;
}

QRegion GridHeader::visualRegionForSelection(const QItemSelection& selection) const
{
    // Without highlighting a selection changes nothing in the titles, so an empty region spares
    // their repaint; currentChanged below is skipped for the same reason.
    return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
}

void GridHeader::currentChanged(const QModelIndex& current, const QModelIndex& old)
{
    if (highlightSections())
        QHeaderView::currentChanged(current, old);
}

void GridHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    positionEditors();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    // Kept because a section's click signal does not carry the Shift and Ctrl keys. Stored before
    // the base class handles the press, which may already send signals.
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
}

// ------------------------------------------------------------------------------ GridScrollBar

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

// What the style draws the bar from, but the range itself: its rectangle, state, palette and
// direction, where each part lies (the handle's place and size follow from value, range and
// page step) and whether the value stands at either end or the bar has nowhere to go.
std::vector<int> GridScrollBar::look() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The slider's value enters only as standing at an end or not, and the palette as the two
    // halves of its 64-bit key. Numbers that do not show are thus left out, and a new range with
    // the same picture compares equal.
    std::vector<int> out{int(opt.state), int(opt.direction), int(opt.orientation), int(opt.subControls),
                         int(opt.activeSubControls), int(opt.upsideDown), int(opt.sliderValue == opt.minimum),
                         int(opt.sliderValue == opt.maximum), int(opt.minimum == opt.maximum),
                         int(opt.palette.cacheKey() & 0x7fffffff), int(opt.palette.cacheKey() >> 32)};
    for (const QStyle::SubControl part : {QStyle::SC_ScrollBarGroove, QStyle::SC_ScrollBarSlider, QStyle::SC_ScrollBarAddPage,
                                          QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddLine,
                                          QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast}) {
        const QRect r = style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, this);
        out.insert(out.end(), {r.x(), r.y(), r.width(), r.height()});
    }
    const QRect r = opt.rect;
    out.insert(out.end(), {r.x(), r.y(), r.width(), r.height()});
    return out;
}

void GridScrollBar::paintEvent(QPaintEvent* event)
{
    // Noted at every painting, so that sliderChange compares with what is really on the screen.
    m_drawn = look();
    QScrollBar::paintEvent(event);
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // A range that grows by a few rows out of many thousands often leaves the handle on the same
    // pixels, and then no repaint is asked for. Before the first painting m_drawn is empty and
    // there is nothing to compare with. Transient bars go to the base class.
    if (change == SliderRangeChange && !m_drawn.empty() && isVisible()) {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        if (!style()->styleHint(QStyle::SH_ScrollBar_Transient, &opt, this) && look() == m_drawn)
            return;
    }
    QScrollBar::sliderChange(change);
}

// ------------------------------------------------------------------------------ FooterBar

FooterBar::FooterBar(DataGrid* grid) : QWidget(grid), m_grid(grid)
{
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize FooterBar::sizeHint() const
{
    return {100, fontMetrics().height() + 8};
}

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    for (int i : m_grid->visibleColumns()) {
        QRect shown;
        // The cell is the full rectangle and shown the part in sight. Text is laid out in the
        // first and clipped to the second, so a cell partly covered is cut off instead of
        // squeezed.
        const QRect cell = m_grid->footerCellRect(i, &shown);
        if (shown.isEmpty())
            continue;
        p.setClipRect(shown);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const Column& c = m_grid->columns()[i];
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
        // Counts and sums stand to the right like the numbers above them, other footer texts to
        // the left.
        if (c.footer == Footer::Count || c.footer == Footer::Sum)
            align = Qt::AlignRight | Qt::AlignVCenter;
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(cell.adjusted(3, 0, -3, 0), int(align), m_grid->footerText(i));
    }
}

// ------------------------------------------------------------------------------ FindDialog

FindDialog::FindDialog(DataGrid* grid) : QDialog(grid), m_grid(grid)
{
    setWindowTitle(QStringLiteral("查找"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("FindText"));
    m_column = new QComboBox(this);
    m_column->setObjectName(QStringLiteral("FindColumn"));
    m_match = new QComboBox(this);
    m_match->setObjectName(QStringLiteral("FindMatch"));
    // The order of the entries has to be that of FindOptions::Match, since findNext turns the
    // chosen position straight into that value.
    m_match->addItems({QStringLiteral("部分匹配"), QStringLiteral("整体匹配"), QStringLiteral("从开头匹配")});
    m_case = new QCheckBox(QStringLiteral("区分大小写"), this);
    auto* next = new QPushButton(QStringLiteral("查找下一个"), this);
    next->setObjectName(QStringLiteral("FindNext"));
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(next, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), m_text);
    form->addRow(QStringLiteral("查找范围："), m_column);
    form->addRow(QStringLiteral("匹配方式："), m_match);
    form->addRow(QString(), m_case);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(next);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addLayout(buttons);
}

// Fills the list with the columns shown now and keeps the choice by field name, as its position
// may have changed. If the chosen column is no longer shown, the choice falls back to all columns.
void FindDialog::refreshColumns()
{
    const QString current = m_column->currentData().toString();
    m_column->clear();
    // The empty field stands for all columns, and its place at the top is what the fallback to 0
    // below counts on.
    m_column->addItem(QStringLiteral("所有列"), QString());
    for (int i : m_grid->visibleColumns())
        m_column->addItem(m_grid->columns()[i].title, m_grid->columns()[i].field);
    const int at = m_column->findData(current);
    m_column->setCurrentIndex(at < 0 ? 0 : at);
}

// Hands the dialog's settings to the grid, which does the search; the dialog keeps no position of
// its own. An empty text does nothing, and a search without result is told in a message over this
// dialog.
void FindDialog::findNext()
{
    FindOptions o;
    o.text = m_text->text();
    if (o.text.isEmpty())
        return;
    o.field = m_column->currentData().toString();
    o.match = FindOptions::Match(m_match->currentIndex());
    o.caseSensitive = m_case->isChecked();
    if (!m_grid->findNext(o))
        msg::info(QStringLiteral("没有找到“%1”").arg(o.text), msg::kInfoCaption, this);
}

} // namespace grid
