#pragma once
// "查询日期：" [from] "至" [to] [更多查询]: the date range of the report windows. Both dates start
// on today(); a menu item sets both and sends rangeChosen, on which the window runs its query.
#include "platform/reportkit/QuickRange.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QToolButton;

namespace reportkit {

class DateRangeBar : public QWidget {
    Q_OBJECT
public:
    // The boxes and the button carry the given component names.
    explicit DateRangeBar(QWidget* parent, const QString& fromName = QStringLiteral("DateTimePicker1"),
                          const QString& toName = QStringLiteral("DateTimePicker2"),
                          const QString& menuName = QStringLiteral("SpeedButton1"), QuickMenu menu = QuickMenu::Days);

    QDate from() const;
    QDate to() const;
    void setRange(const QDate& from, const QDate& to);
    // Sets the range of a menu item and sends rangeChosen.
    void choose(QuickRange range);
    // The same by the item's caption ("本月"); a caption the menu does not hold does nothing.
    void choose(const QString& caption);
    QuickMenu quickMenu() const { return m_quickMenu; }

    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    QToolButton* menuButton() const { return m_menu; }

Q_SIGNALS:
    void rangeChosen();

private:
    QuickMenu m_quickMenu;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QToolButton* m_menu;
};

} // namespace reportkit
