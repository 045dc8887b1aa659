/*
 * Shows rows in a table with titles, filters, sort keys, a footer and, if wanted, columns frozen
 * at the left. Rows reach the built-in model as plain lists or as a packed column store, and a
 * proxy filters and sorts them before the views and the footer use them. The grid keeps its own
 * ordered column list and, beside it, the model column behind each entry; a new source or column
 * list first resolves those pairs and then lays the header out, because layout, filters, sorting
 * and sums look columns up through them. Moves and resizes in the header flow back into the column
 * list, except while a flag marks them as the grid's own. The frozen columns are a second view
 * over the same proxy and selection, copied from the main header. Footer texts are only marked
 * stale by a change and worked out when next asked for.
 */
#include "platform/grid/DataGrid.h"
#include "platform/grid/BackgroundRead.h"

#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/ColumnStore.h"
#include "platform/grid/GridParts.h"
#include "platform/grid/KeptRows.h"
#include "platform/grid/OpenEditors.h"
#include "platform/grid/PlainCells.h"
#include "platform/grid/RowReader.h"
#include "platform/grid/SideRead.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QStringEncoder>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <sqlite3.h>
#include <new>
#include <sys/mman.h>

namespace grid {

// ------------------------------------------------------------------------------ values

bool isNumber(const QVariant& value)
{
    // A QVariant can have a numeric type and still be null, so the null test keeps a typed but
    // empty value from counting as a number. Types not listed, bool among them, are not numbers
    // here.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

// Null and non-finite values give an empty text, and values that are not numbers keep their own
// text. A negative number of decimals means that no fixed count of places is asked for; more than
// 4 are cut to 4 where the money types do the formatting.
QString valueText(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!isNumber(value))
        return value.toString();
    // Whole-number types go through the money type only when places are asked for. With decimals
    // at 0 or below they print as they are, so their size does not matter.
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        if (decimals > 0)
            return money::Figure::fromVariant(value).toString(std::min(decimals, 4));
        return value.toString();
    }
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return QString();
    // Values of 9e14 and beyond bypass Fixed4. Thus 1e15 with decimals -1 prints as
    // 1000000000000000, and with decimals 2 as 1000000000000000.00.
    if (std::fabs(d) < 9e14) {
        const money::Fixed4 f = money::Fixed4::fromDouble(d);
        if (decimals >= 0)
            return f.toString(std::min(decimals, 4));
        return money::plainText(f);
    }
    return QString::number(d, 'f', decimals >= 0 ? decimals : 0);
}

// ------------------------------------------------------------------------------ RowsModel

PackedRows::PackedRows(int columns) : m_store(std::make_shared<ColumnStore>(columns)) {}
PackedRows::~PackedRows() = default;
PackedRows::PackedRows(PackedRows&&) noexcept = default;
PackedRows& PackedRows::operator=(PackedRows&&) noexcept = default;

int PackedRows::rows() const { return m_store->rows; }

// Puts the rows of another set behind these. If the numbers of columns differ, neither set is
// changed; otherwise the other one ends up empty but ready for new rows.
void PackedRows::append(PackedRows&& later)
{
    // packRows splits its work at a multiple of kWholeRows. Tying that to the store's chunk size
    // makes the first part end on a chunk boundary before the second is joined to it.
    static_assert(kWholeRows == ColumnStore::kChunkRows);
    Q_ASSERT(later.m_store && later.m_store->columns.size() == m_store->columns.size());
    if (!later.m_store || later.m_store->columns.size() != m_store->columns.size())
        return;
    m_store->dropPartial();
    later.m_store->dropPartial();
    // A half-written last row has just been dropped, so the next value must start a row again.
    m_column = 0;
    if (m_store->rows == 0)
        m_store = std::move(later.m_store);
    else
        m_store->append(*later.m_store);
    // If its store was taken over above, the other set now holds a null pointer, which rows() and
    // put() would follow. A fresh store of the same width keeps it usable.
    later = PackedRows(int(m_store->columns.size()));
}

// Values come in cell by cell from left to right, and m_column says where the next one goes. A row
// counts only once its last column is written: with 3 columns, 7 values make 2 rows and leave
// m_column at 1.
void PackedRows::put(int type, qint64 value)
{
    ColumnStore& s = *m_store;
    // Without columns there is no cell to write to, and the wrap to the next row below would never
    // be reached.
    if (s.columns.empty())
        return;
    if (m_column == 0)
        s.room();
    s.put(m_column, type, value);
    if (++m_column == int(s.columns.size())) {
        m_column = 0;
        ++s.rows;
    }
}

PackedRows& PackedRows::text(QByteArrayView utf8)
{
    // The cell itself holds just the number that keep returns; packedValue and packedText hand
    // that number to the store to get the bytes back.
    put(SQLITE_TEXT, m_store->keep(utf8.data(), std::size_t(utf8.size())));
    return *this;
}

PackedRows& PackedRows::text(const QString& v)
{
    // Encoded into one buffer kept for every text, then copied into the store.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // requiredSpace is an upper bound, so the buffer may be longer than the text. The pointer
    // returned by the encoder marks where the bytes really end.
    m_utf8.resize(encoder.requiredSpace(v.size()));
    char* end = encoder.appendToBuffer(m_utf8.data(), v);
    return text(QByteArrayView(m_utf8.constData(), end - m_utf8.constData()));
}

PackedRows& PackedRows::real(double v)
{
    qint64 bits;
    // The 64 bits of the double travel unchanged in the integer cell and packedValue copies them
    // back the same way. A plain conversion would turn 1.5 into 1.
    std::memcpy(&bits, &v, sizeof v);
    put(SQLITE_FLOAT, bits);
    return *this;
}

PackedRows& PackedRows::integer(qint64 v)
{
    put(SQLITE_INTEGER, v);
    return *this;
}

PackedRows& PackedRows::null()
{
    // The type alone makes the cell null; packedValue does not look at the 0.
    put(SQLITE_NULL, 0);
    return *this;
}

// Calls write once for each row from 0 to count - 1 and returns the rows in that order. With many
// rows the second half is handed to a side part and joined only after the first half is written,
// so write must not rely on the order of its calls and should put its values only into the set it
// is given.
PackedRows packRows(const QSqlDatabase& db, int columns, std::size_t count,
                    const std::function<void(PackedRows& out, std::size_t row)>& write)
{
    PackedRows out(columns);
    constexpr std::size_t kWhole = PackedRows::kWholeRows;
    // A few thousand rows are written sooner than a side part starts.
    if (count < 16 * kWhole) {
        for (std::size_t i = 0; i < count; ++i)
            write(out, i);
        return out;
    }
    // Rounded down so that the first part is made of whole chunks. If kWhole were 256, 10000 rows
    // would give 10000 / 2 / 256 * 256 = 4864 here and leave 5136 for the side part.
    const std::size_t half = count / 2 / kWhole * kWhole;
    // Declared before the side part, which refers to it: locals go in reverse order, so these rows
    // outlive the side part even if write throws in the loop below.
    PackedRows later(columns);
    SideRead side(db, [&later, &write, half, count](const QSqlDatabase&) {
        for (std::size_t i = half; i < count; ++i)
            write(later, i);
    });
    for (std::size_t i = 0; i < half; ++i)
        write(out, i);
    // The later rows may be touched only after the join. Appending them then puts rows from half
    // onwards behind rows 0 to half - 1.
    side.join();
    out.append(std::move(later));
    return out;
}

// The model's rows: a store that loads of unchanged data share; the sums the loader made of them.
struct RowsModel::Packed {
    // Const because others may hold the same store: an edited cell goes into m_edits and is laid
    // over the store when read.
    std::shared_ptr<const ColumnStore> store;
    // Pairs of a model column and its sum. A column missing from the list is summed when
    // headerData is asked for it, while a listed column with an empty sum is taken as having none.
    std::vector<std::pair<int, std::optional<money::Fixed4>>> sums;
};

namespace {
// The fields whose sums the RowsModel::loadRows that DataGrid::loadRows makes has its loader work out.
const QStringList* g_summed = nullptr;
} // namespace

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

// A snapshot of the model's content that putBack can restore. The Qt containers are implicitly
// shared and the store is held by pointer, so taking one copies no rows, and later edits in the
// model do not reach it.
struct RowsModel::Held {
    QStringList fields;
    QList<QVariantList> rows;
    std::shared_ptr<const ColumnStore> store;
    // The key of an edited cell is row * number of fields + column. With 5 fields, row 2 and
    // column 3 give 13.
    QHash<qint64, QVariant> edits;
};

std::shared_ptr<const RowsModel::Held> RowsModel::held() const
{
    return std::make_shared<const Held>(Held{m_fields, m_rows, m_packed ? m_packed->store : nullptr, m_edits});
}

void RowsModel::putBack(const std::shared_ptr<const Held>& content)
{
    beginResetModel();
    m_fields = content->fields;
    m_rows = content->rows;
    m_edits = content->edits;
    // A snapshot carries no ready sums, so the list starts empty and headerData adds a column up
    // when asked.
    m_packed = content->store ? std::make_unique<Packed>(Packed{content->store}) : nullptr;
    endResetModel();
}

RowsModel::~RowsModel()
{
    // The store is let go explicitly while this object lives. Left to the members' own
    // destruction, it would go after the body has ended and this object with it.
    const RowsClosing closing;
    m_packed.reset();
}

int RowsModel::packedRows() const { return m_packed ? m_packed->store->rows : 0; }

// Rows do not survive a new list of fields: packed cells and edit keys are both placed by the
// number of fields and could not be read under another one.
void RowsModel::setFields(const QStringList& fields)
{
    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    dropPacked();
    endResetModel();
}

void RowsModel::setRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    dropPacked();
    endResetModel();
}

void RowsModel::setRows(PackedRows rows)
{
    std::shared_ptr<ColumnStore> store = std::move(rows.m_store);
    if (store)
        store->done();
    beginResetModel();
    m_rows.clear();
    dropPacked();
    // Packed rows are taken only if they have exactly one column for each field, so the fields
    // must be set first. With a mismatch, or with no rows, the model ends up empty.
    if (store && store->rows > 0 && int(store->columns.size()) == int(m_fields.size()))
        m_packed = std::make_unique<Packed>(Packed{std::move(store), {}});
    endResetModel();
}

void RowsModel::appendRow(const QVariantList& row)
{
    // Plain lists can grow, so packed rows are turned into them first. This must come before the
    // insert is announced: m_rows is empty while rows are packed, and the new row would be
    // announced at position 0.
    unpack();
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void RowsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    dropPacked();
    endResetModel();
}

// The edits go with the packed rows. They are known only by cell position and would otherwise show
// up on whatever packed rows come next.
void RowsModel::dropPacked()
{
    m_packed.reset();
    m_edits.clear();
}

// Turns packed rows into plain lists with the edits already applied. No signal is sent, since the
// number of rows and their values stay the same for a view.
void RowsModel::unpack()
{
    if (packedRows() == 0)
        return;
    QList<QVariantList> rows;
    rows.reserve(packedRows());
    for (int r = 0; r < packedRows(); ++r) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int c = 0; c < m_fields.size(); ++c)
            row << packedValue(r, c);
        rows << row;
    }
    // Only now, because packedValue reads both the store and the edits in the loop above.
    dropPacked();
    m_rows = std::move(rows);
}

// An edited value wins over the stored one. There is no range check here: the callers make sure
// that packed rows exist and that the cell lies inside them.
QVariant RowsModel::packedValue(int row, int column) const
{
    if (!m_edits.isEmpty())
        if (auto it = m_edits.constFind(qint64(row) * m_fields.size() + column); it != m_edits.constEnd())
            return *it;
    const ColumnStore& store = *m_packed->store;
    const auto [type, value] = store.cell(row, column);
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(value));
    case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &value, sizeof d);
        return QVariant(d);
    }
    case SQLITE_TEXT: {
        const auto [bytes, size] = store.bytes(value);
        return QVariant(QString::fromUtf8(bytes, qsizetype(size)));
    }
    case SQLITE_BLOB: {
        const auto [bytes, size] = store.bytes(value);
        return QVariant(QByteArray(bytes, qsizetype(size)));
    }
    default:
        // A null cell becomes a null QString and thus a valid QVariant, unlike the invalid one
        // that data returns for a cell outside the rows.
        return QVariant(QMetaType::fromType<QString>());
    }
}

// Lends the UTF-8 bytes of a text cell without building a QString. It returns false for plain
// rows, for cells that are not text and for edited cells, whose value has to come from data. The
// bytes are not owned by the result and must not be kept past a change of the rows.
bool RowsModel::packedText(int row, int column, QByteArrayView& bytes) const
{
    if (!m_packed || row < 0 || row >= packedRows() || column < 0 || column >= m_fields.size())
        return false;
    if (!m_edits.isEmpty() && m_edits.contains(qint64(row) * m_fields.size() + column))
        return false;
    const ColumnStore& store = *m_packed->store;
    const auto [type, value] = store.cell(row, column);
    if (type != SQLITE_TEXT)
        return false;
    const auto [p, n] = store.bytes(value);
    bytes = QByteArrayView(p, qsizetype(n));
    return true;
}



void RowsModel::loadRows(const QSqlDatabase& db, const db::RowsQuery& query)
{
    // Copied here and captured by value, because g_summed points to a local list of
    // DataGrid::loadRows and the reading function must not depend on it.
    const QStringList summed = g_summed ? *g_summed : QStringList();
    // The new rows are taken only once the read has returned. If it throws, take is not reached
    // and the model keeps what it had.
    take(readAway<ReadRows>(db, [query, summed](const QSqlDatabase& reader) {
        ReadRows read = readStatement(reader, query);
        addSums(read, summed);
        return read;
    }));
}

void RowsModel::take(ReadRows&& read)
{
    // Fields and rows change within one reset, so no view sees new titles over old rows. A read
    // without a store leaves the fields with no rows.
    beginResetModel();
    m_fields = std::move(read.fields);
    m_rows.clear();
    m_edits.clear();
    m_packed = read.packed ? std::make_unique<Packed>(Packed{std::move(read.packed), std::move(read.sums)}) : nullptr;
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_packed ? packedRows() : int(m_rows.size()));
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (m_packed)
        return index.row() < packedRows() && index.column() < m_fields.size() ? packedValue(index.row(), index.column())
                                                                              : QVariant();
    if (index.row() >= m_rows.size())
        return QVariant();
    const QVariantList& row = m_rows.at(index.row());
    // A plain row may be shorter than the list of fields; the cells past its end read as empty.
    return index.column() < row.size() ? row.at(index.column()) : QVariant();
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (m_packed) {
        if (index.row() >= packedRows() || index.column() >= m_fields.size())
            return false;
        // The shared store stays as it is. From the first edit on, headerData offers no ready sum
        // for any column while these packed rows last.
        m_edits.insert(qint64(index.row()) * m_fields.size() + index.column(), value);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (index.row() >= m_rows.size())
        return false;
    QVariantList& row = m_rows[index.row()];
    // Fills a short row up so that the index exists: a row of 2 values written at column 4 first
    // gets 3 empty ones and then has 5.
    while (row.size() <= index.column())
        row.append(QVariant());
    row[index.column()] = value;
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    // There are three answers. An invalid value means that no ready sum is offered and the cells
    // have to be added up, a whole number is the sum in the units of Fixed4, and false means that
    // the column has no sum.
    if (orientation == Qt::Horizontal && role == kPackedSumRole) {
        // Packed rows not edited: their sum as they are (the loader's where it made one).
        if (!m_packed || !m_edits.isEmpty() || section < 0 || section >= m_fields.size())
            return {};
        const auto& sums = m_packed->sums;
        const auto given = std::find_if(sums.cbegin(), sums.cend(), [section](const auto& s) { return s.first == section; });
        const std::optional<money::Fixed4> sum = given != sums.cend() ? given->second : sumOf(*m_packed->store, section);
        return sum ? QVariant(qlonglong(sum->units())) : QVariant(false);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------------------------ DataGrid

namespace {
// One guard serves all grids. It lives in a function so that it is built on first use and can be
// set before a grid exists; until then it is empty and nothing is asked.
std::function<bool(QWidget*)>& chooserGuard()
{
    static std::function<bool(QWidget*)> guard;
    return guard;
}
} // namespace

DataGrid::DataGrid(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_view = new GridView(this);
    m_header = new GridHeader(this, m_view);
    m_view->setHorizontalHeader(m_header);
    setCellDelegates([](QAbstractItemView* view) { return new PlainCellDelegate(view); });
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    // Sorting runs through the proxy's list of keys, set from title clicks. The view's own sorting
    // knows a single column and would compete with it.
    m_view->setSortingEnabled(false);

    m_rows = new RowsModel(this);
    m_proxy = new GridProxy(this);
    m_view->setModel(m_proxy);

    m_footer = new FooterBar(this);
    m_footer->hide();
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_menu = new QMenu(this);
    QAction* chooser = m_menu->addAction(QStringLiteral("设置显示列"));
    chooser->setObjectName(QStringLiteral("N_SeTtitle"));
    connect(chooser, &QAction::triggered, this, [this] { SeTtitle(); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), m_view);
    // Works while the table or a child of it, such as a cell editor, has the focus, so several
    // grids in one window can each have the same shortcut.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_titleSort)
            return;
        const int column = gridColumnOfLogical(logical);
        // With Ctrl held the column joins the sort keys already there instead of replacing them.
        if (column >= 0)
            titleClick(column, m_header->pressModifiers() & Qt::ControlModifier);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        // applyLayout moves sections too and sets this flag meanwhile. Without the test, the
        // column list would be put into a new order while the layout is still walking through it.
        if (!m_applying) {
            syncOrderFromHeader();
            syncFrozen();
            chainFilterEditors();
        }
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applying) {
            const int column = gridColumnOfLogical(logical);
            // Hiding a section is reported as a resize to 0. Storing that would lose the width the
            // column needs when it is shown again.
            if (column >= 0 && size > 0)
                m_columns[column].width = size;
            syncFrozen();
        }
        m_footer->update();
    });
    connect(m_header, &GridHeader::filterEdited, this,
            [this](int logical, const QString& text) { filterTyped(m_header, logical, text); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        // The title row's editors and the footer cells stand at scrolled positions, so both have
        // to follow each sideways step.
        m_header->positionEditors();
        m_footer->update();
        // An upper title running on from under the frozen columns centres its caption on what
        // shows of it: the scrolled title row is drawn anew, not shifted.
        if (frozenWidth() > 0 && hasTitleGroups())
            m_header->viewport()->update();
    });

    // A new filter, a row added or removed or the rows read again reset the rows shown; the
    // current cell stays on its row when still shown (found by its key after a new read), else
    // the first row becomes current. It is set again once every view (and its titles, which
    // clear the shared selection) has been reset.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_view->currentIndex();
        // Kept as a row of the source, because the numbers of shown rows change with sorting and
        // filtering. After the reset the row is tried first, and the key only when the row leads
        // nowhere.
        m_keptRow = current.isValid() ? m_proxy->sourceRow(current.row()) : -1;
        m_keptColumn = current.column();
        m_keptKey = keyAt(m_keptRow);
    });
    connect(m_proxy, &GridProxy::rowsReset, this, [this] {
        int row = m_proxy->carriedSourceRow(std::exchange(m_keptRow, -1));
        if (const QVariant key = std::exchange(m_keptKey, QVariant()); row < 0 && key.isValid()) {
            // The key search yields a row as shown. It is turned back into a source row so that
            // both ways end in the same mapping below.
            const int shown = rowOfKey(key);
            row = shown >= 0 ? m_proxy->sourceRow(shown) : -1;
        }
        if (row >= 0 && m_source) {
            const QModelIndex shown = m_proxy->mapFromSource(m_source->index(row, m_keptColumn));
            if (shown.isValid())
                m_view->setCurrentIndex(shown);
        }
        if (!m_view->currentIndex().isValid() && !m_applying) {
            // Where the rows were scrolled to stays.
            const bool scrolls = m_view->hasAutoScroll();
            m_view->setAutoScroll(false);
            setCurrentRow(0);
            m_view->setAutoScroll(scrolls);
        }
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &GridProxy::cellEdited, this, [this](int row, int sourceColumn, const QVariant& value) {
        // The proxy reports a model column, while grid columns are numbered in display order. The
        // field name is what both have in common.
        const QString field = m_source ? m_source->headerData(sourceColumn, Qt::Horizontal).toString() : QString();
        editTyped(row, field, value);
    });
    // Edits held while the operator typed into another cell go once that editor has closed.
    connect(m_view, &RowsView::editorClosed, this, &DataGrid::queueHandOver);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::markFooterDirty);

    // Double clicks arrive at the viewport, not at the view, and a resize or move of the viewport
    // or the header changes where the frozen view has to lie. eventFilter handles both.
    m_view->viewport()->installEventFilter(this);
    m_header->installEventFilter(this);
    // Comes last because it runs sourceReset, which needs the view, the header, the proxy and the
    // footer in place.
    setModel(m_rows);
}

DataGrid::~DataGrid()
{
    // The view and its header call back into the grid (titles, columns, footer) while they go:
    // they go first, while the grid's members are still whole.
    m_view->viewport()->removeEventFilter(this);
    m_header->removeEventFilter(this);
    disconnect(m_header, nullptr, this, nullptr);
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_view->horizontalScrollBar(), nullptr, this, nullptr);
    if (m_frozen) {
        disconnect(m_frozenHeader, nullptr, this, nullptr);
        disconnect(m_frozen, nullptr, this, nullptr);
        // Each pointer is cleared as soon as its object is gone, because functions that may still
        // be called while the rest goes test it, for example frozenWidth with m_frozen and
        // markFooterDirty with m_footer.
        delete m_frozen;
        m_frozen = nullptr;
        m_frozenHeader = nullptr;
    }
    delete m_view;
    m_view = nullptr;
    m_header = nullptr;
    delete m_footer;
    m_footer = nullptr;
    // A window that read away goes: what its reads left in the heap goes back now, not after the
    // readers' quiet time. Other grids going (a picker, an entry form) leave the readers' caches
    // warm for the windows still open.
    if (m_readAway)
        windowGoes();
}

QTableView* DataGrid::view() const
{
    return m_view;
}

void DataGrid::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    // A document number column is never narrower than the longest number the books make
    // (prefix, date, operator code, sequence) in the grid's font, whatever width was asked.
    const int numberWidth = m_view->fontMetrics().horizontalAdvance(QStringLiteral("WW2026121588-8888")) + 16;
    for (Column& c : m_columns)
        if (c.title == u"单据号")
            c.width = std::max(c.width, numberWidth);
    // An empty list asks for one column per model field. resolveColumns builds them now and again
    // at each later reset of the source.
    m_autoColumns = columns.isEmpty();
    // Has to come first: applyLayout and applySort find the model columns in the list that is
    // filled here.
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
    m_header->updateGeometry(); // one or two title rows
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    // The connections are kept so that exactly those to the old model can be cut. Otherwise a
    // model no longer shown could still make the grid lay itself out anew.
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_source = model;
    // The header takes its sections from the proxy, so the proxy needs the model before
    // sourceReset arranges them.
    m_proxy->setSourceModel(model);
    if (model) {
        m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsRemoved, this, &DataGrid::sourceReset);
        // The horizontal titles of the model are the field names by which columns are paired, so a
        // change in them is treated like a new model.
        m_sourceConnections << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                       [this](Qt::Orientation o, int, int) {
                                           if (o == Qt::Horizontal)
                                               sourceReset();
                                       });
    }
    sourceReset();
}

void DataGrid::loadRows(const QSqlDatabase& db, const db::RowsQuery& query)
{
    // Another model may have been set since; the rows go into the built-in one, so that one is
    // shown again first.
    if (m_source != m_rows)
        setModel(m_rows);
    // The footer's sums are worked out where the rows are read.
    QStringList summed;
    // Footers with a footerKey are left out. Whether their column may be summed at all depends on
    // the rows shown, which alikeSum checks later.
    for (const Column& c : m_columns)
        if (c.footer == Footer::Sum && c.footerKey.isEmpty())
            summed << c.field;
    // This pointer carries the list to RowsModel::loadRows, which has no parameter for it. It
    // refers to a local, so it is put back on the normal and on the throwing path, and to its
    // former value, not to null, so that a load inside another one leaves the outer list in place.
    const QStringList* outer = std::exchange(g_summed, &summed);
    try {
        m_rows->loadRows(db, query);
    } catch (...) {
        g_summed = outer;
        throw;
    }
    g_summed = outer;
}

// Each view gets a delegate of its own. The maker is kept because the frozen view is created later
// and asks for one then.
void DataGrid::setCellDelegates(CellDelegates make)
{
    m_cellDelegates = std::move(make);
    m_view->setItemDelegate(m_cellDelegates(m_view));
    if (m_frozen)
        m_frozen->setItemDelegate(m_cellDelegates(m_frozen));
}

void DataGrid::fetchAll()
{
    if (!m_source)
        return;
    // Some models, such as those for SQL queries, hand out rows in batches, while sums, filters
    // and searches need them all. The counter ends the loop if a model claims forever that there
    // is more.
    for (int guard = 0; guard < 1000000 && m_source->canFetchMore(QModelIndex()); ++guard)
        m_source->fetchMore(QModelIndex());
}

void DataGrid::sourceReset()
{
    // A reset that arrives while sections are being moved would start a second layout inside the
    // first.
    if (m_applying)
        return;
    fetchAll();
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
    // Filled rows always have a current one: the first, unless a row was carried over.
    if (!m_view->currentIndex().isValid())
        setCurrentRow(0);
}

// Pairs each grid column with the model column of its field, by exact name first and then without
// regard to case. Whatever hangs on the pairs is refreshed from here: the proxy's column
// information, the edit triggers, the filter editors and the filters.
void DataGrid::resolveColumns()
{
    QStringList fields;
    if (m_source) {
        for (int i = 0; i < m_source->columnCount(); ++i)
            fields << m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    if (m_autoColumns) {
        QList<Column> cols;
        for (const QString& f : fields) {
            // A field that already had a column keeps its width, visibility and other settings; a
            // new one gets its field name as title. The order is the model's.
            const int old = columnIndex(f);
            cols << (old >= 0 ? m_columns[old] : Column(f, f));
        }
        m_columns = cols;
    }
    m_sourceColumns.clear();
    QHash<int, GridProxy::ColumnInfo> info;
    for (const Column& c : m_columns) {
        int src = fields.indexOf(c.field);
        if (src < 0) {
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].compare(c.field, Qt::CaseInsensitive) == 0) {
                    src = i;
                    break;
                }
            }
        }
        // Appended even when it is -1, so that entry i always belongs to column i of m_columns.
        m_sourceColumns << src;
        // If two grid columns show the same field, the first one decides how the model column
        // looks, just as applyLayout lets the first one place it.
        if (src >= 0 && !info.contains(src))
            info.insert(src, {c.title, c.decimals, c.checkBox, c.alignment, c.editable, c.suffix});
    }
    m_proxy->setColumnInfo(info);
    // Edit triggers belong to the whole view, so a single editable column turns them on. Which
    // columns may be edited is part of the information given to the proxy above.
    const bool editing = std::any_of(m_columns.cbegin(), m_columns.cend(), [](const Column& c) { return c.editable; });
    m_view->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    if (editing)
        OpenEditors::watch(this);
    m_header->rebuildEditors();
    if (m_frozenHeader)
        m_frozenHeader->rebuildEditors();
    chainFilterEditors();
    applyFilters();
    m_footer->setVisible(hasFooter());
}

// The filters, kept by field, on the model columns of their fields.
void DataGrid::applyFilters()
{
    // A filter whose field has no model column at the moment is passed over but stays in
    // m_filterTexts, so it works again once the field is back.
    QHash<int, QString> filters;
    for (auto it = m_filterTexts.constBegin(); it != m_filterTexts.constEnd(); ++it) {
        const int src = sourceColumn(columnIndex(it.key()));
        if (src >= 0 && !it.value().isEmpty())
            filters.insert(src, it.value());
    }
    m_proxy->setFilters(filters);
}

// Arranges the header's sections in the order of m_columns and hides those without a column. For
// model columns A, B, C and grid columns C, A, section C moves from 2 to 0, which gives C, A, B; A
// already stands at 1, and B is hidden.
void DataGrid::applyLayout()
{
    m_applying = true;
    const int sections = m_header->count();
    QList<bool> used(sections, false);
    int target = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int logical = m_sourceColumns.value(i, -1);
        // A section is placed once. A second grid column on the same field would otherwise drag it
        // away from the place it has just been given.
        if (logical < 0 || logical >= sections || used[logical])
            continue;
        used[logical] = true;
        const int from = m_header->visualIndex(logical);
        if (from != target)
            m_header->moveSection(from, target);
        // Hidden columns take up a place too, so syncOrderFromHeader can read the same order back
        // from the header.
        ++target;
        // Anything narrower than 5 pixels is raised to 5, so that a column meant to be shown can
        // be seen.
        m_header->resizeSection(logical, std::max(5, m_columns[i].width));
        m_header->setSectionHidden(logical, !m_columns[i].visible || m_columns[i].barred);
    }
    for (int logical = 0; logical < sections; ++logical) {
        if (!used[logical])
            m_header->setSectionHidden(logical, true);
    }
    m_applying = false;
    // The editors, the frozen view, the tab order and the footer are all placed by the header, so
    // they follow once its sections stand.
    m_header->positionEditors();
    syncFrozen();
    chainFilterEditors();
    m_footer->update();
}

// Takes over the order after a title was dragged. A list of indices is sorted, not the columns
// themselves, so that both parallel lists can be rebuilt in the same order.
void DataGrid::syncOrderFromHeader()
{
    QList<int> order(m_columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int la = m_sourceColumns[a], lb = m_sourceColumns[b];
        // A column without a model column has no section to ask. The large offset puts such
        // columns behind the others, and adding the index keeps them in their own order.
        const int va = la >= 0 ? m_header->visualIndex(la) : 1000000 + a;
        const int vb = lb >= 0 ? m_header->visualIndex(lb) : 1000000 + b;
        return va < vb;
    });
    QList<Column> cols;
    QList<int> sources;
    for (int i : order) {
        cols << m_columns[i];
        sources << m_sourceColumns[i];
    }
    m_columns = cols;
    m_sourceColumns = sources;
    markFooterDirty();
}

// Gives -1 both for a column out of range and for one without a model column, so the -1 of an
// unknown field from columnIndex can be passed straight in.
int DataGrid::sourceColumn(int column) const
{
    return m_sourceColumns.value(column, -1);
}

// If two columns share a section, the first is returned, which is the one applyLayout placed.
int DataGrid::gridColumnOfLogical(int logical) const
{
    return logical < 0 ? -1 : int(m_sourceColumns.indexOf(logical));
}

// Compares names exactly, whereas resolveColumns and value also accept a difference in case.
int DataGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field)
            return i;
    }
    return -1;
}

// An unknown field gives 0 here, not -1. Code that has to know whether the field exists asks
// columnIndex.
int DataGrid::GetDjIndex(const QString& field) const
{
    return std::max(0, columnIndex(field));
}

// Returns grid columns in display order, not model columns. A column counts only if it also has a
// model column, and barred wins over visible.
QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].visible && !m_columns[i].barred && sourceColumn(i) >= 0)
            out << i;
    }
    return out;
}

bool DataGrid::hasTitleGroups() const
{
    for (int i : visibleColumns()) {
        if (!m_columns[i].group.isEmpty())
            return true;
    }
    return false;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    applyLayout();
    markFooterDirty();
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].width = width;
    applyLayout();
}

void DataGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    // Both lists move together, since entry i of one describes entry i of the other.
    m_columns.move(from, to);
    m_sourceColumns.move(from, to);
    applyLayout();
    markFooterDirty();
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

// The frozen view needs the same height, or its rows would no longer line up with those beside
// them.
void DataGrid::setRowHeight(int height)
{
    if (height <= 0)
        return;
    m_view->verticalHeader()->setDefaultSectionSize(height);
    if (m_frozen)
        m_frozen->verticalHeader()->setDefaultSectionSize(height);
}

int DataGrid::rowCount() const
{
    return m_proxy->rowCount();
}

// Takes the number of a row as shown. The field need not be one of the grid's columns: if it is
// not, the model's titles are searched without regard to case.
QVariant DataGrid::value(int row, const QString& field) const
{
    if (!m_source || row < 0 || row >= m_proxy->rowCount())
        return QVariant();
    int src = -1;
    const int column = columnIndex(field);
    if (column >= 0) {
        src = sourceColumn(column);
    } else {
        for (int i = 0; i < m_source->columnCount(); ++i) {
            if (m_source->headerData(i, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0) {
                src = i;
                break;
            }
        }
    }
    if (src < 0)
        return QVariant();
    // Reads the source model, not the proxy, so the caller gets the value with its type;
    // displayText gives the text on screen.
    return m_source->index(m_proxy->sourceRow(row), src).data(Qt::DisplayRole);
}

QString DataGrid::displayText(int row, int column) const
{
    const int src = sourceColumn(column);
    if (src < 0 || row < 0 || row >= m_proxy->rowCount())
        return QString();
    const QModelIndex index = m_proxy->index(row, src);
    // A check box has no text, so a tick sign stands in for it where cells are searched or
    // printed.
    if (m_columns[column].checkBox)
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return index.data(Qt::DisplayRole).toString();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Chooses the first visible column, or model column 0 when none is visible. A row out of range
// changes nothing, so row 0 can be asked for on an empty grid.
void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    const QList<int> visible = visibleColumns();
    const int src = visible.isEmpty() ? 0 : sourceColumn(visible.first());
    m_view->setCurrentIndex(m_proxy->index(row, src));
}

// If the field has no visible column, the row alone is made current, so the row asked for is still
// reached.
void DataGrid::setCurrentCell(int row, const QString& field)
{
    const int column = columnIndex(field);
    if (column < 0 || !visibleColumns().contains(column) || row < 0 || row >= m_proxy->rowCount()) {
        setCurrentRow(row);
        return;
    }
    m_view->setCurrentIndex(m_proxy->index(row, sourceColumn(column)));
}

// ------------------------------------------------------------------------------ footer

bool DataGrid::hasFooter() const
{
    for (const Column& c : m_columns) {
        if (c.footer != Footer::None)
            return true;
    }
    return false;
}

void DataGrid::markFooterDirty()
{
    // Nothing is added up here. computeFooter does the work when a text or a sum is next asked
    // for, so many changes in a row cost one calculation.
    m_footerDirty = true;
    if (m_footer)
        m_footer->update();
    // Columns are widened once the changes in hand are in: one pass for a burst of edits.
    if (!m_footerFitPending && hasFooter()) {
        m_footerFitPending = true;
        QMetaObject::invokeMethod(this, &DataGrid::fitFooterColumns, Qt::QueuedConnection);
    }
    Q_EMIT footerChanged();
}

void DataGrid::fitFooterColumns()
{
    // Cleared before the work, so that a change from here on queues a new pass.
    m_footerFitPending = false;
    if (!m_footer)
        return;
    computeFooter();
    const QFontMetrics metrics = m_footer->fontMetrics();
    for (int i : visibleColumns()) {
        const QString& text = m_footerTexts.value(i);
        const int logical = sourceColumn(i);
        if (text.isEmpty() || logical < 0)
            continue;
        // The painter's margins: 3 pixels each side and the cell's right border.
        const int needed = metrics.horizontalAdvance(text) + 7;
        // Columns only grow here; a shorter sum later leaves the width. The resize runs through
        // the header's signal, which stores the new width in m_columns and passes it on to the
        // frozen view.
        if (m_header->sectionSize(logical) < needed)
            m_header->resizeSection(logical, needed);
    }
}

// Does nothing while the last result still holds. Each column adds one text and one sum, also
// where it has no footer, so both lists can be read by column number.
void DataGrid::computeFooter() const
{
    if (!m_footerDirty)
        return;
    m_footerDirty = false;
    m_footerTexts.clear();
    m_footerSums.clear();
    const int rows = m_proxy->rowCount();
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        money::Fixed4 sum;
        QString text;
        switch (c.footer) {
        case Footer::None:
            break;
        case Footer::Text:
            text = c.footerText;
            break;
        case Footer::Count:
            text = c.footerText + QString::number(rows);
            break;
        case Footer::Sum: {
            // The footer's own places come first, then the column's, then 2. With footerDecimals
            // -1 and decimals 3 the sum is printed with 3 places.
            const int places = c.footerDecimals >= 0 ? c.footerDecimals : (c.decimals >= 0 ? c.decimals : 2);
            // No sum is shown where a value or the sum leaves what Fixed4 holds.
            if (c.footerKey.isEmpty()) {
                const std::optional<money::Fixed4> shown = m_proxy->shownSum(sourceColumn(i));
                if (!shown)
                    break;
                sum = *shown;
                text = sum.toString(std::clamp(places, 0, 4));
            } else if (const std::optional<money::Fixed4> like = alikeSum(i)) {
                sum = *like;
                text = sum.toString(std::clamp(places, 0, 4));
            }
            break;
        }
        }
        m_footerTexts << text;
        m_footerSums << sum;
    }
}

// Adds a column up only if the rows shown agree in their key field; amounts of different kinds get
// no total. Rows with a null key count neither for the test nor for the sum: keys A, null, A with
// 2, 9, 3 give 5, while keys A, B give none.
std::optional<money::Fixed4> DataGrid::alikeSum(int column) const
{
    const int src = sourceColumn(column);
    int key = -1;
    // The key is looked up among the model's fields, so it does not have to be a column of the
    // grid.
    for (int i = 0; m_source && i < m_source->columnCount(); ++i)
        if (m_source->headerData(i, Qt::Horizontal).toString().compare(m_columns[column].footerKey, Qt::CaseInsensitive) == 0)
            key = i;
    if (src < 0 || key < 0)
        return std::nullopt;
    money::Fixed4 sum;
    QVariant kind;
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const int row = m_proxy->sourceRow(r);
        const QVariant k = m_source->index(row, key).data(Qt::DisplayRole);
        if (k.isNull())
            continue;
        if (kind.isNull())
            kind = k;
        else if (k != kind)
            return std::nullopt;
        try {
            sum += money::Fixed4::fromVariant(m_source->index(row, src).data(Qt::DisplayRole));
        } catch (const money::OutOfRange&) {
            return std::nullopt;
        }
    }
    return sum;
}

QString DataGrid::footerText(int column) const
{
    computeFooter();
    // A number out of range yields an empty text, so the overload by field may pass on -1 for an
    // unknown field.
    return m_footerTexts.value(column);
}

QString DataGrid::footerText(const QString& field) const
{
    return footerText(columnIndex(field));
}

money::Fixed4 DataGrid::footerSum(const QString& field) const
{
    computeFooter();
    return m_footerSums.value(columnIndex(field));
}

// ------------------------------------------------------------------------------ filter row

void DataGrid::setFilterRowVisible(bool visible)
{
    // With the row gone its filters go too; otherwise rows would stay hidden by a filter that can
    // no longer be seen.
    if (!visible)
        m_filterTexts.clear();
    m_header->setFilterVisible(visible);
    if (m_frozenHeader)
        m_frozenHeader->setFilterVisible(visible);
    chainFilterEditors();
    applyFilters();
    // This slot is protected in the view, so it is called by name. It makes the view give the
    // title row its new height at once.
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

bool DataGrid::filterRowVisible() const
{
    return m_header->filterVisible();
}

void DataGrid::setFilterText(const QString& field, const QString& text)
{
    const int src = sourceColumn(columnIndex(field));
    // Where an editor exists, the text takes the same path as typing: the header's signal leads to
    // filterTyped, which stores and applies it. That way the text shown and the filter in force
    // agree. Without an editor both steps are done below.
    if (QLineEdit* e = src >= 0 ? m_header->editor(src) : nullptr) {
        e->setText(text); // the editor passes it on
        return;
    }
    if (text.isEmpty())
        m_filterTexts.remove(field);
    else
        m_filterTexts.insert(field, text);
    applyFilters();
}

QString DataGrid::filterText(const QString& field) const
{
    return m_filterTexts.value(field);
}

void DataGrid::clearFilters()
{
    m_filterTexts.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        for (GridHeader* h : {m_header, m_frozenHeader}) {
            if (QLineEdit* e = h ? h->editor(sourceColumn(i)) : nullptr) {
                // Each editor would otherwise report its change and have the rows filtered again;
                // a single applyFilters at the end does it for all.
                const QSignalBlocker block(e);
                e->clear();
            }
        }
    }
    applyFilters();
}

// ------------------------------------------------------------------------------ sorting

void DataGrid::titleClick(int column, bool add)
{
    // A plain click makes the column the only key, ascending, or turns its order round if it was
    // the only key already. An added click appends the column or turns it round in its place. With
    // keys A and B, a plain click on A leaves just A, ascending.
    if (column < 0 || column >= m_columns.size())
        return;
    const QString field = m_columns[column].field;
    int at = -1;
    for (int k = 0; k < m_sortKeys.size(); ++k) {
        if (m_sortKeys[k].field == field)
            at = k;
    }
    if (add) {
        if (at >= 0)
            m_sortKeys[at].order = m_sortKeys[at].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            m_sortKeys.append({column, field, Qt::AscendingOrder});
    } else if (at >= 0 && m_sortKeys.size() == 1) {
        m_sortKeys[0].order = m_sortKeys[0].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortKeys = {{column, field, Qt::AscendingOrder}};
    }
    applySort();
}

void DataGrid::setSortKeys(const QList<SortKey>& keys)
{
    m_sortKeys.clear();
    for (SortKey k : keys) {
        // A key may come with a column number alone. The field is filled in from it, as keys are
        // kept by field; a key left without a field is dropped.
        if (k.field.isEmpty() && k.column >= 0 && k.column < m_columns.size())
            k.field = m_columns[k.column].field;
        if (!k.field.isEmpty())
            m_sortKeys << k;
    }
    applySort();
}

QList<SortKey> DataGrid::sortKeys() const
{
    QList<SortKey> out = m_sortKeys;
    // The stored numbers go stale when columns are moved. The field is what counts, so the number
    // is worked out afresh for the caller.
    for (SortKey& k : out)
        k.column = columnIndex(k.field);
    return out;
}

void DataGrid::clearSort()
{
    m_sortKeys.clear();
    applySort();
}

void DataGrid::applySort()
{
    // A key whose field the model lacks is not passed to the proxy but stays in m_sortKeys. It
    // takes effect again when a model with that field arrives, since sourceReset comes through
    // here.
    QList<GridProxy::Key> keys;
    for (const SortKey& k : m_sortKeys) {
        const int src = sourceColumn(columnIndex(k.field));
        if (src >= 0)
            keys << GridProxy::Key{src, k.order};
    }
    m_proxy->setKeys(keys);
    m_header->viewport()->update();
    if (m_frozenHeader)
        m_frozenHeader->viewport()->update();
    markFooterDirty();
    Q_EMIT sortChanged();
}

// ------------------------------------------------------------------------------ find

bool DataGrid::findNext(const FindOptions& options)
{
    // Looks through the cells row by row, starting behind the current one and going round past the
    // end, so calling it again moves on to the next hit. With nothing to search for, or no rows,
    // the current cell stays.
    if (options.text.isEmpty())
        return false;
    QList<int> columns;
    if (options.field.isEmpty()) {
        columns = visibleColumns();
    } else {
        // A field asked for by name is searched even if its column is hidden; without one, only
        // the visible columns are.
        const int c = columnIndex(options.field);
        if (c >= 0)
            columns << c;
    }
    const int rows = rowCount();
    if (columns.isEmpty() || rows == 0)
        return false;
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](const QString& cell) {
        switch (options.match) {
        case FindOptions::WholeCell:
            return cell.compare(options.text, cs) == 0;
        case FindOptions::FromStart:
            return cell.startsWith(options.text, cs);
        case FindOptions::Anywhere:
            break;
        }
        return cell.contains(options.text, cs);
    };
    int row = currentRow();
    // Stays -1 if no searched column holds the current cell. The first step then lands on the
    // first cell of the row, so nothing in that row is skipped.
    int colPos = -1;
    if (row >= 0) {
        const int currentColumn = gridColumnOfLogical(m_view->currentIndex().column());
        colPos = int(columns.indexOf(currentColumn));
    } else {
        row = 0;
    }
    // Cells are numbered row * columns + position, in a wide type because the product can outgrow
    // an int. With 3 rows and 2 columns, row 1 and position 1 give 3, so the steps visit 4, 5, 0,
    // 1, 2 and finally 3, the current cell.
    const qsizetype cells = qsizetype(rows) * columns.size();
    qsizetype pos = qsizetype(row) * columns.size() + colPos;
    for (qsizetype step = 1; step <= cells; ++step) {
        const qsizetype p = (pos + step) % cells;
        const int r = int(p / columns.size());
        const int c = columns[int(p % columns.size())];
        // Compares the text on screen, so a number is found by its formatted digits and a ticked
        // box by its tick sign.
        if (matches(displayText(r, c))) {
            const QModelIndex index = m_proxy->index(r, sourceColumn(c));
            m_view->setCurrentIndex(index);
            // Making a cell current scrolls to it only while the view's auto scroll is on, so it
            // is asked for explicitly.
            m_view->scrollTo(index);
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    if (!m_find)
        m_find = new FindDialog(this);
    // The dialog is made once and used again, while the columns may have changed since it was last
    // shown.
    m_find->refreshColumns();
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

// ------------------------------------------------------------------------------ chooser

void DataGrid::setColumnChooserGuard(std::function<bool(QWidget*)> guard)
{
    chooserGuard() = std::move(guard);
}

bool DataGrid::SeTtitle()
{
    // The guard is asked on this path only; a direct call of chooseColumns goes past it.
    if (chooserGuard() && !chooserGuard()(this))
        return false;
    return chooseColumns();
}

bool DataGrid::chooseColumns()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A barred column is not offered.
    QStringList titles;
    QList<bool> visible;
    // Leads from a line in the dialog back to its grid column, as barred columns leave gaps. With
    // column 1 of four barred this holds 0, 2, 3, and the second tick belongs to column 2.
    QList<int> offered;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].barred)
            continue;
        titles << m_columns[i].title;
        visible << m_columns[i].visible;
        offered << i;
    }
    TF_SeTtitle dialog(titles, visible, this);
    // Pairs with the cursor set above and has to come before exec, or the dialog would run under
    // the wait cursor.
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<bool> ticks = dialog.ticks();
    for (int k = 0; k < offered.size() && k < ticks.size(); ++k)
        m_columns[offered[k]].visible = ticks[k];
    applyLayout();
    markFooterDirty();
    return true;
}

// ------------------------------------------------------------------------------ layouts

namespace {
// Holds the row height, next to the keys made of object name and field that hold the columns.
const QString kDefaultKey = QStringLiteral("(Default)");

// Any run of blanks and commas separates two parts, so "3, 120 1" and "3 120 1" read alike.
QStringList layoutParts(const QString& value)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}

// Only "0" and "false", in any case, mean no. Other texts mean yes, and an empty one leaves the
// default.
bool flagValue(const QString& text, bool def)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return def;
    return !(t == QLatin1String("0") || t == QLatin1String("false"));
}
} // namespace

void DataGrid::saveLayout(const QString& section) const { saveLayouts(section, {this}); }

void DataGrid::saveLayouts(const QString& section, const QList<const DataGrid*>& grids)
{
    IniFile ini(apphome::gridIni());
    IniFile::Hold once(ini);
    for (const DataGrid* g : grids)
        if (g)
            g->saveLayout(ini, section);
    once.save();
}

void DataGrid::restoreLayout(const QString& section)
{
    const IniFile ini(apphome::gridIni());
    restoreLayout(ini, section);
}

void DataGrid::saveLayout(IniFile& ini, const QString& section) const
{
    IniFile::Hold once(ini); // one write for every key, none when nothing changed
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        int marker = 0;
        int sortIndex = -1;
        for (int k = 0; k < m_sortKeys.size(); ++k) {
            if (m_sortKeys[k].field == c.field) {
                marker = m_sortKeys[k].order == Qt::AscendingOrder ? 1 : 2; // 1 "down", 2 "up"
                sortIndex = k;
            }
        }
        const int logical = sourceColumn(i);
        // A hidden section reports a size of 0, so the column's remembered width is saved instead
        // and is there when it is shown again.
        const int width = logical >= 0 && !m_header->isSectionHidden(logical) ? m_header->sectionSize(logical) : c.width;
        // The value holds position, width, sort direction, visibility and place among the sort
        // keys, followed by two zeros. A second column, 120 wide, visible and the first key in
        // ascending order, gives "1 120 1 1 0 0 0". restoreLayout takes position, width and
        // visibility from it.
        ini.writeString(section, objectName() + QLatin1Char('.') + c.field,
                        QStringLiteral("%1 %2 %3 %4 %5 0 0")
                            .arg(i)
                            .arg(width)
                            .arg(marker)
                            .arg(c.visible ? 1 : 0)
                            .arg(sortIndex));
    }
    ini.writeString(section, kDefaultKey, QStringLiteral("%1 1").arg(rowHeight()));
    once.save();
}

void DataGrid::restoreLayout(const IniFile& ini, const QString& section)
{
    // Without a saved section the columns stay as the program set them.
    if (!ini.sectionExists(section))
        return;
    struct Placed {
        int position;
        int original;
        Column column;
        int source;
    };
    QList<Placed> placed;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column c = m_columns[i];
        int position = i;
        const QString key = objectName() + QLatin1Char('.') + c.field;
        if (ini.valueExists(section, key)) {
            const QStringList parts = layoutParts(ini.readString(section, key));
            bool ok = false;
            // A missing part reads as an empty text, for which toInt reports failure. The column
            // then keeps its own setting, as it does for a negative position or a width of 0.
            const int pos = parts.value(0).toInt(&ok);
            if (ok && pos >= 0)
                position = pos;
            const int width = parts.value(1).toInt(&ok);
            if (ok && width > 0)
                c.width = width;
            if (parts.size() > 3)
                c.visible = flagValue(parts[3], c.visible);
        }
        // The model column travels with its column, so the pairs still hold after sorting and need
        // not be resolved again.
        placed << Placed{position, i, c, m_sourceColumns.value(i, -1)};
    }
    // Columns without a saved position stand at their present one, so two can claim the same
    // place; the one that came first stays ahead. If only C of A, B, C was saved, at 0, the
    // positions are 0, 1, 0 and the order becomes A, C, B.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.position != b.position ? a.position < b.position : a.original < b.original;
    });
    m_columns.clear();
    m_sourceColumns.clear();
    for (const Placed& p : placed) {
        m_columns << p.column;
        m_sourceColumns << p.source;
    }
    if (ini.valueExists(section, kDefaultKey)) {
        bool ok = false;
        const int height = layoutParts(ini.readString(section, kDefaultKey)).value(0).toInt(&ok);
        if (ok && height > 0)
            setRowHeight(height);
    }
    applyLayout();
    markFooterDirty();
}

// ------------------------------------------------------------------------------ export

QString DataGrid::exportFileName(const QString& chosenName)
{
    // The ending is accepted in any case: "Report.XLSX" stays as it is, while "report.xls" becomes
    // "report.xls.xlsx".
    if (chosenName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".xlsx");
}

QString DataGrid::exportInteractive(const QString& doneText)
{
    // An empty result stands for no rows, a cancelled choice or a failed export. Of these only the
    // failure shows a message here.
    if (rowCount() == 0)
        return QString();
    const QString chosen = files::saveFile(this, QStringLiteral("导出"), QStringLiteral("Excel (*.xlsx)"));
    if (chosen.isEmpty())
        return QString();
    const QString path = exportFileName(chosen);
    QString error;
    if (!exportToXlsx(path, &error)) {
        msg::show({msg::kInfoCaption, QStringLiteral("导出失败：") + error, QMessageBox::Warning,
                   QMessageBox::Ok, QMessageBox::Ok},
                  this);
        return QString();
    }
    msg::info(doneText, msg::kInfoCaption, this);
    return path;
}

// ------------------------------------------------------------------------------ print

report::GridPrintJob DataGrid::printJob(const QStringList& titleLines) const
{
    report::GridPrintJob job;
    job.titleLines = titleLines;
    // Fixed once for the whole job, so that titles, cells and footer texts have the same columns
    // in the same order.
    const QList<int> columns = visibleColumns();
    for (int i : columns) {
        const Column& c = m_columns[i];
        report::GridPrintColumn pc;
        pc.title = c.title;
        pc.group = c.group;
        const int logical = sourceColumn(i);
        const int width = logical >= 0 ? m_header->sectionSize(logical) : c.width;
        // Converts pixels at 96 to the inch into millimetres, with 5 as the least: 120 pixels give
        // 120 * 25.4 / 96 = 31.75.
        pc.widthMm = std::max(5.0, width * 25.4 / 96.0);
        if (c.alignment) {
            pc.alignment = c.alignment;
        } else if (c.checkBox) {
            pc.alignment = Qt::AlignCenter;
        } else {
            // Numbers right, as on screen: judged by the first row that has a value.
            for (int r = 0; r < rowCount(); ++r) {
                // The value itself is asked for, since the shown text no longer tells a number
                // from a text made of digits.
                const QVariant v = value(r, c.field);
                if (v.isNull())
                    continue;
                if (isNumber(v))
                    pc.alignment = Qt::AlignRight | Qt::AlignVCenter;
                break;
            }
        }
        job.columns << pc;
    }
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int i : columns)
            cells << displayText(r, i);
        job.rows << cells;
    }
    if (hasFooter()) {
        for (int i : columns)
            job.footer << footerText(i);
    }
    return job;
}

// ------------------------------------------------------------------------------ events

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // With a handler set, a left double click on either view ends here. Returning true keeps it
    // from the view, so it opens no cell editor.
    if (event->type() == QEvent::MouseButtonDblClick && m_doubleClick
        && (watched == m_view->viewport() || (m_frozen && watched == m_frozen->viewport()))
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_doubleClick();
        return true;
    }
    // The frozen view and the footer cells are placed by the geometry of these two. The event
    // itself still goes on to its widget.
    if ((watched == m_view->viewport() || watched == m_header)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeFrozen();
        m_footer->update();
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ frozen columns

void DataGrid::filterTyped(GridHeader* from, int logical, const QString& text)
{
    // The frozen view's title row has editors of its own: the twin of the one typed in follows.
    if (GridHeader* other = from == m_header ? m_frozenHeader : m_header) {
        if (QLineEdit* e = other->editor(logical); e && e->text() != text) {
            // Without the block the twin would report its new text and come back here with the two
            // headers swapped.
            const QSignalBlocker block(e);
            e->setText(text);
        }
    }
    const int column = gridColumnOfLogical(logical);
    if (column < 0)
        return;
    if (text.isEmpty())
        m_filterTexts.remove(m_columns[column].field);
    else
        m_filterTexts.insert(m_columns[column].field, text);
    // Only this column's filter has changed, so the proxy is told of it alone instead of being
    // given the whole set by applyFilters.
    m_proxy->setFilter(logical, text);
}

void DataGrid::setFrozenColumns(int count)
{
    // The frozen columns are a second view over the left part of the first. It shares the proxy
    // and the selection model, so rows and selection agree without copying. It is created at the
    // first count above 0 and then kept; a count of 0 merely hides it.
    m_frozenCount = std::max(0, count);
    if (m_frozenCount > 0 && !m_frozen) {
        auto* frozen = new RowsView(m_view);
        m_frozen = frozen;
        m_frozen->setObjectName(QStringLiteral("frozen"));
        connect(frozen, &RowsView::editorClosed, this, &DataGrid::queueHandOver);
        m_frozen->viewport()->installEventFilter(this);
        m_frozenHeader = new GridHeader(this, m_frozen);
        m_frozen->setHorizontalHeader(m_frozenHeader);
        // Columns are dragged in the main header alone; syncFrozen copies the order from there.
        m_frozenHeader->setSectionsMovable(false);
        m_frozenHeader->setFilterVisible(m_header->filterVisible());
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setDefaultSectionSize(rowHeight());
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(m_view->verticalScrollMode());
        m_frozen->setSortingEnabled(false);
        m_frozen->setItemDelegate(m_cellDelegates(m_frozen));
        m_frozen->setModel(m_proxy);
        // Has to follow setModel, which gives the view a selection model of its own and would
        // replace this one. Qt also refuses a selection model that belongs to another model.
        m_frozen->setSelectionModel(m_view->selectionModel());
        m_frozen->hide();

        connect(m_frozenHeader, &GridHeader::filterEdited, this,
                [this](int logical, const QString& text) { filterTyped(m_frozenHeader, logical, text); });
        connect(m_frozenHeader, &QHeaderView::sectionClicked, this, [this](int logical) {
            if (!m_titleSort)
                return;
            const int column = gridColumnOfLogical(logical);
            if (column >= 0)
                titleClick(column, m_frozenHeader->pressModifiers() & Qt::ControlModifier);
        });
        // A frozen column resized in its own title row resizes it in the grid.
        connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // The flag marks widths that syncFrozen itself is setting. Without it each of them
            // would go back to the main header, from where it came.
            if (!m_syncingFrozen && size > 0)
                m_header->resizeSection(logical, size);
        });
        connect(m_frozenHeader, &QHeaderView::sectionCountChanged, this, &DataGrid::syncFrozen);
        // The frozen view shows only while the grid can scroll sideways, so a new range may have
        // to show or hide it.
        connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::placeFrozen);

        // Both views show the same rows: the vertical position follows the grid's (and a wheel
        // turned over the frozen columns moves the grid).
        QScrollBar* rows = m_view->verticalScrollBar();
        QScrollBar* frozenRows = m_frozen->verticalScrollBar();
        auto follow = [this, rows, frozenRows] {
            // Setting the frozen bar makes it report a change; the flag stops its handler below
            // from driving the grid's bar in return.
            m_syncingFrozen = true;
            frozenRows->setValue(rows->value());
            m_syncingFrozen = false;
        };
        connect(rows, &QScrollBar::valueChanged, m_frozen, follow);
        connect(rows, &QScrollBar::rangeChanged, m_frozen, follow);
        // A scroll bar clamps a value to its range. A position set before this bar's range has
        // grown would stay too small, so it is set again when the range changes.
        connect(frozenRows, &QScrollBar::rangeChanged, m_frozen, follow);
        connect(frozenRows, &QScrollBar::valueChanged, m_frozen, [this, rows](int value) {
            if (!m_syncingFrozen)
                rows->setValue(value);
        });
        connect(m_view, &RowsView::rowHeightChanged, m_frozen,
                [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });

        // What the frozen view is clicked on comes out of the grid's view.
        connect(m_frozen, &QAbstractItemView::pressed, m_view, [this](const QModelIndex& index) {
            // The frozen view takes no focus itself, so a press on it gives the focus to the
            // grid's view, where keys are handled.
            m_view->setFocus(Qt::MouseFocusReason);
            Q_EMIT m_view->pressed(index);
        });
        connect(m_frozen, &QAbstractItemView::clicked, m_view, &QAbstractItemView::clicked);
        connect(m_frozen, &QAbstractItemView::doubleClicked, m_view, &QAbstractItemView::doubleClicked);
        connect(m_frozen, &QAbstractItemView::activated, m_view, &QAbstractItemView::activated);
        // The two viewports have different origins, so the position is taken through screen
        // coordinates before it is passed on.
        connect(m_frozen, &QWidget::customContextMenuRequested, m_view, [this](const QPoint& pos) {
            if (m_view->contextMenuPolicy() == Qt::CustomContextMenu)
                Q_EMIT m_view->customContextMenuRequested(
                    m_view->viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(pos)));
        });
    }
    // Once turned on, scrolling by pixel is not turned back here by a later count of 0.
    if (m_frozenCount > 0)
        m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    syncFrozen();
    placeFrozen();
    m_footer->update();
}

QList<int> DataGrid::frozenLogicals() const
{
    QList<int> out;
    if (m_frozenCount <= 0)
        return out;
    // Takes visible columns from the left until the count is reached. Columns that share a model
    // column count once: model columns 4, 4, 7 with a count of 2 give 4 and 7.
    for (int i : visibleColumns()) {
        if (out.size() >= m_frozenCount)
            break;
        const int logical = sourceColumn(i);
        if (!out.contains(logical))
            out << logical;
    }
    return out;
}

int DataGrid::frozenWidth() const
{
    // isHidden tells whether the view was hidden on purpose. isVisible would also be false before
    // the window is first shown and give a width of 0 then.
    if (!m_frozen || m_frozen->isHidden())
        return 0;
    return m_frozen->width();
}

// The frozen view's columns, their order, widths and look, as the grid has them.
void DataGrid::syncFrozen()
{
    if (!m_frozen || m_syncingFrozen)
        return;
    // Resizing sections below sends signals that lead back to this function; the flag ends that
    // circle.
    m_syncingFrozen = true;
    GridHeader* h = m_frozenHeader;
    const int sections = std::min(h->count(), m_header->count());
    // Goes from left to right. The places before v are already right, so each section is fetched
    // from further right and does not disturb them.
    for (int v = 0; v < sections; ++v) {
        const int at = h->visualIndex(m_header->logicalIndex(v));
        if (at >= 0 && at != v)
            h->moveSection(at, v);
    }
    const QList<int> frozen = frozenLogicals();
    for (int logical = 0; logical < h->count(); ++logical) {
        const bool shown = frozen.contains(logical);
        if (h->isSectionHidden(logical) == shown)
            h->setSectionHidden(logical, !shown);
        if (shown && logical < m_header->count() && h->sectionSize(logical) != m_header->sectionSize(logical))
            h->resizeSection(logical, m_header->sectionSize(logical));
    }
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
    m_frozen->setSelectionMode(m_view->selectionMode());
    m_frozen->setAlternatingRowColors(m_view->alternatingRowColors());
    m_frozen->setWordWrap(m_view->wordWrap());
    m_frozen->setShowGrid(m_view->showGrid());
    m_frozen->setEditTriggers(m_view->editTriggers());
    m_frozen->setVerticalScrollMode(m_view->verticalScrollMode());
    // Cleared before placeFrozen is called, which does nothing while it is set.
    m_syncingFrozen = false;
    h->positionEditors();
    placeFrozen();
}

// Lays the frozen view over the left of the grid's titles and rows; hidden while every column
// fits.
void DataGrid::placeFrozen()
{
    if (!m_frozen || m_syncingFrozen)
        return;
    const QRect port = m_view->viewport()->geometry();
    int width = 0;
    for (int logical : frozenLogicals()) {
        if (logical < m_header->count() && !m_header->isSectionHidden(logical))
            width += m_header->sectionSize(logical);
    }
    width = std::min(width, port.width());
    const bool show = width > 0 && m_view->horizontalScrollBar()->maximum() > 0;
    if (!show) {
        if (!m_frozen->isHidden()) {
            m_frozen->hide();
            m_footer->update();
        }
        chainFilterEditors();
        return;
    }
    // With titles, the frozen view starts at the top of the title row and its own titles cover
    // those beneath; without them it starts at the first row.
    const int top = m_header->isHidden() ? port.top() : m_header->geometry().top();
    m_frozenHeader->setVisible(!m_header->isHidden());
    // The height is the distance from the titles' top to the first row, not what this header would
    // choose, so that the rows of both views stay level.
    m_frozenHeader->setFixedHeight(port.top() - top);
    m_frozen->setContextMenuPolicy(m_view->contextMenuPolicy());
    // QRect::bottom is the last pixel inside, hence the 1. Rows from 40 with a height of 200 end
    // at 239, and with titles from 20 the frozen view is 239 + 1 - 20 = 220 high.
    const QRect place(port.left(), top, width, port.bottom() + 1 - top);
    // Worked out before the geometry is set, as afterwards the two would be equal. The footer is
    // then drawn again only if something really changed.
    const bool moved = m_frozen->geometry() != place || m_frozen->isHidden();
    m_frozen->setGeometry(place);
    m_frozen->show();
    m_frozen->raise();
    // The frozen bar may clamp the value to its own range, and without the flag its handler would
    // then pull the grid to that position.
    m_syncingFrozen = true;
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_syncingFrozen = false;
    if (moved)
        m_footer->update();
    chainFilterEditors();
}

void DataGrid::chainFilterEditors()
{
    const bool covered = m_frozen && !m_frozen->isHidden();
    const QList<int> frozen = covered ? frozenLogicals() : QList<int>();
    // A QPointer becomes null when its editor is deleted, so the old chain cannot pass for a new
    // one whose editors happen to lie at the same addresses.
    QList<QPointer<QWidget>> chain;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        QLineEdit* own = m_header->editor(logical);
        const bool under = frozen.contains(logical);
        // An editor beneath the frozen view would take the focus unseen, so Tab and clicks are
        // kept from it and its twin in the frozen titles joins the chain. Once uncovered it can
        // take the focus again.
        if (own)
            own->setFocusPolicy(under ? Qt::NoFocus : Qt::StrongFocus);
        if (m_header->isSectionHidden(logical))
            continue;
        if (QLineEdit* e = under ? m_frozenHeader->editor(logical) : own)
            chain << e;
    }
    // This runs after each layout and placement, mostly with the same editors, and the tab order
    // is set only when the chain differs.
    if (chain == m_filterChain)
        return;
    m_filterChain = chain;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QRect DataGrid::footerCellRect(int column, QRect* visiblePart) const
{
    if (visiblePart)
        *visiblePart = QRect();
    const int logical = sourceColumn(column);
    if (logical < 0 || logical >= m_header->count() || m_header->isSectionHidden(logical))
        return QRect();
    // The left edge of the rows in the footer's own coordinates, since the footer and the viewport
    // need not start at the same x.
    const int x0 = m_view->viewport()->mapTo(this, QPoint(0, 0)).x() - m_footer->x();
    const int port = m_view->viewport()->width();
    const int frozen = frozenWidth();
    const bool isFrozen = frozen > 0 && frozenLogicals().contains(logical);
    // A frozen column's cell stands where the column would with nothing scrolled.
    const int left = isFrozen ? m_header->sectionPosition(logical) : m_header->sectionViewportPosition(logical);
    const QRect cell(x0 + left, 0, m_header->sectionSize(logical), m_footer->height());
    // The visible part is the cell without what scrolled out or slid under the frozen columns.
    // With x0 at 0, 100 pixels frozen in a port of 400, a scrolled column at 60 with a width of 80
    // covers 60 to 139, and 100 to 139 of it can be seen.
    if (visiblePart) {
        const QRect area = isFrozen ? QRect(x0, 0, std::min(frozen, port), m_footer->height())
                                    : QRect(x0 + frozen, 0, port - frozen, m_footer->height());
        *visiblePart = cell & area;
    }
    return cell;
}

} // namespace grid
