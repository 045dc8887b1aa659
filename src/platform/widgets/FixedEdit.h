#pragma once
// Line edits for amounts ("0.00") and quantities ("0.000"). They give and take money::Fixed4,
// never a double: what is shown is what value() returns.
#include "platform/Money.h"

#include <QLineEdit>

namespace widgets {

class FixedEdit : public QLineEdit {
    Q_OBJECT
public:
    FixedEdit(int decimals, QWidget* parent = nullptr);

    // The shown value: the text rounded half away from zero to the box's decimals; 0 when
    // the box is empty or holds no number.
    money::Fixed4 value() const;
    void setValue(money::Fixed4 v);
    int decimals() const { return m_decimals; }

Q_SIGNALS:
    // The operator finished an edit (Enter or leaving the box); the text is already reformatted.
    void valueEdited(money::Fixed4 value);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reformat();
    int m_decimals;
};

// Amount box, "0.00".
class MoneyEdit : public FixedEdit {
    Q_OBJECT
public:
    explicit MoneyEdit(QWidget* parent = nullptr) : FixedEdit(2, parent) {}
};

// Quantity box, "0.000".
class QtyEdit : public FixedEdit {
    Q_OBJECT
public:
    explicit QtyEdit(QWidget* parent = nullptr) : FixedEdit(3, parent) {}
};

} // namespace widgets
