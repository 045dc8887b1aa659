#pragma once
// "销售及退货查询": posted parts sales and sales returns of a date range on four pages
// (documents with the lines of the current one, summary per part, journal of lines, per
// vehicle-model category); export and print of each page, jumps to the lines, and the
// document's print. Pages 1 to 3 are queried when shown; page 4 only while the query runs with
// it shown. The category picker is open on pages 2 to 4.
#include "docservices/reports/MovementPages.h"
#include "salesreports/SalesQueries.h"

class TF_S_XS_TH : public reports::MovementWindow {
    Q_OBJECT
public:
    explicit TF_S_XS_TH(QWidget* parent = nullptr);

    reports::CounterpartLookup* customers; // "客户名称：" AdvEditBtn2, Panel8

    // The filter as the controls stand.
    salesreports::SalesQueryFilter filter() const;
    // A page-4 row: its category taken as the filter, page 3 queried.
    void jumpToCategory();
};
