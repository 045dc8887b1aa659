/*
 * Builds a row of two date boxes and a quick-range button whose menu items each carry their
 * caption back to choose(). The caption is looked up as a QuickRange, the range is counted from
 * today(), both boxes are set and only then rangeChosen goes out, so a listener reading from() and
 * to() gets the new dates.
 */
#include "platform/reportkit/DateRangeBar.h"

#include "platform/forms/FormKit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace reportkit {

DateRangeBar::DateRangeBar(QWidget* parent, const QString& fromName, const QString& toName, const QString& menuName,
                           QuickMenu quickMenu)
    : QWidget(parent), m_quickMenu(quickMenu)
{
    m_from = formkit::dateEdit(this, fromName);
    m_to = formkit::dateEdit(this, toName);
    m_from->setDate(today());
    m_to->setDate(today());
    m_menu = formkit::toolButton(this, menuName, QStringLiteral("…"));
    m_menu->setToolTip(QStringLiteral("更多查询"));
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menu);
    // Each item keeps its own copy of the caption, which choose() looks up again in m_quickMenu,
    // so both must come from the same QuickMenu.
    for (const QString& caption : quickRangeCaptions(quickMenu))
        menu->addAction(caption, this, [this, caption] { choose(caption); });
    m_menu->setMenu(menu);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(formkit::label(this, fromName + QStringLiteral("Label"), QStringLiteral("查询日期：")));
    row->addWidget(m_from);
    row->addWidget(formkit::label(this, toName + QStringLiteral("Label"), QStringLiteral("至")));
    row->addWidget(m_to);
    row->addWidget(m_menu);
}

QDate DateRangeBar::from() const { return m_from->date(); }
QDate DateRangeBar::to() const { return m_to->date(); }

// Sends no rangeChosen: code that moves the dates this way starts its own query.
void DateRangeBar::setRange(const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

void DateRangeBar::choose(QuickRange range)
{
    const auto [from, to] = quickRange(range, today());
    setRange(from, to);
    Q_EMIT rangeChosen();
}

void DateRangeBar::choose(const QString& caption)
{
    bool ok = false;
    const QuickRange range = quickRangeOf(caption, &ok, m_quickMenu);
    if (ok)
        choose(range);
}

} // namespace reportkit
