#pragma once
// The month analysis windows (goods in, goods sold): this year's figures per part over twelve
// months under "商品类型：", "仓库名称：", a counterpart lookup and "商品信息：", and a part's
// months as a chart. A window names its lookup and gives its rows; the base does the rest.
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/QueryWindow.h"

#include <QVariantList>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TF_p_jjfx_tb;
namespace grid {
class DataGrid;
class RowsModel;
}

namespace reports {

class CounterpartLookup;

// A part's row as the table takes it: spid, spmc, dw, gg, zsl, zje, then sl1, je1 ... sl12, je12.
template <class Row>
QList<QVariantList> monthValues(const QList<Row>& rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const Row& r : rows) {
        QVariantList v{r.spid, r.spmc, r.dw, r.gg, r.zsl.toDouble(), r.zje.toDouble()};
        for (int m = 0; m < 12; ++m)
            v << r.sl[m].toDouble() << r.je[m].toDouble();
        values << v;
    }
    return values;
}

class MonthAnalysisWindow : public QueryWindow {
    Q_OBJECT
public:
    struct Options {
        QString name;  // "F_p_jhyfx"
        QString title; // "商品进货月分析"
        PartTypeFilter::Names types;
        QString typesText; // the type box's text at open, when set
        // Makes the counterpart lookup beside the warehouse list.
        std::function<CounterpartLookup*(QWidget* host)> lookup;
        int frozenColumns = 2; // leading columns of the grid that stay while the rest scrolls
        bool titleInPageHeader = false; // "打印": the title as the centred page header
    };
    MonthAnalysisWindow(const Options& options, QWidget* parent);
    ~MonthAnalysisWindow() override;

    PartTypeFilter* splx;       // "商品类型："
    QComboBox* AdvComboBox2;    // "仓库名称："
    QLineEdit* AdvEdit1;        // "商品信息："
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton2;  // "图表分析"
    QToolButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh2;

    enum class ChartBy { Amount, Quantity };
    // The filled chart of the current row; null on an empty table.
    std::unique_ptr<TF_p_jjfx_tb> monthChart(ChartBy by) const;
    void showMonthChart(ChartBy by);

protected:
    CounterpartLookup* lookup() const { return m_lookup; }
    // The rows for the filters as they stand (monthValues of the service's rows).
    virtual QList<QVariantList> monthRows() const = 0;
    // Fills the table: by default with monthRows(); a window may load a statement instead.
    virtual void fillMonths(grid::RowsModel& table) const;

private:
    void queryMonths();
    CounterpartLookup* m_lookup;
    grid::RowsModel* m_rows;
};

} // namespace reports
