#pragma once
// "经营历程" (TFzhcx): every posted goods document of a date range on the first page, the
// reversed ones on the second; view (print) a listed document, export or print the list, and
// reverse the first page's selected document ("红冲单据", confirmed in TFzhcx_hcdj).
#include "docservices/history/HistoryQueries.h"
#include "docservices/reports/QueryWindow.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class RowsModel;
}
namespace reports {
class CounterpartLookup;
}
namespace functions {
class Registry;
}

// "红冲单据": the document to reverse and the warning; OK reverses, Cancel and Esc change nothing.
class TFzhcx_hcdj : public QDialog {
    Q_OBJECT
public:
    explicit TFzhcx_hcdj(QWidget* parent = nullptr);
    void fill(const QString& id, const QString& dateTime, const QString& counterpart, const QString& type);

    QLabel* Label2; // number
    QLabel* Label4; // date-time
    QLabel* Label6; // counterpart
    QLabel* Label8; // document type
    QPushButton* Button1; // "确定"
    QPushButton* Button2; // "取消"
};

class TFzhcx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TFzhcx(QWidget* parent = nullptr);

    // The filter of the last query of the page read or shown; the filter as the controls stand.
    history::Filter filter() const;
    history::Filter filterShown() const;
    // "查看单据": the shown page's selected document, live or reprinted from the archive.
    void viewSelected();
    // "红冲单据" on the first page's selected row: the right, the dialog, the shortfall check and
    // its question, the reversal; then both lists are read again with the filters of their last
    // query (not after Cancel).
    void reverseSelected();

    reportkit::DateRangeBar* dates;       // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;                  // "单据号码："
    QComboBox* AdvComboBox1;              // "单据类型："
    QComboBox* AdvComboBox2;              // "仓库名称："
    QComboBox* AdvComboBox4;              // "经办人："
    QComboBox* AdvComboBox5;              // "付款方式："
    reports::CounterpartLookup* counterparts; // AdvEditBtn2 "往来单位：", Panel8, DBGridEh6
    QPushButton* BitBtn1;                 // "查询"
    QToolButton* SpeedButton10;           // "导出"
    QToolButton* SpeedButton12;           // "打印"
    QToolButton* SpeedButton13;           // "红冲单据"
    QToolButton* SpeedButton3;            // "查看单据"
    QToolButton* SpeedButton2;            // "退出"
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;            // all documents
    grid::DataGrid* DBGridEh2;            // reversed documents
    QAction* N6;                          // the first grid's "红冲单据"
    QAction* MenuItem7;                   // the second grid's, always disabled

private:
    grid::RowsModel* m_documents;         // the first grid's rows

private:
    // The first page: the documents read and packed on a reader, then shown.
    void queryDocuments();
    void reverse(const QString& id, int zt);
    void printShown();
};

namespace history {
// TFzhcx for the function registry.
void registerHistory(functions::Registry& registry);
} // namespace history
