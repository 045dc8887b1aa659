#pragma once
// The four pages of a documents-and-lines query window (purchase receipts and returns, sales and
// sales returns): the documents with the lines of the current one, the summary per part, the
// journal of lines and the per-category table, with their pop-up menus, jumps and frame pages.
// A window describes its columns, captions, queries and reprint rules; the pages do the rest.
#include "docservices/reports/QueryWindow.h"
#include "docservices/reports/ReportSql.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
namespace grid {
struct Column;
class DataGrid;
class RowsModel;
}

namespace reports {

struct MovementPagesSpec {
    QStringList tabCaptions; // the four tabs
    QStringList titles;      // the four print titles
    QList<grid::Column> documents, lines, summary, journal, categories;
    QStringList categoryFields; // page 4's fields, in the order of its rows' values
    std::function<SearchQuery()> documentsQuery, summaryQuery, journalQuery;
    std::function<SearchQuery(const QString& id)> linesQuery;
    std::function<QList<QVariantList>()> categoryRows;
    Reprint documentsReprint, linesReprint;
};

class MovementPages : public QObject {
    Q_OBJECT
public:
    // The pages go into window; text is its "单据号/配件：" box that the jumps fill.
    MovementPages(QueryWindow* window, QLineEdit* text, QToolButton* exportButton, QToolButton* printButton,
                  MovementPagesSpec spec);

    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1; // documents
    QLabel* Label9;            // the current document's number
    grid::DataGrid* DBGridEh4; // its lines
    grid::DataGrid* DBGridEh2; // per part
    grid::DataGrid* DBGridEh3; // journal
    grid::DataGrid* DBGridEh7; // per category

    // The frame's four pages: documents and journal with their reprint rules, page 4 kept until
    // the query runs while it is shown.
    QList<FramePage> framePages();
    // The grids whose layouts are kept.
    QList<grid::DataGrid*> layouts() const { return {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}; }

    // The lines of page 1's current document.
    void showDetail();
    // "查看本单明细", "查看该配件明细": the row's value into the text box, page 3 queried.
    void jumpToLines(grid::DataGrid* from, const QString& field);

private:
    void queryDocuments();
    void fillCategories();

    QueryWindow* m_window;
    QLineEdit* m_text;
    MovementPagesSpec m_spec;
    grid::RowsModel* m_categoryRows;
};

} // namespace reports
