#pragma once
// The line panels the estimate and the two workshop sheets share: a labour line's hours, fee per
// hour, fee and rate, a part line's price, quantity, amount and rate, each with confirm and
// cancel. The structs name the form's own members, so that the form keeps its widget names. And
// the part lines' grid columns.
#include "platform/Money.h"
#include "repair/intake/LineTyping.h"

#include <QList>
#include <QString>
#include <optional>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace grid {
struct Column;
class DataGrid;
}
namespace widgets {
class FixedEdit;
}

namespace repairintake {

struct LabourPanel {
    QFrame*& frame;
    widgets::FixedEdit*& hours; // "标准工时："
    widgets::FixedEdit*& fee;   // "每工时收费："
    QLineEdit*& amount;         // "工时费：", read only
    widgets::FixedEdit*& rate;  // "折扣率："
    QPushButton*& confirm;
    QPushButton*& cancel;

    // Makes the panel hidden on parent (AdvEdit16, AdvEdit17, AdvEdit26, AdvEdit27, SpeedButton11,
    // SpeedButton12); the amount right-aligned where the form shows its amounts so.
    void build(QWidget* parent, const QString& frameName, bool alignRight) const;
    // A line's values into the panel, shown, the hours focused and selected.
    void open(money::Money lineHours, money::Money lineFee, money::Money lineRate) const;
    // "工时费：" as the boxes stand.
    void showAmount() const;
    // "确定": the boxes into n as the grid takes them (LineTyping); a refusal is shown under
    // "系统信息" with the box it names focused, and n stays. True when taken.
    bool take(TypedNumbers& n, RateRule rule, QWidget* parent) const;
};

struct PartPanel {
    QFrame*& frame;
    widgets::FixedEdit*& price; // AdvEdit13
    widgets::FixedEdit*& qty;   // AdvEdit14 "数量："
    QLineEdit*& amount;         // AdvEdit15 "总金额：", read only
    widgets::FixedEdit*& rate;  // "折扣率："
    QPushButton*& confirm;      // SpeedButton8
    QPushButton*& cancel;       // SpeedButton9
    QToolButton*& otherPrice;   // SpeedButton10 "选择其它价格"

    void build(QWidget* parent, const QString& frameName, const QString& priceCaption, const QString& rateName, bool alignRight) const;
    // A line's values into the panel, shown, the price focused and selected.
    void open(money::Money linePrice, money::Money lineQty, money::Money lineRate) const;
    // "选择其它价格": another stored sale price of the part into the price box, the quantity focused.
    void chooseOtherPrice(QWidget* parent, const QString& partId) const;
    // "总金额：" as the boxes stand.
    void showAmount() const;
    // "确定", as the labour panel's.
    bool take(TypedNumbers& n, QWidget* parent) const;
};

// The part lines' columns: code, name, unit, price, rate, quantity, amount and remark, the price,
// rate, quantity and remark typed over; the hidden import mark after the name where withImport.
QList<grid::Column> partColumns(bool withImport);

// After a line was added by its code: the grid on the new (last) line, the code box focused again.
void showAddedLine(grid::DataGrid* grid, QLineEdit* codeBox);

// The price column's "...": another stored sale price of the part, none when cancelled.
std::optional<money::Money> chooseSalePrice(QWidget* parent, const QString& partId);

} // namespace repairintake
