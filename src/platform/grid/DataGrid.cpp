#include "platform/grid/DataGrid.h"

#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/GridParts.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlDriver>
#include <QSqlQueryModel>
#include <QSqlRecord>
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

QString valueText(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!isNumber(value))
        return value.toString();
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        if (decimals > 0)
            return money::Fixed4::fromVariant(value).toString(std::min(decimals, 4));
        return value.toString();
    }
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return QString();
    if (std::fabs(d) < 9e14) {
        const money::Fixed4 f = money::Fixed4::fromDouble(d);
        if (decimals >= 0)
            return f.toString(std::min(decimals, 4));
        QString text = f.toString(4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return QString::number(d, 'f', decimals >= 0 ? decimals : 0);
}

// ------------------------------------------------------------------------------ RowsModel

namespace {

// Blocks of two megabytes, offered to the kernel as huge pages: a load of 100,000 rows then
// takes a few dozen page faults instead of thousands. The first block of rows and of texts is a
// small ordinary one, so that a short list costs no more than it needs.
constexpr std::size_t kBlockBytes = std::size_t(2) << 20;
constexpr std::size_t kFirstBytes = std::size_t(64) << 10;

struct FreeBlock {
    void operator()(void* p) const { std::free(p); }
};

// bytes is kFirstBytes or a multiple of kBlockBytes.
void* newBlock(std::size_t bytes)
{
    void* p = bytes < kBlockBytes ? std::malloc(bytes) : std::aligned_alloc(kBlockBytes, bytes);
    if (!p)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    if (bytes >= kBlockBytes)
        ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
    return p;
}

} // namespace

// Rows as SQLite gave them, in blocks that are never moved once written: each value a cell
// (an integer or the bits of a real in value; a text or blob as size bytes in a chunk of text,
// value holding chunk << 32 | offset).
struct RowsModel::Packed {
    struct Cell {
        qint64 value;
        quint32 size;
        quint8 type; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
    };

    explicit Packed(int columnCount)
        : columns(std::max(columnCount, 1)),
          firstRows(int(std::max<std::size_t>(1, kFirstBytes / (sizeof(Cell) * std::size_t(columns))))),
          blockRows(int(std::max<std::size_t>(1, kBlockBytes / (sizeof(Cell) * std::size_t(columns)))))
    {
    }

    const int columns;
    const int firstRows; // rows of the first block
    const int blockRows; // rows of every later block
    int rows = 0;
    std::vector<std::unique_ptr<Cell, FreeBlock>> blocks;
    std::vector<std::unique_ptr<char, FreeBlock>> chunks;
    std::size_t used = 0;      // bytes used of the last chunk
    std::size_t chunkSize = 0; // size of the last chunk

    // Block and row within it.
    std::pair<std::size_t, std::size_t> place(int row) const
    {
        if (row < firstRows)
            return {0, std::size_t(row)};
        return {std::size_t((row - firstRows) / blockRows + 1), std::size_t((row - firstRows) % blockRows)};
    }
    Cell* newRow()
    {
        const auto [block, at] = place(rows);
        if (at == 0) {
            const std::size_t bytes = block == 0 ? kFirstBytes
                                                 : (sizeof(Cell) * std::size_t(blockRows) * std::size_t(columns) + kBlockBytes - 1)
                                                       / kBlockBytes * kBlockBytes;
            blocks.emplace_back(static_cast<Cell*>(newBlock(std::max(bytes, sizeof(Cell) * std::size_t(columns)))));
        }
        ++rows;
        return blocks.back().get() + at * std::size_t(columns);
    }
    const Cell& cell(int row, int column) const
    {
        const auto [block, at] = place(row);
        return blocks[block].get()[at * std::size_t(columns) + std::size_t(column)];
    }
    qint64 keep(const void* bytes, std::size_t size)
    {
        if (used + size > chunkSize) {
            chunkSize = chunks.empty() && size <= kFirstBytes ? kFirstBytes
                                                              : (size + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
            chunks.emplace_back(static_cast<char*>(newBlock(chunkSize)));
            used = 0;
        }
        std::memcpy(chunks.back().get() + used, bytes, size);
        const qint64 where = (qint64(chunks.size() - 1) << 32) | qint64(used);
        used += size;
        return where;
    }
    const char* bytes(qint64 where) const { return chunks[std::size_t(where >> 32)].get() + (where & 0xffffffff); }
};

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

RowsModel::~RowsModel() = default;

int RowsModel::packedRows() const { return m_packed ? m_packed->rows : 0; }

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

void RowsModel::appendRow(const QVariantList& row)
{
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

void RowsModel::dropPacked()
{
    m_packed.reset();
    m_edits.clear();
}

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
    dropPacked();
    m_rows = std::move(rows);
}

QVariant RowsModel::packedValue(int row, int column) const
{
    if (!m_edits.isEmpty())
        if (auto it = m_edits.constFind(qint64(row) * m_fields.size() + column); it != m_edits.constEnd())
            return *it;
    const Packed::Cell& cell = m_packed->cell(row, column);
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(cell.value));
    case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &cell.value, sizeof d);
        return QVariant(d);
    }
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(cell.size ? m_packed->bytes(cell.value) : "", qsizetype(cell.size)));
    case SQLITE_BLOB:
        return QVariant(cell.size ? QByteArray(m_packed->bytes(cell.value), qsizetype(cell.size)) : QByteArray(""));
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

namespace {

// Binds a value as the database layer does: a text is never NULL, an empty value is.
int bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::UnknownType:
        return sqlite3_bind_null(st, index);
    default:
        break;
    }
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || std::strcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

} // namespace

void RowsModel::load(QSqlQuery& query)
{
    QStringList fields;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << query.value(i);
        rows << row;
    }
    query.finish();
    beginResetModel();
    m_fields = fields;
    m_rows = std::move(rows);
    dropPacked();
    endResetModel();
}

void RowsModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        throw db::DbError(QStringLiteral("not an open SQLite connection"), sql);
    Statement s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    // Parameters by their number: ":v3" takes args[3], whatever order they come in.
    for (int p = 1; p <= sqlite3_bind_parameter_count(s.st); ++p) {
        const char* name = sqlite3_bind_parameter_name(s.st, p);
        int n = p - 1;
        if (name && name[0] == ':' && (name[1] == 'v' || name[1] == 'V'))
            n = std::atoi(name + 2);
        if (bindValue(s.st, p, n >= 0 && n < args.size() ? args.at(n) : QVariant()) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    }
    const int columns = sqlite3_column_count(s.st);
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(s.st, c));

    auto packed = std::make_unique<Packed>(columns);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        Packed::Cell* cell = packed->newRow();
        for (int c = 0; c < columns; ++c, ++cell) {
            cell->type = quint8(sqlite3_column_type(s.st, c));
            cell->size = 0;
            cell->value = 0;
            switch (cell->type) {
            case SQLITE_INTEGER:
                cell->value = sqlite3_column_int64(s.st, c);
                break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_column_double(s.st, c);
                std::memcpy(&cell->value, &d, sizeof d);
                break;
            }
            case SQLITE_TEXT:
            case SQLITE_BLOB: {
                const void* p = cell->type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(s.st, c))
                                                          : sqlite3_column_blob(s.st, c);
                cell->size = quint32(sqlite3_column_bytes(s.st, c));
                if (cell->size > 0)
                    cell->value = packed->keep(p, cell->size);
                break;
            }
            default:
                break;
            }
        }
    }
    if (rc != SQLITE_DONE)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);

    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    m_edits.clear();
    m_packed = packed->rows > 0 ? std::move(packed) : nullptr;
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
    return index.column() < row.size() ? row.at(index.column()) : QVariant();
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (m_packed) {
        if (index.row() >= packedRows() || index.column() >= m_fields.size())
            return false;
        m_edits.insert(qint64(index.row()) * m_fields.size() + index.column(), value);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (index.row() >= m_rows.size())
        return false;
    QVariantList& row = m_rows[index.row()];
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
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------------------------ DataGrid

namespace {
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

    m_view = new QTableView(this);
    m_header = new GridHeader(this, m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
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
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_titleSort)
            return;
        const int column = gridColumnOfLogical(logical);
        if (column >= 0)
            titleClick(column, m_header->pressModifiers() & Qt::ControlModifier);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying)
            syncOrderFromHeader();
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applying) {
            const int column = gridColumnOfLogical(logical);
            if (column >= 0 && size > 0)
                m_columns[column].width = size;
        }
        m_footer->update();
    });
    connect(m_header, &GridHeader::filterEdited, this, [this](int logical, const QString& text) {
        const int column = gridColumnOfLogical(logical);
        if (column < 0)
            return;
        if (text.isEmpty())
            m_filterTexts.remove(m_columns[column].field);
        else
            m_filterTexts.insert(m_columns[column].field, text);
        m_proxy->setFilter(logical, text);
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->positionEditors();
        m_footer->update();
    });

    // A new filter or a row added or removed resets the rows shown; the current cell stays on
    // its row when still shown.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_view->currentIndex();
        m_keptRow = current.isValid() ? m_proxy->sourceRow(current.row()) : -1;
        m_keptColumn = current.column();
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        const int row = m_proxy->carriedSourceRow(std::exchange(m_keptRow, -1));
        if (row >= 0 && m_source) {
            const QModelIndex shown = m_proxy->mapFromSource(m_source->index(row, m_keptColumn));
            if (shown.isValid())
                m_view->setCurrentIndex(shown);
        }
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::markFooterDirty);

    m_view->viewport()->installEventFilter(this);
    setModel(m_rows);
}

DataGrid::~DataGrid()
{
    // The view and its header call back into the grid (titles, columns, footer) while they go:
    // they go first, while the grid's members are still whole.
    m_view->viewport()->removeEventFilter(this);
    disconnect(m_header, nullptr, this, nullptr);
    disconnect(m_view->horizontalScrollBar(), nullptr, this, nullptr);
    delete m_view;
    m_view = nullptr;
    m_header = nullptr;
    delete m_footer;
    m_footer = nullptr;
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
    m_autoColumns = columns.isEmpty();
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
    m_header->updateGeometry(); // one or two title rows
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_source = model;
    m_proxy->setSourceModel(model);
    if (model) {
        m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsRemoved, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                       [this](Qt::Orientation o, int, int) {
                                           if (o == Qt::Horizontal)
                                               sourceReset();
                                       });
    }
    sourceReset();
}

void DataGrid::setQuery(QSqlQuery& query)
{
    if (m_source != m_rows)
        setModel(m_rows);
    m_rows->load(query);
}

void DataGrid::setQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    if (m_source != m_rows)
        setModel(m_rows);
    m_rows->load(db, sql, args);
}

void DataGrid::fetchAll()
{
    if (!m_source)
        return;
    for (int guard = 0; guard < 1000000 && m_source->canFetchMore(QModelIndex()); ++guard)
        m_source->fetchMore(QModelIndex());
}

void DataGrid::sourceReset()
{
    if (m_applying)
        return;
    fetchAll();
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
}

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
        m_sourceColumns << src;
        if (src >= 0 && !info.contains(src))
            info.insert(src, {c.title, c.decimals, c.checkBox, c.alignment});
    }
    m_proxy->setColumnInfo(info);
    m_header->rebuildEditors();
    applyFilters();
    m_footer->setVisible(hasFooter());
}

// The filters, kept by field, on the model columns of their fields.
void DataGrid::applyFilters()
{
    QHash<int, QString> filters;
    for (auto it = m_filterTexts.constBegin(); it != m_filterTexts.constEnd(); ++it) {
        const int src = sourceColumn(columnIndex(it.key()));
        if (src >= 0 && !it.value().isEmpty())
            filters.insert(src, it.value());
    }
    m_proxy->setFilters(filters);
}

void DataGrid::applyLayout()
{
    m_applying = true;
    const int sections = m_header->count();
    QList<bool> used(sections, false);
    int target = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int logical = m_sourceColumns.value(i, -1);
        if (logical < 0 || logical >= sections || used[logical])
            continue;
        used[logical] = true;
        const int from = m_header->visualIndex(logical);
        if (from != target)
            m_header->moveSection(from, target);
        ++target;
        m_header->resizeSection(logical, std::max(5, m_columns[i].width));
        m_header->setSectionHidden(logical, !m_columns[i].visible);
    }
    for (int logical = 0; logical < sections; ++logical) {
        if (!used[logical])
            m_header->setSectionHidden(logical, true);
    }
    m_applying = false;
    m_header->positionEditors();
    m_footer->update();
}

void DataGrid::syncOrderFromHeader()
{
    QList<int> order(m_columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int la = m_sourceColumns[a], lb = m_sourceColumns[b];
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

int DataGrid::sourceColumn(int column) const
{
    return m_sourceColumns.value(column, -1);
}

int DataGrid::gridColumnOfLogical(int logical) const
{
    return logical < 0 ? -1 : int(m_sourceColumns.indexOf(logical));
}

int DataGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field)
            return i;
    }
    return -1;
}

int DataGrid::GetDjIndex(const QString& field) const
{
    return std::max(0, columnIndex(field));
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].visible && sourceColumn(i) >= 0)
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
    m_columns.move(from, to);
    m_sourceColumns.move(from, to);
    applyLayout();
    markFooterDirty();
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setRowHeight(int height)
{
    if (height > 0)
        m_view->verticalHeader()->setDefaultSectionSize(height);
}

int DataGrid::rowCount() const
{
    return m_proxy->rowCount();
}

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
    return m_source->index(m_proxy->sourceRow(row), src).data(Qt::DisplayRole);
}

QString DataGrid::displayText(int row, int column) const
{
    const int src = sourceColumn(column);
    if (src < 0 || row < 0 || row >= m_proxy->rowCount())
        return QString();
    const QModelIndex index = m_proxy->index(row, src);
    if (m_columns[column].checkBox)
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return index.data(Qt::DisplayRole).toString();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    const QList<int> visible = visibleColumns();
    const int src = visible.isEmpty() ? 0 : sourceColumn(visible.first());
    m_view->setCurrentIndex(m_proxy->index(row, src));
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
    m_footerDirty = true;
    if (m_footer)
        m_footer->update();
    Q_EMIT footerChanged();
}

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
            text = QString::number(rows);
            break;
        case Footer::Sum: {
            sum = m_proxy->shownSum(sourceColumn(i));
            const int places = c.footerDecimals >= 0 ? c.footerDecimals : (c.decimals >= 0 ? c.decimals : 2);
            text = sum.toString(std::clamp(places, 0, 4));
            break;
        }
        }
        m_footerTexts << text;
        m_footerSums << sum;
    }
}

QString DataGrid::footerText(int column) const
{
    computeFooter();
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
    if (!visible)
        m_filterTexts.clear();
    m_header->setFilterVisible(visible);
    applyFilters();
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

bool DataGrid::filterRowVisible() const
{
    return m_header->filterVisible();
}

void DataGrid::setFilterText(const QString& field, const QString& text)
{
    const int src = sourceColumn(columnIndex(field));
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
        if (QLineEdit* e = m_header->editor(sourceColumn(i))) {
            const QSignalBlocker block(e);
            e->clear();
        }
    }
    applyFilters();
}

// ------------------------------------------------------------------------------ sorting

void DataGrid::titleClick(int column, bool add)
{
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
    QList<GridProxy::Key> keys;
    for (const SortKey& k : m_sortKeys) {
        const int src = sourceColumn(columnIndex(k.field));
        if (src >= 0)
            keys << GridProxy::Key{src, k.order};
    }
    m_proxy->setKeys(keys);
    m_header->viewport()->update();
    markFooterDirty();
    Q_EMIT sortChanged();
}

// ------------------------------------------------------------------------------ find

bool DataGrid::findNext(const FindOptions& options)
{
    if (options.text.isEmpty())
        return false;
    QList<int> columns;
    if (options.field.isEmpty()) {
        columns = visibleColumns();
    } else {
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
    int colPos = -1;
    if (row >= 0) {
        const int currentColumn = gridColumnOfLogical(m_view->currentIndex().column());
        colPos = int(columns.indexOf(currentColumn));
    } else {
        row = 0;
    }
    const qsizetype cells = qsizetype(rows) * columns.size();
    qsizetype pos = qsizetype(row) * columns.size() + colPos;
    for (qsizetype step = 1; step <= cells; ++step) {
        const qsizetype p = (pos + step) % cells;
        const int r = int(p / columns.size());
        const int c = columns[int(p % columns.size())];
        if (matches(displayText(r, c))) {
            const QModelIndex index = m_proxy->index(r, sourceColumn(c));
            m_view->setCurrentIndex(index);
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
    if (chooserGuard() && !chooserGuard()(this))
        return false;
    return chooseColumns();
}

bool DataGrid::chooseColumns()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QStringList titles;
    QList<bool> visible;
    for (const Column& c : m_columns) {
        titles << c.title;
        visible << c.visible;
    }
    TF_SeTtitle dialog(titles, visible, this);
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<bool> ticks = dialog.ticks();
    for (int i = 0; i < m_columns.size() && i < ticks.size(); ++i)
        m_columns[i].visible = ticks[i];
    applyLayout();
    markFooterDirty();
    return true;
}

// ------------------------------------------------------------------------------ layouts

namespace {
const QString kDefaultKey = QStringLiteral("(Default)");

QStringList layoutParts(const QString& value)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}

bool flagValue(const QString& text, bool def)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return def;
    return !(t == QLatin1String("0") || t == QLatin1String("false"));
}
} // namespace

void DataGrid::saveLayout(const QString& section) const
{
    IniFile ini(apphome::gridIni());
    saveLayout(ini, section);
}

void DataGrid::restoreLayout(const QString& section)
{
    const IniFile ini(apphome::gridIni());
    restoreLayout(ini, section);
}

void DataGrid::saveLayout(IniFile& ini, const QString& section) const
{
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
        const int width = logical >= 0 && !m_header->isSectionHidden(logical) ? m_header->sectionSize(logical) : c.width;
        ini.writeString(section, objectName() + QLatin1Char('.') + c.field,
                        QStringLiteral("%1 %2 %3 %4 %5 0 0")
                            .arg(i)
                            .arg(width)
                            .arg(marker)
                            .arg(c.visible ? 1 : 0)
                            .arg(sortIndex));
    }
    ini.writeString(section, kDefaultKey, QStringLiteral("%1 1").arg(rowHeight()));
}

void DataGrid::restoreLayout(const IniFile& ini, const QString& section)
{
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
            const int pos = parts.value(0).toInt(&ok);
            if (ok && pos >= 0)
                position = pos;
            const int width = parts.value(1).toInt(&ok);
            if (ok && width > 0)
                c.width = width;
            if (parts.size() > 3)
                c.visible = flagValue(parts[3], c.visible);
        }
        placed << Placed{position, i, c, m_sourceColumns.value(i, -1)};
    }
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
    if (chosenName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".xlsx");
}

QString DataGrid::exportInteractive(const std::function<QString()>& askFileName)
{
    if (rowCount() == 0)
        return QString();
    const QString chosen = askFileName ? askFileName() : QString();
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
    msg::info(QStringLiteral("导出完成！"), msg::kInfoCaption, this);
    return path;
}

QString DataGrid::exportInteractive()
{
    return exportInteractive([this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(),
                                            QStringLiteral("Excel (*.xlsx)"));
    });
}

// ------------------------------------------------------------------------------ print

report::GridPrintJob DataGrid::printJob(const QStringList& titleLines) const
{
    report::GridPrintJob job;
    job.titleLines = titleLines;
    const QList<int> columns = visibleColumns();
    for (int i : columns) {
        const Column& c = m_columns[i];
        report::GridPrintColumn pc;
        pc.title = c.title;
        pc.group = c.group;
        const int logical = sourceColumn(i);
        const int width = logical >= 0 ? m_header->sectionSize(logical) : c.width;
        pc.widthMm = std::max(5.0, width * 25.4 / 96.0);
        if (c.alignment) {
            pc.alignment = c.alignment;
        } else if (c.checkBox) {
            pc.alignment = Qt::AlignCenter;
        } else {
            // Numbers right, as on screen: judged by the first row that has a value.
            for (int r = 0; r < rowCount(); ++r) {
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
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        m_footer->update();
    return QWidget::eventFilter(watched, event);
}

} // namespace grid
