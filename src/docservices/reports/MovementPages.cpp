/*
 * Builds four tab pages of grids, wires their menus and double clicks, and describes them to the
 * query frame as pages that carry their own queries. A query calls the spec's filter function when
 * it runs, so it sees the fields as they stand then. Jumps between pages go through one text box:
 * a row's value is written there and the window queries again. The window class makes the pages
 * after its filter widgets, copies their widget pointers into itself and hands the finished frame
 * over last.
 */
#include "docservices/reports/MovementPages.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/ReportPages.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/BackgroundRead.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace reports {

// The window is the QObject parent, so the pages live as long as it does. The spec is moved into
// m_spec, and the body must read m_spec, since the parameter is emptied by then.
MovementPages::MovementPages(QueryWindow* window, QLineEdit* text, QToolButton* exportButton, QToolButton* printButton,
                             MovementPagesSpec spec)
    : QObject(window), m_window(window), m_text(text), m_spec(std::move(spec))
{
    PageControl1 = pageControl(window);

    // value() gives an empty caption when the list is too short, where operator[] would read out
    // of range.
    QWidget* p1 = addPage(PageControl1, QStringLiteral("TabSheet1"), m_spec.tabCaptions.value(0));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), p1);
    DBGridEh1->setColumns(m_spec.documents);
    Label9 = formkit::label(p1, QStringLiteral("Label9"), QString());
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), p1);
    DBGridEh4->setColumns(m_spec.lines);
    (new QVBoxLayout(p1))->addWidget(documentsOverLines(p1, DBGridEh1, Label9, DBGridEh4, QStringLiteral("该单据配件明细")));

    QWidget* p2 = addPage(PageControl1, QStringLiteral("TabSheet2"), m_spec.tabCaptions.value(1));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), p2);
    DBGridEh2->setColumns(m_spec.summary);
    (new QVBoxLayout(p2))->addWidget(DBGridEh2);

    QWidget* p3 = addPage(PageControl1, QStringLiteral("TabSheet3"), m_spec.tabCaptions.value(2));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p3);
    DBGridEh3->setColumns(m_spec.journal);
    (new QVBoxLayout(p3))->addWidget(DBGridEh3);

    QWidget* p4 = addPage(PageControl1, QStringLiteral("TabSheet4"), m_spec.tabCaptions.value(3));
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), p4);
    DBGridEh7->setColumns(m_spec.categories);
    // The category table has no export, print or jump entries, so its view offers no menu at all.
    DBGridEh7->view()->setContextMenuPolicy(Qt::NoContextMenu);
    // The model's fields follow the order of the spec's category columns, while fillCategories
    // gives its values by position. The columns must therefore stand as splx, sl, je, thsl, thje,
    // zsl, zje, or figures land under the wrong heading.
    m_categoryRows = new grid::RowsModel(this);
    QStringList fields;
    for (const grid::Column& c : m_spec.categories)
        fields << c.field;
    m_categoryRows->setFields(fields);
    DBGridEh7->setModel(m_categoryRows);
    (new QVBoxLayout(p4))->addWidget(DBGridEh7);

    // The detail lines and the category table are left without a filter row.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        g->setFilterRowVisible(true);

    // Pop-up menus; "设置显示列" is the grid's own first item.
    const QString exportText = QStringLiteral("导    出"), printText = QStringLiteral("打    印");
    QueryWindow::addExportPrint(DBGridEh1, exportButton, printButton, exportText, printText);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), window, &QueryWindow::viewDocument);
    // The journal's text condition also looks in StockChange.id, which is why a document number
    // put into the text box finds that document's lines.
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看本单明细"), this,
                                      [this] { jumpToLines(DBGridEh1, QStringLiteral("id")); });
    QueryWindow::addExportPrint(DBGridEh2, exportButton, printButton, exportText, printText);
    // A summary row is a part gathered from many lines and has no single document to open, so the
    // entry stays disabled.
    DBGridEh2->popupMenu()->addAction(QStringLiteral("查看单据"))->setEnabled(false);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("查看该配件明细"), this,
                                      [this] { jumpToLines(DBGridEh2, QStringLiteral("P_ID")); });
    QueryWindow::addExportPrint(DBGridEh3, exportButton, printButton, exportText, printText);
    DBGridEh3->popupMenu()->addAction(QStringLiteral("查看单据"), window, &QueryWindow::viewDocument);

    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &MovementPages::showDetail);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, window, &QueryWindow::viewDocument);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this,
            [this] { jumpToLines(DBGridEh2, QStringLiteral("P_ID")); });
    // The journal is already in front, so the part number is set and the query runs in place,
    // without the page switch of jumpToLines.
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this] {
        if (!hasCurrentRow(DBGridEh3))
            return;
        m_text->setText(DBGridEh3->currentValue(QStringLiteral("P_ID")).toString());
        m_window->runQuery();
    });
}

// The order of the list matches the tabs, and jumpToLines relies on the journal standing at index
// 2. The lambdas hold this, so the frame must not run them once the pages are gone.
QList<FramePage> MovementPages::framePages()
{
    const QStringList& t = m_spec.titles;
    Reprint documents, lines;
    documents.kindField = QStringLiteral("Dj_zt");
    // The same two print methods are keyed twice: document rows carry 1 or 2 in Dj_zt, while
    // journal rows carry the line codes of the kind in Zt.
    documents.byKind = {{1, m_spec.forwardPrint}, {2, m_spec.returnPrint}};
    lines.kindField = QStringLiteral("Zt");
    lines.byKind = {{m_spec.kind->forwardZt, m_spec.forwardPrint}, {m_spec.kind->returnZt, m_spec.returnPrint}};
    return {
        {DBGridEh1, t.value(0), [this] { queryDocuments(); }, FramePage::Refresh::WhenShown, documents},
        {DBGridEh2, t.value(1),
         [this] { showRows(DBGridEh2, DM()->ADOConnection1(), movementPartSummary(*m_spec.kind, m_spec.filter())); }},
        {DBGridEh3, t.value(2),
         [this] { showRows(DBGridEh3, DM()->ADOConnection1(), movementJournal(*m_spec.kind, m_spec.filter())); },
         FramePage::Refresh::WhenShown, lines},
        {DBGridEh7, t.value(3), [this] { fillCategories(); }, FramePage::Refresh::KeepUntilQuery},
    };
}

// The first document made current shows no detail while the rows are taken: its lines are read
// once, for the rows as they end.
void MovementPages::queryDocuments()
{
    {
        // The inner block ends the guard before showDetail() below, which would otherwise return
        // at once. The rollback also resets the flag when the query throws, so the detail cannot
        // stay blocked.
        const QScopedValueRollback<bool> quiet(m_loadingDocuments, true);
        showRows(DBGridEh1, DM()->ADOConnection1(), movementDocuments(*m_spec.kind, m_spec.filter()));
        if (DBGridEh1->rowCount() > 0)
            DBGridEh1->setCurrentRow(0);
    }
    showDetail();
}

void MovementPages::fillCategories()
{
    QList<QVariantList> values;
    // The filter is read from the widgets before the read starts. The lambda takes copies of it
    // and of the kind, and uses the connection it is given, so it touches neither widgets nor
    // members.
    const MovementFilter f = m_spec.filter();
    const auto totals = grid::readAway<QList<CategoryTotals>>(
        DM()->ADOConnection1(), [kind = *m_spec.kind, f](const QSqlDatabase& db) { return movementByCategory(db, kind, f); });
    for (const CategoryTotals& r : totals)
        values << QVariantList{r.splx, r.sl.toDouble(), r.je.toDouble(), r.thsl.toDouble(), r.thje.toDouble(),
                               r.zsl.toDouble(), r.zje.toDouble()};
    DBGridEh7->clearSort(); // a new table drops the old one's sort
    m_categoryRows->setRows(values);
}

// Reached from a change of current row, from the end of queryDocuments() and from the window; the
// flag holds back the first of these while documents load.
void MovementPages::showDetail()
{
    if (m_loadingDocuments)
        return;
    showCurrentDetail(DBGridEh1, QStringLiteral("id"), Label9, DBGridEh4, DM()->ADOConnection1(),
                      [this] {
                          return movementDocumentLines(*m_spec.kind, DBGridEh1->currentValue(QStringLiteral("id")).toString());
                      });
}

// Does nothing without a current row. The value stays in the text box afterwards, so later queries
// of the other pages are narrowed by it too.
void MovementPages::jumpToLines(grid::DataGrid* from, const QString& field)
{
    if (!hasCurrentRow(from))
        return;
    m_text->setText(from->currentValue(field).toString());
    m_window->showQueried(2);
}

MovementWindow::MovementWindow(const QString& objectName, const QString& caption, QWidget* parent, const Texts& texts,
                               MovementPagesSpec spec)
    : FilterWindow(objectName, caption, parent, texts)
{
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    // Replaces whatever filter the caller's spec holds, and must be set before the spec is moved
    // into the pages.
    spec.filter = [this] { return movementFilter(); };
    m_pages = new MovementPages(this, AdvEdit1, SpeedButton10, SpeedButton12, std::move(spec));
    // Copies the pointers alone, so window and pages name the same widgets. PageControl1 is still
    // null in the window before this line, and the layout below needs it.
    static_cast<MovementWidgets&>(*this) = *m_pages;
    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}, {})->addWidget(PageControl1, 1);

    QueryFrame frame = filterFrame();
    frame.viewButton = SpeedButton3;
    frame.tabs = PageControl1;
    frame.pages = m_pages->framePages();
    frame.runAtOpen = true;
    frame.layouts = m_pages->layouts();
    setFrame(std::move(frame));
}

void MovementWindow::showDetail() { m_pages->showDetail(); }

void MovementWindow::jumpToLines(grid::DataGrid* from, const QString& field) { m_pages->jumpToLines(from, field); }

} // namespace reports
