#pragma once
// What "进退货查询" and "采购汇总报表" share: the filter window with the purchase kinds and the
// supplier lookup, and its filter as the purchase queries take it.
#include "docservices/reports/FilterWindow.h"
#include "purchasing/reports/PurchaseQueries.h"

class PurchaseFilterWindow : public reports::FilterWindow {
    Q_OBJECT
public:
    reports::CounterpartLookup* suppliers; // "供货商名称："

    // The filter as the controls stand.
    purchasing::PurchaseQueryFilter filter() const;

protected:
    // hint and textLabel are AdvEdit1's tool tip and Label3; the purchase reports freeze no column.
    PurchaseFilterWindow(const QString& objectName, const QString& caption, QWidget* parent, const QString& hint,
                         const QString& textLabel, const reports::PartTypeFilter::Names& types);
};
