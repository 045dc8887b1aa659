#pragma once
// "选择客户": the customer-side entry forms choose their customer here. The caller creates it,
// may set CustomerFilter to 2 (repair customers only, the repair forms), put its own typed text
// into AdvEdit1 and add the plate column, calls SpeedButton6Click once, shows it and on OK reads
// value("C_ID"), "C_Name", "PJ_zk", "WX_zk", "C_Money" and the other columns.
#include "docservices/CounterpartPicker.h"

class QTreeWidget;
class QTreeWidgetItem;

class TF_SelectKh : public docservices::CounterpartPicker {
    Q_OBJECT
public:
    explicit TF_SelectKh(QWidget* parent = nullptr);

    int CustomerFilter = 0;   // 2: the search lists repair customers only (the type tree every kind)
    QTreeWidget* RzTreeView1; // customer types

    // The repair forms' extra column: the plate, fifth, 105 wide.
    void addPlateColumn();
    // The customers of the type node and its descendants, of every kind.
    void filterByType(QTreeWidgetItem* node);

protected:
    masterdata::SearchQuery searchQuery() const override;
    bool addRecord(QString& code) override;
    bool modifyRecord(const QString& code) override;
};
