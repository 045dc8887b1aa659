#pragma once
// Line edits for amounts ("0.00") and quantities ("0.000"). They give and take money::Fixed4,
// never a double: what is shown is what value() returns.
#include "platform/Money.h"
#include "platform/widgets/RefusingBox.h"

#include <QLineEdit>

namespace widgets {

// A figure typed that is not 0 but rounds to 0 at the box's decimals ("0.004" in an amount box,
// "0.00001", "1E-300" pasted) is refused when the operator leaves the box (Enter, Tab, a click
// elsewhere, a command taking the edit): a message names the field and the text, and the box
// keeps the focus with its text selected; it is never shown or read as 0, and no command of its
// window runs meanwhile (RefusingBox).
class FixedEdit : public QLineEdit, public RefusingBox {
    Q_OBJECT
public:
    FixedEdit(int decimals, QWidget* parent = nullptr);

    // The shown value: the text rounded half away from zero to the box's decimals; 0 when
    // the box is empty or holds no number (or a figure it refuses).
    money::Fixed4 value() const;
    void setValue(money::Fixed4 v);
    int decimals() const { return m_decimals; }
    // The field the refusal names. Without one set: the title of the grid column the box edits,
    // a caption whose buddy the box is, or the caption before it ("金额"/"数量" when none).
    void setFieldName(const QString& name) { m_field = name; }
    // The refusal of the text the box holds; empty when it takes it.
    QString refusal() const;
    bool holdsRefused() const override { return !refusal().isEmpty(); }
    void showRefusal() override { refuse(refusal()); }

Q_SIGNALS:
    // The operator finished an edit (Enter or leaving the box); the text is already reformatted.
    void valueEdited(money::Fixed4 value);

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void reformat();
    void refuse(const QString& text);
    int m_decimals;
    QString m_field;
    bool m_refusing = false;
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
