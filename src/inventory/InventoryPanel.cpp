#include "inventory/InventoryPanel.h"

#include <QToolButton>

namespace {

docentry::PanelSetup inventoryPanel()
{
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
            {{"Label1", "库存调拨查询", "", "KC", "AdvShapeButton8"},
             {"Label2", "报损报溢查询", "", "KC", "AdvShapeButton9"},
             {"Label8", "库存报警", "", "KC", "AdvShapeButton10"},
             {"Label7", "库存综合查询", "", "KC", "AdvShapeButton7"},
             {"Label5", "库存分布情况", "", "Menu", "kc_kcfbqk"},
             {"Label6", "进销存变动情况", "", "Menu", "kc_jxcbdqk"}}};
}

} // namespace

TF_KC::TF_KC(QWidget* parent) : docentry::FunctionPanel(inventoryPanel(), parent)
{
    // The lists and the alarm are offered as the text links; their buttons stay for the recent
    // operations and the menu, which click them by name.
    for (const char* name : {"AdvShapeButton8", "AdvShapeButton9", "AdvShapeButton10"})
        if (auto* b = findChild<QToolButton*>(QString::fromLatin1(name)))
            b->hide();
}
