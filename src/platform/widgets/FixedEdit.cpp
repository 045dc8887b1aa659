#include "platform/widgets/FixedEdit.h"

#include "platform/NumberText.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace widgets {

namespace {

// What the one number reader takes (a pasted "1,500.00" too); while typing, digits with one
// point and an optional leading minus, full-width forms included. A value out of range cannot
// be typed.
class FixedValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        const money::NumberReading r = money::readNumber(input);
        if (r.ok())
            return Acceptable;
        if (r.problem == money::NumberProblem::OutOfRange)
            return Invalid;
        static const QRegularExpression shape(QStringLiteral("^[-\\x{FF0D}]?[0-9\\x{FF10}-\\x{FF19}]*[.\\x{FF0E}]?[0-9\\x{FF10}-\\x{FF19}]*$"));
        return shape.match(input.trimmed()).hasMatch() ? Intermediate : Invalid;
    }
};

} // namespace

FixedEdit::FixedEdit(int decimals, QWidget* parent) : QLineEdit(parent), m_decimals(decimals)
{
    setValidator(new FixedValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue({});
}

money::Fixed4 FixedEdit::value() const
{
    bool ok = false;
    const money::Fixed4 v = money::Fixed4::fromString(text(), &ok);
    return ok ? v.rounded(m_decimals, money::Rounding::HalfAwayFromZero) : money::Fixed4();
}

void FixedEdit::setValue(money::Fixed4 v) { setText(v.toString(m_decimals)); }

void FixedEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (isModified())
        reformat();
}

void FixedEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter also ends an unfinished text ("-", "."), which QLineEdit would keep as it is.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        reformat();
    QLineEdit::keyPressEvent(e);
}

void FixedEdit::reformat()
{
    const money::Fixed4 v = value();
    setValue(v);
    setModified(false);
    Q_EMIT valueEdited(v);
}

} // namespace widgets
