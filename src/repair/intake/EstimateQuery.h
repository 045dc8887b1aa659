#pragma once
// TF_wx_QuotationsCX "估价单查询": the saved estimates by period, customer text and handler, one
// row each with their totals; preview, export, print, the hand-over to a new repair order and
// three delete scopes behind the delete right. A modal dialog around the query window.
#include "docservices/reports/QueryWindow.h"

#include <QDialog>

class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;
namespace reportkit {
class DateRangeBar;
}

namespace repairintake {

class EstimateQueryWindow : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit EstimateQueryWindow(QWidget* parent = nullptr);

    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox1; // "客户名称："
    QComboBox* AdvComboBox2; // "经办人："
    QPushButton* BitBtn1;    // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton3;  // "查看单据"
    QToolButton* SpeedButton4;  // "删除单据"
    QMenu* deleteMenu;
    grid::DataGrid* DBGridEh1;

    // The list with the filters of the last query (after a hand-over or a deletion too).
    void search();
    void view();
    void handOver();
    void deleteSelected();
    void deleteListed();
    void deleteAll();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool mayDelete();
    void deleting(const std::function<void()>& work);
};

} // namespace repairintake

class TF_wx_QuotationsCX : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_QuotationsCX(QWidget* parent = nullptr);
    repairintake::EstimateQueryWindow* body;
    void done(int r) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_closing = false;
};
