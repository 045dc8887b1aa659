/*
 * today() answers from one process-wide date that TodayOverride replaces and later puts back, so
 * nested overrides must end in reverse order.
 */
#include "platform/reportkit/QuickRange.h"

namespace reportkit {

namespace {
QDate g_fixedToday; // null: the system date
}

QDate today()
{
    return g_fixedToday.isValid() ? g_fixedToday : QDate::currentDate();
}

TodayOverride::TodayOverride(const QDate& day) : m_previous(g_fixedToday)
{
    g_fixedToday = day;
}

TodayOverride::~TodayOverride()
{
    g_fixedToday = m_previous;
}

} // namespace reportkit
