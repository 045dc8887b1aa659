#pragma once
// The query-window frame. A window is described by a QueryFrame value: its filters, its pages
// with their print titles and reprint rule, and which lists re-run the query; the one base
// QueryWindow reads it. The window builds and lays out its controls, states in the value what it
// has, and calls setFrame; the base runs the query on the filters' signals, exports and prints
// the shown page's grid, reprints its current document, keeps the grids' layouts, and queries a
// page only while it is shown. "查询" takes the filters once: every page, shown now or later, and
// every refresh is read with the filters of the last "查询" of its page, never with what the
// boxes hold by then.
#include "docservices/print/PrintMethods.h"
#include "platform/reportkit/ReportWindow.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <any>
#include <functional>
#include <optional>

class QAbstractButton;
class QKeyEvent;
class QComboBox;
class QEventLoop;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
namespace grid {
class ReadScope;
}
namespace charts {
class BarChart;
class LineChart;
}
namespace reportkit {
class DateRangeBar;
}
namespace report {
struct GridPrintJob;
}

namespace reports {

class CounterpartLookup;
class PartTypeFilter;

// How "查看单据" prints a listed document again: by the row's kind column, or by the first two
// characters of its number (the print family's prefixes) for pages that list mixed documents.
struct Reprint {
    QString kindField;
    QHash<int, docprint::Method> byKind;     // kind -> print method
    QList<docprint::Method> byPrefix;        // the methods a number may choose by its prefix
    QString idField = QStringLiteral("id");

    // "RK", "CT", "CK", "XT", "WX", "BS", "BY": the goods, repair, loss and overflow prints.
    static Reprint byNumberPrefix();
    // By the row's "Dj_zt", the kinds of one side's documents (docprint::methodForDocKind).
    static Reprint byDocumentKind(ledger::DocSide side);
    // The print method for a row; none when the rule names none (the row prints nothing).
    std::optional<docprint::Method> methodFor(const QVariant& kind, const QString& id) const;
};

struct FramePage {
    enum class Refresh {
        WhenShown,      // a page shown with a stale query is queried
        KeepUntilQuery, // shows its last result until the query runs while it is shown
    };
    FramePage(grid::DataGrid* grid, QString title, std::function<void()> query, Refresh refresh = Refresh::WhenShown,
              Reprint reprint = {})
        : grid(grid), title(std::move(title)), query(std::move(query)), refresh(refresh), reprint(std::move(reprint))
    {
    }
    grid::DataGrid* grid;        // what export, print and reprint take; null: none
    QString title;               // the print title line
    std::function<void()> query; // fills the page from the filters of its last query (lastQuery)
    Refresh refresh;
    Reprint reprint;
};

// A page's chart under the table and chart switch: its stack shows the grid's page (first) or
// the chart's (second); the chart draws the grid's rows as they are shown, one bar or point a
// row, whenever they change (new rows, a filter, a sort) and when its value radio is chosen.
struct ChartPage {
    struct Value {
        QRadioButton* radio; // "按总金额显示" ...: the checked one is drawn
        QString field;
        int decimals = 2;    // of the bars' value marks
    };
    QStackedWidget* stack = nullptr;
    charts::BarChart* chart = nullptr; // one of the two
    charts::LineChart* line = nullptr;
    grid::DataGrid* grid = nullptr;
    QString labelField;
    QList<Value> values;
};

// "表格显示" (selected at open) / "图表显示": the grid or the chart on every page at once.
struct ChartSwitch {
    QRadioButton* table = nullptr;
    QRadioButton* chart = nullptr;
    QList<ChartPage> pages;
};

struct QueryFrame {
    // Reads the window's filters as they stand into a value; "查询" keeps it for the pages
    // (lastQuery). Set with takes().
    std::function<std::any()> filters;
    template <class Read>
    void takes(Read read)
    {
        filters = [read] { return std::any(read()); };
    }
    // Filters, each optional: their signals run the query.
    reportkit::DateRangeBar* dates = nullptr;     // a quick-menu item
    QLineEdit* text = nullptr;                    // Enter
    PartTypeFilter* types = nullptr;              // a choice; then the focus moves to text
    QList<CounterpartLookup*> lookups;            // a choice, Enter in an empty box
    QList<QComboBox*> requery;                    // a change of the selection
    QAbstractButton* queryButton = nullptr;       // "查询"
    // Tools, each optional.
    QAbstractButton* exportButton = nullptr;      // the shown page's grid to Excel
    QAbstractButton* printButton = nullptr;       // its print preview under the page's title
    QAbstractButton* viewButton = nullptr;        // "查看单据" by the page's reprint rule
    // (the keys that click them are the kit's: ReportWindow::tool)
    // Pages: tabs is null for a window of one page.
    QTabWidget* tabs = nullptr;
    QList<FramePage> pages;
    bool runAtOpen = false;
    // The first page's query runs once the window is first drawn, after the constructor (in
    // place of runAtOpen): a window whose first list is long opens at once and reads it while
    // the operator sees it.
    bool runWhenShown = false;
    // Whether "打印" previews a page that shows no row.
    bool printsEmpty = true;
    // Whether "打印" prints the page's title as the centred page header, not as a title line.
    bool titleInPageHeader = false;
    // The grids whose layouts "Grid.ini" keeps.
    QList<grid::DataGrid*> layouts;
    // Leading columns of the pages' grids and the kept ones that stay while the rest scrolls.
    int frozenColumns = 2;
    // The grids whose count differs (their Part names it) or that are neither a page nor kept.
    QHash<grid::DataGrid*, int> frozenOf;
    ChartSwitch charts;
};

class QueryWindow : public reportkit::ReportWindow {
    Q_OBJECT
public:
    QueryWindow(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    // Reads the frame: connects the filters and tools, restores the layouts, and runs the query
    // when the frame says so. Called once, at the end of the window's constructor.
    void setFrame(QueryFrame frame);
    const QueryFrame& frame() const { return m_frame; }

    // "查询": takes the filters; the shown page is read now, the pages read when shown are read
    // with them when next shown, the others keep their result and its filters.
    void runQuery();
    // The jumps to another page: takes the filters as they stand and shows page read with them.
    void showQueried(int page);
    // After a save, a deletion, a reversal: every page read so far is read again with the
    // filters of its own last query, the shown one now, the others when shown.
    void refresh();

    // The filters of the last query of the page being read, else of the shown page (the filters
    // as they stand when it has none yet). F is the type the frame's filters() gives.
    template <class F>
    F lastQuery() const
    {
        return std::any_cast<F>(keptFilters());
    }

    int currentPage() const;
    grid::DataGrid* activeGrid() const;
    QString activeTitle() const;
    void exportActive();
    void printActive();
    // What "打印" previews of the shown page: the grid's job, under the page header when the
    // frame prints the title there (empty when not).
    report::GridPrintJob printJob() const;
    QString printPageHeader() const;
    // "查看单据": the shown page's current document, by its reprint rule.
    void viewDocument();

    // A drill-down: the window shown modal over opener's window until it closes.
    void execModal(QWidget* opener);

    // Whether a page's read goes on off the interface thread. Meanwhile the page's grid shows it
    // is working, "查询" and the jumps to another page are refused, and a refresh waits for it.
    bool reading() const { return m_scope != nullptr; }
    // Whether page has been read to its end at least once.
    bool pageRead(int page) const { return m_read.value(page, false); }
    // Esc while reading: the read stops and the window stays as it was before the query that
    // started it (its rows, and the filters its pages read with).
    void cancelRead();

    // Whether the switch shows the charts.
    bool showsCharts() const;
    // Draws chart page i from its grid's rows in their current order, by the checked value.
    void drawChart(int i);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The pages' filters and stale marks before a query: a cancelled read goes back to them.
    struct Before {
        QList<std::any> filters;
        QList<bool> stale;
    };
    void takeFilters(int page);
    std::any keptFilters() const;
    void queryPage(int page, const Before* before = nullptr);
    void showWorking(int page, bool working);
    void afterRead(int page, bool waited);
    void pageShown(int page);
    void connectCharts();
    void runOpeningQuery();

    QueryFrame m_frame;
    QList<bool> m_stale;       // to be read when shown; nothing is before the first query
    QList<std::any> m_filters; // each page's last query
    QList<bool> m_read;        // read at least once
    int m_reading = -1;        // the page being read
    grid::ReadScope* m_scope = nullptr; // of the read under way
    bool m_refreshWaits = false;        // a refresh came while reading
    std::optional<Before> m_jump;       // while showQueried shows its page
    QEventLoop* m_modalLoop = nullptr;
    bool m_openingAsked = false; // runWhenShown: the first query asked for
    bool m_openingDrawn = false; // and asked for once the window is drawn
    bool m_openingWaits = false; // and asked for while another read went on
};

} // namespace reports
