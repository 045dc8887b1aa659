#pragma once
// The sales panel "配件销售" (TF_Sale, placed in the main window as F_Sale1): the function buttons
// of the sales frame, shortcuts to the stock query, factory repairs and the registers, and text
// links to the sales reports and the business history.
#include "docservices/entry/FunctionPanel.h"

class TF_Sale : public docentry::FunctionPanel {
    Q_OBJECT
public:
    explicit TF_Sale(QWidget* parent = nullptr);
};
