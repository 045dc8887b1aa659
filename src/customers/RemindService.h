#pragma once
// The queries of the reminders window: repayments, sales, vehicle deliveries, maintenance, and
// insurance and annual inspection of vehicles. Dates are compared as "yyyy-mm-dd" text against
// the day the caller names as today; every value travels as a parameter.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDate>
#include <QString>
#include <QVariantList>

namespace customers {

// The four date choices of a reminder tab, in the order of its radio buttons.
enum class Due {
    Today,   // the date is today
    Overdue, // before today (an empty date too)
    All,     // no date condition
    Within,  // after today and at most today + days
};

using RemindQuery = masterdata::SearchQuery; // a statement and its bound values

// Tab "客户还款提醒": sales and repair orders with debt left; the date is HK_Date_Time.
RemindQuery repaymentReminders(Due due, int days, const QDate& today);
// Tab "客户交车提醒": repair orders with a delivery date JC_Date_Time.
RemindQuery deliveryReminders(Due due, int days, const QDate& today);
// Tab "车辆保养提醒": repair orders with a next maintenance date Next_by.
RemindQuery maintenanceReminders(Due due, int days, const QDate& today);
// Tab "其它提醒": vehicles whose insurance ("保险到期") or annual inspection ("年审到期") falls due.
RemindQuery vehicleReminders(Due due, int days, const QDate& today);

// Tab "客户销售提醒": active customers with their latest document date rq and total zje
// (receivable less discount). With idleDays, those that bought nothing since today - idleDays;
// with belowTotal, those whose total is below it; a customer without documents meets both.
struct SalesReminder {
    bool byIdleDays = false;
    int idleDays = 0;
    bool byTotal = false;
    money::Money belowTotal;
};
RemindQuery salesReminders(const SalesReminder& filter, const QDate& today);

} // namespace customers
