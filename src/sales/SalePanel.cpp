/*
 * Builds the sales panel from a fixed table: salePanel() returns captions, control names and
 * targets as one value, and the constructor hands it to docentry::FunctionPanel, which does the
 * rest.
 */
#include "sales/SalePanel.h"

namespace {

// The value is filled by position, so the strings of each row must keep the order of the
// PanelSetup fields; two swapped strings would still compile. Function buttons come first, then
// shortcuts, then text links, and the last two strings of a shortcut or link row name its target.
docentry::PanelSetup salePanel()
{
    return {"Sale",
            "配件销售",
            "F_Sale1",
            "TF_Sale",
            {{"AdvShapeButton1", "商品销售"},
             {"AdvShapeButton2", "销售退货"},
             {"AdvShapeButton3", "销售查询"},
             {"AdvShapeButton4", "收款分析"}},
            {{"AdvShapeButton12", "库存查询", "库存查询", "Form1", "AdvShapeButton3"},
             {"AdvShapeButton7", "返厂维修", "返厂维修", "Menu", "N65"},
             {"AdvShapeButton8", "商品设置", "商品设置", "Setup", "AdvShapeButton1"},
             {"AdvShapeButton9", "客户设置", "客户设置", "Setup", "AdvShapeButton4"}},
            {{"Label12", "销售汇总报表", "", "Menu", "s_xshz"},
             {"Label1", "商品销售跟踪分析", "", "Menu", "spxsfx"},
             {"Label2", "客户销售跟踪分析", "", "Menu", "s_khxsfx"},
             {"Label5", "客户销售能力分析", "", "Menu", "s_khxfnl"},
             {"Label8", "滞销商品查询", "", "Menu", "s_zxsptj"},
             {"Label6", "员工销售能力", "", "Menu", "s_ygxsfx"},
             {"Label4", "客户事件跟踪", "", "Menu", "s_khsjgz"},
             {"Label9", "销售日报", "", "Menu", "s_xsrb"},
             {"Label10", "销售月报", "", "Menu", "s_xsyb"},
             {"Label11", "商品销售月分析", "", "Menu", "s_xsyfx"},
             {"Label7", "经营历程", "", "Form1", "AdvShapeButton2"}}};
}

} // namespace

TF_Sale::TF_Sale(QWidget* parent) : docentry::FunctionPanel(salePanel(), parent) {}
