#include "platform/widgets/FixedEdit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

namespace widgets {

namespace {

// Digits with one point and an optional leading minus, as typed; a complete text must also
// fit in Fixed4.
class FixedValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression shape(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
        const QString t = input.trimmed();
        if (!shape.match(t).hasMatch())
            return Invalid;
        if (t.isEmpty() || t == u'-' || t == u'.' || t == QStringLiteral("-."))
            return Intermediate;
        bool ok = false;
        money::Fixed4::fromString(t, &ok);
        return ok ? Acceptable : Invalid;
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
