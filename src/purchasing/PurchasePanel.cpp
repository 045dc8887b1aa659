/*
 * Describes the purchasing panel as data and hands it to FunctionPanel, which does the rest.
 */
#include "purchasing/PurchasePanel.h"

namespace {

// The strings are taken by position, so their order in a row matters. Some links point back into
// this panel: Label3 names "Purchase", the key in the first row, and AdvShapeButton3, the button
// "进退货查询". Renaming a button here means changing such rows too.
docentry::PanelSetup purchasePanel()
{
    return {"Purchase",
            "商品进货",
            "F_Purchase1",
            "TF_Purchase",
            {{"AdvShapeButton1", "采购入库"},
             {"AdvShapeButton2", "采购退货"},
             {"AdvShapeButton3", "进退货查询"},
             {"AdvShapeButton4", "付款分析"}},
            {{"AdvShapeButton10", "库存查询", "", "Form1", "AdvShapeButton3"},
             {"AdvShapeButton6", "商品设置", "商品设置", "Setup", "AdvShapeButton1"},
             {"AdvShapeButton7", "供货商设置", "供货商设置", "Setup", "AdvShapeButton3"},
             {"AdvShapeButton8", "员工设置", "员工设置", "Setup", "AdvShapeButton6"}},
            {{"Label1", "采购汇总报表", "", "Menu", "P_cghz"},
             {"Label2", "供货商商品销售查询", "", "Menu", "p_ghsspxs"},
             {"Label3", "采购或退货查询", "", "Purchase", "AdvShapeButton3"},
             {"Label4", "供货商往来账务", "", "Purchase", "AdvShapeButton4"},
             {"Label5", "供货商事件跟踪", "", "Menu", "p_ghssjgz"},
             {"Label6", "商品进价分析", "", "Menu", "p_jjfx"},
             {"Label7", "商品进货月分析", "", "Menu", "p_jhyfx"},
             {"Label8", "经营历程", "", "Form1", "AdvShapeButton2"}}};
}

} // namespace

TF_Purchase::TF_Purchase(QWidget* parent) : docentry::FunctionPanel(purchasePanel(), parent) {}
