#pragma once
// The four pages of a documents-and-lines query window (purchase receipts and returns, sales and
// sales returns): the documents with the lines of the current one, the summary per part, the
// journal of lines and the per-category table, with their pop-up menus, jumps and frame pages.
// A window describes its columns, captions, queries and reprint rules; the pages do the rest.
#include "docservices/reports/FilterWindow.h"
#include "docservices/reports/MovementQuery.h"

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
    const MovementKind* kind = nullptr;
    std::function<MovementFilter()> filter{}; // the window's filter as it stands (MovementWindow sets it)
    QStringList tabCaptions{}; // the four tabs
    QStringList titles{};      // the four print titles
    QList<grid::Column> documents{}, lines{}, summary{}, journal{}, categories{};
    docprint::Method forwardPrint{}, returnPrint{}; // the print methods of the two kinds (RK, TH)
};

// The pages' widgets as the windows name them.
struct MovementWidgets {
    QTabWidget* PageControl1 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr; // documents
    QLabel* Label9 = nullptr;            // the current document's number
    grid::DataGrid* DBGridEh4 = nullptr; // its lines
    grid::DataGrid* DBGridEh2 = nullptr; // per part
    grid::DataGrid* DBGridEh3 = nullptr; // journal
    grid::DataGrid* DBGridEh7 = nullptr; // per category
};

class MovementPages : public QObject, public MovementWidgets {
    Q_OBJECT
public:
    // The pages go into window; text is its "单据号/配件：" box that the jumps fill.
    MovementPages(QueryWindow* window, QLineEdit* text, QToolButton* exportButton, QToolButton* printButton,
                  MovementPagesSpec spec);

    // The frame's four pages: documents and journal with their reprint rules, page 4 kept until
    // the query runs while it is shown.
    QList<FramePage> framePages();
    // The grids whose layouts are kept.
    QList<grid::DataGrid*> layouts() const { return {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}; }

    // The lines of page 1's current document (none while the documents are being taken).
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
    bool m_loadingDocuments = false; // page 1's documents are being taken: their detail waits
};

// A documents-and-lines query window: the filter window over the four pages, with "查看单据";
// pages 1 to 3 are read when shown, page 4 only by a query while it is shown.
class MovementWindow : public FilterWindow, public MovementWidgets {
    Q_OBJECT
public:
    QToolButton* SpeedButton3; // "查看单据"

    // The lines of page 1's current document (none while the documents are being taken).
    void showDetail();
    // "查看本单明细", "查看该配件明细": the row's value into the text box, page 3 queried.
    void jumpToLines(grid::DataGrid* from, const QString& field);

protected:
    // The pages of spec under the filters of texts.
    MovementWindow(const QString& objectName, const QString& caption, QWidget* parent, const Texts& texts,
                   MovementPagesSpec spec);

private:
    MovementPages* m_pages;
};

} // namespace reports
