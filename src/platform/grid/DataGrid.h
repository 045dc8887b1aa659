#pragma once
// The data grid of the list windows: a table (read-only unless a column is made editable) over a model (a query's rows or a
// model of the window's own) with a footer row of counts and sums kept in step with the rows
// shown, a filter row under the titles, title-click sorting (Ctrl+click adds a column to the
// sort), a find dialog (Ctrl+F), the column chooser "设置显示列", layouts kept in "Grid.ini",
// export of the shown columns and rows to an .xlsx file, and printing through the report
// engine.
#include "platform/Money.h"
#include "platform/RowSink.h"
#include "platform/report/GridPrint.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class IniFile;
class QAbstractItemDelegate;
class QAbstractItemView;
class QMenu;
class QTableView;

namespace grid {

class RowsModel;
struct ColumnStore;
struct ReadRows;

// Rows a service has worked out, written cell by cell (left to right, row after row) straight
// into the store a RowsModel keeps, without a QVariant per cell: texts are kept as UTF-8, reals
// and integers as they are, a missing value as NULL. They read back as from a loaded query.
class PackedRows {
public:
    explicit PackedRows(int columns);
    ~PackedRows();
    PackedRows(PackedRows&&) noexcept;
    PackedRows& operator=(PackedRows&&) noexcept;

    PackedRows& text(const QString& v);
    PackedRows& text(QByteArrayView utf8);
    PackedRows& real(double v);
    PackedRows& integer(qint64 v);
    PackedRows& null();
    // A view read from a statement: NULL stays NULL.
    PackedRows& textOrNull(QByteArrayView utf8) { return utf8.isNull() ? null() : text(utf8); }
    // Complete rows written so far.
    int rows() const;
    // Appends the rows of later, written apart (on another thread, say); a row either left
    // incomplete is dropped. Taken without a copy while the rows here are a multiple of
    // kWholeRows (or none).
    void append(PackedRows&& later);
    static constexpr int kWholeRows = 1024;

private:
    friend class RowsModel;
    void put(int type, qint64 value);
    std::shared_ptr<ColumnStore> m_store;
    int m_column = 0;
    QByteArray m_utf8; // a text being encoded
};
// count rows written by write(out, row) (a whole row each, in order) into packed rows of columns;
// when they are many, the later half is written alongside, as a side part of the read running on
// this thread, and appended: the same rows as written one after the other.
PackedRows packRows(const QSqlDatabase& db, int columns, std::size_t count,
                    const std::function<void(PackedRows& out, std::size_t row)>& write);

class GridProxy;
class GridHeader;
class FooterBar;
class FindDialog;
class GridView;

enum class Footer { None, Text, Count, Sum };

// One grid column: the field it shows, its title and how it shows it.
struct Column {
    Column() = default;
    Column(QString fieldName, QString titleText, int decimalPlaces = -1)
        : field(std::move(fieldName)), title(std::move(titleText)), decimals(decimalPlaces) {}

    QString field;
    QString title;
    QString group;            // upper title shared by neighbouring columns; empty: one title
    int width = 80;           // pixels
    int decimals = -1;        // >= 0: numbers shown with that many decimals ("0.00")
    QString suffix;           // after every value shown, printed and exported ("%")
    bool checkBox = false;    // a tick box for yes/no values
    bool editable = false;    // typed over in place; the grid reports the edit (cellEdited)
    bool visible = true;      // the operator's choice (column chooser, layout)
    bool barred = false;      // a right refused hides it, whatever the choice says
    Qt::Alignment alignment;  // empty: numbers right, everything else left
    Footer footer = Footer::None;
    QString footerText;       // Footer::Text; before the number for Footer::Count
    int footerDecimals = -1;  // Footer::Sum; -1: the column's decimals, else 2
    QString footerKey;        // Footer::Sum of like rows only (footerSumAlike)

    Column& withWidth(int w) { width = w; return *this; }
    // Places the column under an upper title: neighbours with the same group share it.
    Column& under(const QString& upperTitle) { group = upperTitle; return *this; }
    Column& hidden() { visible = false; return *this; }
    Column& withSuffix(const QString& text) { suffix = text; return *this; }
    // Hidden while refused is true (the operator lacks the right to see it): no layout or choice
    // shows it then, the column chooser does not offer it, and a layout saved keeps the choice.
    Column& barredIf(bool refused) { barred = refused; return *this; }
    Column& asCheckBox() { checkBox = true; return *this; }
    Column& asEditable() { editable = true; return *this; }
    Column& aligned(Qt::Alignment a) { alignment = a; return *this; }
    Column& footerLabel(const QString& text) { footer = Footer::Text; footerText = text; return *this; }
    Column& footerCount() { footer = Footer::Count; return *this; }
    Column& footerSum(int places = -1) { footer = Footer::Sum; footerDecimals = places; return *this; }
    // A sum of like amounts only: the shown rows whose field key is not NULL are summed while
    // they all hold one value of it; rows of another value leave the footer empty. A NULL key
    // keeps a row out of the sum (the second half of a document already counted).
    Column& footerSumAlike(const QString& key, int places = -1)
    {
        footer = Footer::Sum;
        footerDecimals = places;
        footerKey = key;
        return *this;
    }
};

struct SortKey {
    int column = 0; // grid column index at the time the key was made; see sortKeys()
    QString field;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const SortKey&) const = default;
};

struct FindOptions {
    enum Match { Anywhere, WholeCell, FromStart };
    QString text;
    QString field;            // empty: every shown column
    Match match = Anywhere;
    bool caseSensitive = false;
};

class DataGrid : public QWidget, public db::RowSink {
    Q_OBJECT
public:
    // name is the grid's component name (objectName), the first part of its "Grid.ini" keys.
    explicit DataGrid(const QString& name, QWidget* parent = nullptr);
    ~DataGrid() override;

    // --- columns and data
    // Declares the columns in their order. Without columns every field of the model becomes
    // a column titled with its field name.
    void setColumns(const QList<Column>& columns);
    // The model is the caller's; its horizontal header texts are the field names. A model that
    // fetches more rows on demand is read to its end.
    void setModel(QAbstractItemModel* model);
    // A service's list: every row of query read into the grid's own model (RowsModel::loadRows),
    // its footer's sums worked out where the rows are read. Sort and filter stay as they are.
    // Throws db::DbError; the grid's own rows are then kept.
    void loadRows(const QSqlDatabase& db, const db::RowsQuery& query) override;
    QAbstractItemModel* sourceModel() const { return m_source; }
    QTableView* view() const;

    // Columns in their current order (moving a column changes it).
    const QList<Column>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // Index of the first column whose field name equals field exactly; -1 when none.
    int columnIndex(const QString& field) const;
    // As the forms' helper has it: the same index, but 0 when no column matches.
    int GetDjIndex(const QString& field) const;
    // Visible columns in their order, as indexes into columns() (chosen and not barred).
    QList<int> visibleColumns() const;
    // True when a visible column stands under an upper title: the titles are then two rows.
    bool hasTitleGroups() const;
    void setColumnVisible(int column, bool visible);
    void setColumnWidth(int column, int width);
    // Moves a column to another place in the order.
    void moveColumn(int from, int to);
    int rowHeight() const;
    void setRowHeight(int height);

    // --- rows as shown (after filter and sort)
    int rowCount() const;
    QVariant value(int row, const QString& field) const;
    // The text as the grid shows it.
    QString displayText(int row, int column) const;
    int currentRow() const;
    void setCurrentRow(int row);
    // The cell of the field's column in that shown row; the row's first cell when the field is
    // not shown.
    void setCurrentCell(int row, const QString& field);
    QVariant currentValue(const QString& field) const { return value(currentRow(), field); }

    // --- footer
    QString footerText(int column) const;
    QString footerText(const QString& field) const;
    money::Fixed4 footerSum(const QString& field) const;
    bool hasFooter() const;

    // --- filter row
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    void setFilterText(const QString& field, const QString& text);
    QString filterText(const QString& field) const;
    void clearFilters();

    // --- sorting
    // A title click: alone, sorts by that column (a second click turns the direction); with
    // add (Ctrl+click), the column joins the sort, or turns its direction when it is in it.
    void titleClick(int column, bool add = false);
    void setSortKeys(const QList<SortKey>& keys);
    QList<SortKey> sortKeys() const;
    void clearSort();
    void setTitleSort(bool enabled) { m_titleSort = enabled; }

    // --- find
    // Looks from the cell after the current one, down the rows and wrapping round; selects
    // the cell found. False when nothing matches.
    bool findNext(const FindOptions& options);
    void showFindDialog();

    // --- column chooser "设置显示列"
    // Asked before the chooser opens (the rights check); nullptr lets everyone in.
    static void setColumnChooserGuard(std::function<bool(QWidget* parent)> guard);
    // The guard, then the chooser. True when the operator saved a choice.
    bool SeTtitle();
    // The chooser alone.
    bool chooseColumns();

    // --- layouts in "Grid.ini": section = the window's form name; one key per column
    // "<grid name>.<field>" = position width sort-marker visible sort-index 0 0, and
    // "(Default)" = row height and row lines.
    void saveLayout(const QString& section) const;
    // The layouts of a window's grids under one section, written to "Grid.ini" at most once (not
    // at all when none changed).
    static void saveLayouts(const QString& section, const QList<const DataGrid*>& grids);
    void restoreLayout(const QString& section);
    void saveLayout(IniFile& ini, const QString& section) const;
    void restoreLayout(const IniFile& ini, const QString& section);

    // --- export
    // The name the file gets: ".xlsx" is appended unless the name ends with it.
    static QString exportFileName(const QString& chosenName);
    // Writes the shown rows and columns with their titles to exactly path.
    bool exportToXlsx(const QString& path, QString* error = nullptr) const;
    // The export as the windows offer it: nothing when no row is shown; the save dialog gives the
    // chosen name (cancelled: nothing happens); then the file and the one message that says so,
    // doneText ("导出完成！" unless a window says otherwise). Returns the file written, empty when none.
    QString exportInteractive(const QString& doneText = kExportDone);
    static inline const QString kExportDone = QStringLiteral("导出完成！");

    // --- print
    // The shown columns and rows with the footer, as the report engine prints them.
    report::GridPrintJob printJob(const QStringList& titleLines) const;
    void printPreview(const QStringList& titleLines);
    bool printToPdf(const QStringList& titleLines, const QString& pdfPath, QString* error = nullptr) const;

    // The grid's pop-up menu; its first item is "设置显示列". Windows add their own items.
    QMenu* popupMenu() const { return m_menu; }

    // --- typing in editable cells
    // A cell typed over is handed over (cellEdited) once its editor has closed. Before a button,
    // a menu or a shortcut of the grid's window acts, the grid commits its open editor and hands
    // over what was typed; commitEdit does the same at once. True when an editor was open.
    bool commitEdit();
    // The painter and editor of the cells: make gives each of the grid's views a delegate of its
    // own (the grid's view at once, the frozen columns' view when it comes), parented to the
    // view, so that an editor commits to the view it stands in. The grid's own is a
    // PlainCellDelegate.
    using CellDelegates = std::function<QAbstractItemDelegate*(QAbstractItemView* view)>;
    void setCellDelegates(CellDelegates make);
    // The owner's action for a double-click anywhere on the rows' area, on a row or below the
    // last one (an empty grid too). The grid takes the double-click: no cell opens for typing by it.
    void setDoubleClickAction(std::function<void()> action);

    // --- the operator's place across reloads
    // The field whose value names a row whatever its place (a line's id). With it a reload keeps
    // the current cell on the row of the same key, and an edit is handed over for the row it was
    // typed on wherever a reload or sort has put that row. After the owner has taken the edits,
    // the cursor is where the operator moved it meanwhile (an arrow's line, Tab's cell, a clicked
    // cell), with an editor open there again when one was; the owner's own move stands only when
    // the operator did not move (Enter, or a key or button that took the edit). Edits wait while
    // the operator is typing into another cell, and go once that editor has closed.
    void setKeyField(const QString& field);
    const QString& keyField() const { return m_keyField; }
    // The shown row whose key field holds key; -1 when none (or no key field).
    int rowOfKey(const QVariant& key) const;

    // --- a window's reads on the reader threads fill this grid (its going gives their heap back)
    void markReadAway() { m_readAway = true; }

    // --- frozen columns
    // The first count shown columns (in their current order) stay in place while the others
    // scroll sideways; 0: none. They are drawn by a second view over the left of the grid,
    // sharing the rows and the selection; it shows only while the columns do not all fit. Its
    // clicks and double-clicks come out of view() as its own.
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_frozenCount; }
    // The view of the frozen columns; null until some are set.
    QTableView* frozenView() const { return m_frozen; }
    // Where the footer cell of a shown column is drawn in the footer row, and the part of it
    // left visible (empty when scrolled out of sight or under the frozen columns).
    QRect footerCellRect(int column, QRect* visiblePart = nullptr) const;

Q_SIGNALS:
    void footerChanged();
    // An editable column's cell typed over: the shown row, the field and the text as typed. The
    // grid keeps its value; the owner stores the edit and may reload (the editor is gone by then).
    void cellEdited(int row, const QString& field, const QVariant& value);
    void sortChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FooterBar;
    friend class GridHeader;
    friend class GridView;

    void sourceReset();
    void resolveColumns();
    void applyFilters();
    void applyLayout();
    void syncOrderFromHeader();
    void applySort();
    void markFooterDirty();
    void computeFooter() const;
    // The footerSumAlike of a column over the shown rows; none while they are not alike.
    std::optional<money::Fixed4> alikeSum(int column) const;
    // Widens each shown column whose footer text does not fit it; never narrows one.
    void fitFooterColumns();
    int sourceColumn(int column) const;
    int logicalOf(int column) const { return sourceColumn(column); }
    int gridColumnOfLogical(int logical) const;
    void fetchAll();
    void filterTyped(GridHeader* from, int logical, const QString& text);
    // Source columns of the frozen columns, in their order.
    QList<int> frozenLogicals() const;
    // The width the frozen view covers; 0 while it is not shown.
    int frozenWidth() const;
    void syncFrozen();
    void placeFrozen();
    // Tab order of the filter row: one box per shown column, in the order shown; the boxes of
    // the frozen columns are the frozen view's own while it covers the grid's.
    void chainFilterEditors();

    GridView* m_view = nullptr;
    GridHeader* m_header = nullptr;
    QTableView* m_frozen = nullptr;
    GridHeader* m_frozenHeader = nullptr;
    int m_frozenCount = 0;
    bool m_syncingFrozen = false;
    QList<QPointer<QWidget>> m_filterChain; // the Tab order last set
    FooterBar* m_footer = nullptr;
    GridProxy* m_proxy = nullptr;
    RowsModel* m_rows = nullptr;
    QPointer<QAbstractItemModel> m_source;
    QMenu* m_menu = nullptr;
    FindDialog* m_find = nullptr;

    QList<Column> m_columns;
    QList<int> m_sourceColumns;      // per grid column: its model column, -1 when missing
    bool m_autoColumns = true;
    QList<SortKey> m_sortKeys;
    QHash<QString, QString> m_filterTexts; // field -> text of the filter row
    bool m_titleSort = true;
    bool m_applying = false;
    int m_keptRow = -1; // source row of the current cell across a new filter
    int m_keptColumn = 0;

    mutable bool m_footerDirty = true;
    bool m_footerFitPending = false;
    mutable QStringList m_footerTexts;
    mutable QList<money::Fixed4> m_footerSums;
    QList<QMetaObject::Connection> m_sourceConnections;

    // Edits typed, not yet handed over: the row as a persistent index of the shown rows and by
    // its key.
    struct TypedEdit {
        QPersistentModelIndex at;
        QVariant key;
        QString field;
        QVariant value;
    };
    // Where the operator is: the current cell, and whether an editor is open on it.
    struct Place {
        QPersistentModelIndex at;
        QVariant key;
        QString field;
        bool editing = false;
    };
    void editTyped(int row, const QString& field, const QVariant& value);
    void queueHandOver();
    void handOverEdits();
    // The operator has typed into a cell editor that is still open.
    bool typingInEditor() const;
    // The shown row of an edit or a place: by its key, else by its index while that stands.
    int rowOf(const QPersistentModelIndex& at, const QVariant& key) const;
    QVariant keyAt(int sourceRow) const;
    int keySourceColumn() const;
    int sourceColumnOf(const QString& field) const;
    Place operatorPlace() const;
    void returnTo(const Place& place);
    QList<TypedEdit> m_typed;
    bool m_handOverQueued = false;
    bool m_readAway = false;
    int m_handingOver = 0;
    QString m_keyField;
    QVariant m_keptKey; // key of the current row across a reset of the rows
    std::function<void()> m_doubleClick;
    CellDelegates m_cellDelegates;
};

// Rows held in memory, with field names as header texts; the grid's own model.
class RowsModel : public QAbstractTableModel, public db::RowSink {
    Q_OBJECT
public:
    explicit RowsModel(QObject* parent = nullptr);
    void setFields(const QStringList& fields);
    const QStringList& fields() const { return m_fields; }
    void setRows(QList<QVariantList> rows);
    // Takes written rows (as many columns as fields; a row left unfinished is dropped).
    void setRows(PackedRows rows);
    void appendRow(const QVariantList& row);
    void clear();
    // Replaces the content by every row of query run through the SQLite handle of db (or of a
    // reader's connection, see BackgroundRead.h). Values are kept packed and come out as the Qt
    // driver gives them: integers as qlonglong, reals as double, texts as QString, NULL as a null
    // QString. A lookup reads its column as names (see db::Lookup). Throws db::DbError; the
    // content is then left as it was.
    void loadRows(const QSqlDatabase& db, const db::RowsQuery& query) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The UTF-8 bytes of a text cell as loaded and not edited since (what data() gives as a
    // QString, without making one); false for any other cell.
    bool packedText(int row, int column, QByteArrayView& bytes) const;

    // The content as it stands, to be put back as it was (a cancelled query): it shares the rows,
    // copies none.
    struct Held;
    std::shared_ptr<const Held> held() const;
    void putBack(const std::shared_ptr<const Held>& content);

    ~RowsModel() override;

private:
    struct Packed;
    // Replaces the content by rows the loader read.
    void take(ReadRows&& read);
    QVariant packedValue(int row, int column) const;
    // Turns packed rows into plain ones (before rows are added one by one).
    void unpack();
    void dropPacked();
    int packedRows() const;

    QStringList m_fields;
    QList<QVariantList> m_rows;
    std::unique_ptr<Packed> m_packed; // rows of load(db, ...)
    QHash<qint64, QVariant> m_edits;  // setData on packed rows: row * columns + column
};

// The text a grid shows for a value: numbers with the column's decimals (or plainly, without
// an exponent), texts as they are.
QString valueText(const QVariant& value, int decimals);
bool isNumber(const QVariant& value);

} // namespace grid
