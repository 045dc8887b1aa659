#pragma once
// "付款单" (TF_FK_FKD): one payment to a supplier, spread over the receipts the operator ticks;
// "付款过程" (TF_FK_Procedure): the payments one document received. The supplier side of the
// shared dialogs.
#include "docservices/settle/Dialogs.h"

class TF_FK_FKD : public settle::SettleDialog {
    Q_OBJECT
public:
    explicit TF_FK_FKD(QWidget* parent = nullptr);

    // The supplier as the accounts window presets it: its data, totals and open receipts.
    void setSupplier(const QString& supplierId) { setCounterpart(supplierId); }
    const QString& supplierId() const { return counterpartId(); }
};

class TF_FK_Procedure : public settle::HistoryDialog {
    Q_OBJECT
public:
    explicit TF_FK_Procedure(QWidget* parent = nullptr);
};
