/*
 * Supplies the inventory panel's names, captions and targets as plain data, which TF_KC hands to
 * FunctionPanel for all its behaviour.
 */
#include "inventory/InventoryPanel.h"

namespace {

docentry::PanelSetup inventoryPanel()
{
    // Label7 carries the name AdvShapeButton7, that of the 库存查询 button, where the other KC links
    // carry their own.
    return {"KC",
            "库存管理",
            "F_KC1",
            "TF_KC",
            {{"AdvShapeButton1", "库存调拨"},
             {"AdvShapeButton2", "商品报损"},
             {"AdvShapeButton3", "商品报溢"},
             {"AdvShapeButton4", "库存盘点"},
             {"AdvShapeButton7", "库存查询"}},
            {},
            {{"Label1", "库存调拨查询", "", "KC", "Label1"},
             {"Label2", "报损报溢查询", "", "KC", "Label2"},
             {"Label8", "库存报警", "", "KC", "Label8"},
             {"Label7", "库存综合查询", "", "KC", "AdvShapeButton7"},
             {"Label5", "库存分布情况", "", "Menu", "kc_kcfbqk"},
             {"Label6", "进销存变动情况", "", "Menu", "kc_jxcbdqk"}}};
}

} // namespace

TF_KC::TF_KC(QWidget* parent) : docentry::FunctionPanel(inventoryPanel(), parent) {}
