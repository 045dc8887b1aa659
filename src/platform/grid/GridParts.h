#pragma once
// The pieces inside a DataGrid: the sort/filter model, the title row with its filter row,
// the footer row and the find dialog.
#include "platform/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractProxyModel>
#include <QTableView>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QLineEdit;

namespace grid {

// RowsModel's answer for a column title in this role: the sum of its packed rows as amounts while
// none was edited (Fixed4 units; false when a value or the sum leaves what Fixed4 holds), else none.
constexpr int kPackedSumRole = Qt::UserRole + 0x5e;

// Filters by the filter row (the text shown contains the typed text, ignoring case), sorts
// by several columns, and shows the values as the columns want them. Every source row in key
// order is made once per sort and kept; without a filter the rows shown are that order (or the
// source's own), so clearing a filter touches no row. A filter keeps its rows as a list of
// source rows made in one pass, and each change resets the view once. Texts, keys and the
// column sums over every row are kept until the source changes.
class GridProxy : public QAbstractProxyModel {
    Q_OBJECT
public:
    struct ColumnInfo {
        QString title;
        int decimals = -1;
        bool checkBox = false;
        Qt::Alignment alignment;
        bool editable = false;
        QString suffix;
        bool operator==(const ColumnInfo&) const = default;
    };
    struct Key {
        int sourceColumn = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    explicit GridProxy(QObject* parent = nullptr);
    ~GridProxy() override;
    void setSourceModel(QAbstractItemModel* model) override;
    void setColumnInfo(QHash<int, ColumnInfo> info);
    void setFilter(int sourceColumn, const QString& text);
    void setFilters(QHash<int, QString> filters);
    void setKeys(QList<Key> keys);
    // During a reset of the shown rows: the source row that a source row of before the reset
    // has become; -1 when it went or is not known.
    int carriedSourceRow(int before) const;
    // The sum of a source column over the shown rows, as the footer shows it; the values are
    // read once and kept until the source changes. None when a value or the sum leaves what
    // Fixed4 holds.
    std::optional<money::Fixed4> shownSum(int sourceColumn) const;
    // The source row shown at row; -1 when out of range.
    int sourceRow(int row) const
    {
        if (row < 0 || row >= shownCount())
            return -1;
        if (!m_all)
            return m_rows[size_t(row)];
        return m_shownOrder ? (*m_shownOrder)[size_t(row)] : row;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QModelIndex mapToSource(const QModelIndex& proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // An edit of an editable column is reported, not written: the owner stores it and reloads.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void cellEdited(int row, int sourceColumn, const QVariant& value);
    // After a reset of the shown rows, once everything told of it has followed (carriedSourceRow
    // still answers).
    void rowsReset();

private:
    struct TextColumn;
    struct SortColumn;
    enum class Carry { Unknown, Same, Shift };

    QString textFor(int sourceColumn, const QVariant& v) const;
    const TextColumn& texts(int sourceColumn) const;
    const SortColumn& sortColumn(int sourceColumn) const;
    static std::shared_ptr<std::vector<int>> sortedByValue(const SortColumn& column, bool ascending);
    void dropCaches();
    void rebuild();
    std::shared_ptr<const std::vector<int>> order(int rows) const;
    void refilter();
    void resort();
    void endReset();
    void beginSourceChange(Carry carry = Carry::Unknown, int first = 0, int count = 0);
    void endSourceChange();
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void amountsChanged(int column, int firstRow, int lastRow);
    bool isShown(int sourceRow) const;
    int shownCount() const { return m_all ? m_allRows : int(m_rows.size()); }
    void dropOrder() const;
    const std::vector<money::Fixed4>* amounts(int sourceColumn) const;
    void dropAmounts(int sourceColumn) const;

    QHash<int, ColumnInfo> m_info;
    QHash<int, QString> m_filters;
    QList<Key> m_keys;
    bool m_all = true;                        // no filter: every source row is shown
    int m_allRows = 0;                        // then their number
    std::vector<int> m_rows;                  // under a filter: shown row -> source row
    mutable std::vector<int> m_shownAt;       // under a filter: source row -> shown row or -1; empty: not built
    std::shared_ptr<const std::vector<int>> m_shownOrder; // the key order the rows are shown in; null: none
    mutable std::vector<int> m_orderedAt;     // source row -> its place in m_shownOrder; empty: not built
    mutable std::unordered_map<int, std::unique_ptr<TextColumn>> m_texts;
    mutable std::unordered_map<int, std::unique_ptr<SortColumn>> m_sortColumns;
    mutable std::unordered_map<int, std::optional<std::vector<money::Fixed4>>> m_amounts; // none: a value beyond Fixed4
    mutable std::unordered_map<int, money::Fixed4> m_shownSums; // over the rows shown; kept up by edits
    mutable std::unordered_map<int, money::Fixed4> m_allSums;   // over every row; kept up by edits
    mutable std::shared_ptr<const std::vector<int>> m_ordered; // every source row in key order; null: not made
    QList<QMetaObject::Connection> m_connections;
    bool m_changing = false;
    Carry m_carry = Carry::Unknown; // what the reset under way does to source rows
    int m_carryFirst = 0;
    int m_carryCount = 0;             // rows inserted at first (removed when negative)
};

// The grid's row scroll bar: a new range that leaves the bar looking as it was last drawn (the
// handle in the same place and size, at the same end or none) does not draw it again, as when
// a filter changes the row count of a long list scrolled to the top.
class GridScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    std::vector<int> look() const;
    std::vector<int> m_drawn; // the look last drawn; empty: none
};

class RowsView;

// The row titles of a RowsView (hidden in the grid). A reset of the rows may hand them to the
// view, which puts others in their place rather than sizing them afresh.
class RowsHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowsHeader(RowsView* view);
    void reset() override;

private:
    friend class RowsView;
    RowsView* m_view;
    bool m_resetByView = false; // reset by the view rather than by the model
};

// A view of the grid's rows (the main view and the frozen one): after a reset of the rows it
// lays them out at once rather than on a timer after the first drawing, which would draw them
// all a second time.
// A row title keeps a few bytes a row, made afresh whenever the rows grow: when a reset leaves
// fewer rows (a filter), the titles of every row are kept aside, still sized, and come back
// when the rows are as many again (the filter cleared), so that clearing a filter does not make
// a million titles again. Only plain titles (every row the default height, none hidden or moved)
// are kept; they are all alike, whatever rows they stood for.
class RowsView : public QTableView {
    Q_OBJECT
public:
    explicit RowsView(QWidget* parent = nullptr);
    ~RowsView() override;
    void reset() override;
    // Commits the editor open on the current cell and closes it; false when none is open.
    bool commitOpenEditor();
    bool isEditing() const { return state() == EditingState; }

Q_SIGNALS:
    // A cell editor was closed, committed or not.
    void editorClosed();

protected Q_SLOTS:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    void updateGeometries() override;

Q_SIGNALS:
    // A row's height changed in the row titles shown.
    void rowHeightChanged(int row, int oldHeight, int newHeight);

private:
    friend class RowsHeader;
    // Called by the row titles on a reset of the rows; true when other titles took their place.
    bool swapRowTitles(RowsHeader* shown);
    void install(RowsHeader* incoming, QHeaderView* outgoing);
    void setAside(RowsHeader* header, int rows);

    class FixedRows;
    QWidget* m_aside = nullptr;       // holds the titles not shown
    RowsHeader* m_kept = nullptr;     // titles for more rows than shown, kept aside; null: none
    RowsHeader* m_spare = nullptr;    // empty titles to take the place of the shown ones
    FixedRows* m_keptRows = nullptr;  // the kept titles' rows
    FixedRows* m_noRows = nullptr;    // the spare titles' rows
    bool m_swapping = false;
    bool m_offsetPending = false; // new titles wait for their offset
};

// The grid's main view: a cell brought into sight is not left under the frozen columns.
class GridView : public RowsView {
    Q_OBJECT
public:
    explicit GridView(DataGrid* grid);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    // Tab and Shift+Tab move from cell to cell and leave the grid past its last or first cell
    // (or at once without a current cell), so the keyboard is never caught in it.
    bool focusNextPrevChild(bool next) override;

private:
    DataGrid* m_grid;
};

// Column titles with the sort markers, and the filter row under them.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DataGrid* grid, QTableView* view);
    QSize sizeHint() const override;
    void setFilterVisible(bool visible);
    bool filterVisible() const { return m_filterVisible; }
    int filterHeight() const;
    void rebuildEditors();
    QLineEdit* editor(int logical) const;
    void positionEditors();
    bool eventFilter(QObject* watched, QEvent* event) override;
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }
    // Sections are laid out again on every reset of the rows; the titles are repainted only
    // when a section came, went, moved or changed size.
    void doItemsLayout() override;

Q_SIGNALS:
    void filterEdited(int logical, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void updateGeometries() override;
    // Titles show no selection and no current cell: a row selected or a cell made current
    // leaves them as they are.
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& old) override;

private:
    // Scrolls the rows sideways until logical's filter box is in sight (it took the focus).
    void bringIntoSight(int logical);
    QString groupOf(int logical) const;
    std::vector<int> sectionsShape() const;
    // The upper half of the titles over the visible neighbours sharing logical's upper title.
    QRect groupSpan(int logical, const QRect& titleRect) const;
    // Where an upper title's caption is centred: the span, or in the grid's own title row the
    // part of it right of the frozen columns (an empty rect while it is all under them).
    QRect groupCaptionRect(const QRect& span) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    DataGrid* m_grid;
    bool m_filterVisible = false;
    int m_filterHeight = 0;
    QHash<int, QLineEdit*> m_editors;
    Qt::KeyboardModifiers m_pressModifiers;
};

// The footer row, drawn under the columns it belongs to.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(DataGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
};

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(DataGrid* grid);
    void refreshColumns();
    void findNext();

private:
    DataGrid* m_grid;
    QLineEdit* m_text = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_match = nullptr;
    QCheckBox* m_case = nullptr;
};

} // namespace grid
