#pragma once
// "进退货查询": posted purchase receipts and returns of a date range on four pages (documents
// with the lines of the current one, summary per part, journal of lines, per vehicle-model
// category); export and print of each page, jumps to the lines, and the document's print.
// Pages 1 to 3 are queried when shown; page 4 only while the query runs with it shown.
#include "docservices/reports/MovementPages.h"
#include "purchasing/reports/PurchaseQueries.h"

// types is "适用车型：" here.
class TF_P_RKTH : public reports::MovementWindow {
    Q_OBJECT
public:
    explicit TF_P_RKTH(QWidget* parent = nullptr);

    reports::CounterpartLookup* suppliers; // "供货商名称："

    // The filter as the controls stand.
    purchasing::PurchaseQueryFilter filter() const;
};
