#pragma once
// The inventory panel "库存管理" (TF_KC, placed in the main window as F_KC1): the function
// buttons of the inventory frame and the text links to its lists, the alarm and the stock
// reports. Each function tests its right and opens as a docked tab through the registry.
#include "docservices/entry/FunctionPanel.h"

class TF_KC : public docentry::FunctionPanel {
    Q_OBJECT
public:
    explicit TF_KC(QWidget* parent = nullptr);
};
