// The pieces inside a DataGrid: the sort/filter model, the title row with the filter row,
// the footer row and the find dialog.
#include "platform/grid/GridParts.h"

#include "platform/MessageBox.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>

namespace grid {

namespace {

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

const QCollator& collator()
{
    static const QCollator c = [] {
        QCollator col(QLocale(QLocale::Chinese, QLocale::China));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

// Nulls first, numbers by value, everything else as text in the Chinese collation.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double
            && a.typeId() != QMetaType::Float && b.typeId() != QMetaType::Float) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    return collator().compare(a.toString(), b.toString());
}

} // namespace

// ------------------------------------------------------------------------------ GridProxy

GridProxy::GridProxy(QObject* parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void GridProxy::setColumnInfo(QHash<int, ColumnInfo> info)
{
    m_info = std::move(info);
    if (!m_filters.isEmpty())
        invalidateFilter();
    if (sourceModel() && sourceModel()->columnCount() > 0)
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, sourceModel()->columnCount() - 1);
}

void GridProxy::setFilter(int sourceColumn, const QString& text)
{
    if (text.isEmpty())
        m_filters.remove(sourceColumn);
    else
        m_filters.insert(sourceColumn, text);
    invalidateFilter();
}

void GridProxy::setFilters(QHash<int, QString> filters)
{
    m_filters = std::move(filters);
    invalidateFilter();
}

void GridProxy::setKeys(QList<Key> keys)
{
    m_keys = std::move(keys);
    if (m_keys.isEmpty()) {
        sort(-1);
        return;
    }
    invalidate();
    sort(0, Qt::AscendingOrder);
}

QString GridProxy::textFor(int sourceColumn, const QVariant& v) const
{
    const ColumnInfo info = m_info.value(sourceColumn);
    return valueText(v, info.checkBox ? -1 : info.decimals);
}

bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex& parent) const
{
    for (auto it = m_filters.constBegin(); it != m_filters.constEnd(); ++it) {
        const QVariant v = sourceModel()->index(sourceRow, it.key(), parent).data(Qt::DisplayRole);
        if (!textFor(it.key(), v).contains(it.value(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    for (const Key& k : m_keys) {
        const QVariant a = sourceModel()->index(left.row(), k.sourceColumn).data(Qt::DisplayRole);
        const QVariant b = sourceModel()->index(right.row(), k.sourceColumn).data(Qt::DisplayRole);
        const int c = compareValues(a, b);
        if (c != 0)
            return k.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return left.row() < right.row();
}

QVariant GridProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int col = mapToSource(index).column();
    const ColumnInfo info = m_info.value(col);
    switch (role) {
    case Qt::DisplayRole: {
        if (info.checkBox)
            return QVariant();
        return textFor(col, QSortFilterProxyModel::data(index, Qt::DisplayRole));
    }
    case Qt::CheckStateRole:
        if (info.checkBox)
            return truthy(QSortFilterProxyModel::data(index, Qt::DisplayRole)) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        if (info.alignment)
            return QVariant::fromValue(info.alignment);
        if (info.checkBox)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        const QVariant v = QSortFilterProxyModel::data(index, Qt::DisplayRole);
        return QVariant::fromValue(isNumber(v) ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                               : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    }
    case Qt::EditRole:
        return QSortFilterProxyModel::data(index, Qt::DisplayRole);
    default:
        return QSortFilterProxyModel::data(index, role);
    }
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        const int src = sourceModel() ? section : -1;
        auto it = m_info.constFind(src);
        if (it != m_info.constEnd())
            return it->title;
    }
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridProxy::flags(const QModelIndex& index) const
{
    return QSortFilterProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

// ------------------------------------------------------------------------------ GridHeader

GridHeader::GridHeader(DataGrid* grid, QTableView* view)
    : QHeaderView(Qt::Horizontal, view), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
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
    s.rheight() += filterHeight();
    return s;
}

void GridHeader::setFilterVisible(bool visible)
{
    if (m_filterVisible == visible)
        return;
    m_filterVisible = visible;
    if (visible && m_filterHeight == 0)
        m_filterHeight = QLineEdit(this).sizeHint().height();
    rebuildEditors();
    updateGeometry();
}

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
        auto* edit = new QLineEdit(this);
        const QString field = m_grid->columns()[i].field;
        edit->setObjectName(QStringLiteral("filter_") + field);
        edit->setProperty("field", field);
        edit->setText(m_grid->filterText(field));
        connect(edit, &QLineEdit::textChanged, this, [this, logical](const QString& text) {
            Q_EMIT filterEdited(logical, text);
        });
        m_editors.insert(logical, edit);
    }
    positionEditors();
}

QLineEdit* GridHeader::editor(int logical) const
{
    return m_editors.value(logical);
}

void GridHeader::positionEditors()
{
    const int h = filterHeight();
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const int logical = it.key();
        QLineEdit* edit = it.value();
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
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    opt.rect = rect.adjusted(0, 0, 0, -filterHeight());
    initStyleOptionForIndex(&opt, logicalIndex);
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
            if (keys.size() > 1)
                opt.text += QStringLiteral(" %1").arg(k + 1);
        }
    }
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

void GridHeader::updateGeometries()
{
    QHeaderView::updateGeometries();
    positionEditors();
}

void GridHeader::mousePressEvent(QMouseEvent* event)
{
    m_pressModifiers = event->modifiers();
    QHeaderView::mousePressEvent(event);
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
    QTableView* view = m_grid->m_view;
    GridHeader* header = m_grid->m_header;
    const int x0 = view->viewport()->mapTo(m_grid, QPoint(0, 0)).x() - x();
    p.setClipRect(QRect(x0, 0, view->viewport()->width(), height()));
    p.setPen(palette().color(QPalette::Mid));
    for (int i : m_grid->visibleColumns()) {
        const int logical = m_grid->sourceColumn(i);
        if (logical < 0)
            continue;
        const QRect cell(x0 + header->sectionViewportPosition(logical), 0, header->sectionSize(logical), height());
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const Column& c = m_grid->columns()[i];
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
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

void FindDialog::refreshColumns()
{
    const QString current = m_column->currentData().toString();
    m_column->clear();
    m_column->addItem(QStringLiteral("所有列"), QString());
    for (int i : m_grid->visibleColumns())
        m_column->addItem(m_grid->columns()[i].title, m_grid->columns()[i].field);
    const int at = m_column->findData(current);
    m_column->setCurrentIndex(at < 0 ? 0 : at);
}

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
