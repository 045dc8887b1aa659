#include "platform/widgets/FixedEdit.h"

#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/widgets/FieldName.h"

#include <QKeyEvent>
#include <QPointer>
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
        // Kept to be refused by name when the box is left.
        if (r.problem == money::NumberProblem::RoundsToZero)
            return Intermediate;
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

QString FixedEdit::refusal() const
{
    const money::NumberReading r =
        money::readNumber(text(), money::Rounding::HalfAwayFromZero, money::kEntryLimit, m_decimals);
    if (r.problem != money::NumberProblem::RoundsToZero)
        return {};
    QString field = m_field.isEmpty() ? fieldNameOf(this) : m_field;
    if (field.isEmpty())
        field = m_decimals == 2 ? QStringLiteral("金额") : QStringLiteral("数量");
    return money::numberProblemText(r.problem, field, text().trimmed());
}

void FixedEdit::refuse(const QString& text)
{
    if (m_refusing)
        return;
    m_refusing = true;
    const QPointer<FixedEdit> self(this);
    msg::info(text, msg::kInfoCaption, this);
    if (!self)
        return; // this went with its window
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_refusing = false;
}

void FixedEdit::focusOutEvent(QFocusEvent* e)
{
    // Leaving for another control: not for a drop-down or another window (the refusal's own).
    const bool away = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && isVisible();
    QLineEdit::focusOutEvent(e);
    if (!isModified())
        return;
    const QString refused = refusal();
    if (refused.isEmpty())
        reformat();
    else if (away)
        refuse(refused);
}

void FixedEdit::keyPressEvent(QKeyEvent* e)
{
    // Enter also ends an unfinished text ("-", "."), which QLineEdit would keep as it is.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (const QString refused = refusal(); !refused.isEmpty()) {
            e->accept();
            refuse(refused);
            return;
        }
        reformat();
    }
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
