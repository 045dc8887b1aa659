#pragma once
// "进退货查询": posted purchase receipts and returns of a date range on four pages (documents
// with the lines of the current one, summary per part, journal of lines, per vehicle-model
// category); export and print of each page, jumps to the lines, and the document's print.
// Pages 1 to 3 are queried when shown; page 4 only while the query runs with it shown.
#include "purchasing/reports/PurchaseFilterWindow.h"

class QLabel;
class QTabWidget;
namespace grid {
class DataGrid;
}
namespace reports {
class MovementPages;
}

// types is "适用车型：" here.
class TF_P_RKTH : public PurchaseFilterWindow {
    Q_OBJECT
public:
    explicit TF_P_RKTH(QWidget* parent = nullptr);

    QToolButton* SpeedButton3;      // "查看单据"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;      // documents
    QLabel* Label9;                 // the current document's number
    grid::DataGrid* DBGridEh4;      // its lines
    grid::DataGrid* DBGridEh2;      // per part
    grid::DataGrid* DBGridEh3;      // journal
    grid::DataGrid* DBGridEh7;      // per category

    // The lines of page 1's current document.
    void showDetail();
    // "查看本单明细", "查看该配件明细": the row's value into the text box, page 3 queried.
    void jumpToLines(grid::DataGrid* from, const QString& field);

private:
    reports::MovementPages* m_pages;
};
