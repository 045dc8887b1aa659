#pragma once
// The purchasing panel "商品进货" (TF_Purchase, placed in the main window as F_Purchase1): the
// function buttons of the purchasing frame, shortcuts to the registers and the stock query, and
// text links to the purchase reports and the business history.
#include "docservices/entry/FunctionPanel.h"

namespace purchasing {
using docentry::LinkLabel;
}

class TF_Purchase : public docentry::FunctionPanel {
    Q_OBJECT
public:
    explicit TF_Purchase(QWidget* parent = nullptr);
};
