#pragma once
// "选择供货商": the supplier-side entry forms choose their supplier here. The caller creates it,
// calls SpeedButton6Click once (every supplier that is not disabled), shows it and on OK reads
// the chosen supplier with value("Provide_id") and the other ProvideBasic columns.
#include "docservices/CounterpartPicker.h"

class TF_SelectGhs : public docservices::CounterpartPicker {
    Q_OBJECT
public:
    explicit TF_SelectGhs(QWidget* parent = nullptr);

protected:
    masterdata::SearchQuery searchQuery() const override;
    bool addRecord(QString& code) override;
    bool modifyRecord(const QString& code) override;
};
