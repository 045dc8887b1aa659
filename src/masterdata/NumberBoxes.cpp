/*
 * Limits what can be typed into a number box and turns its text into a figure or a refusal.
 */
#include "masterdata/NumberBoxes.h"

#include "platform/NumberText.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace masterdata {

void numberOnly(QLineEdit* box, int decimals)
{
    // Four decimals give \d{0,12}(\.\d{0,4})?, which also accepts an empty text and a lone point,
    // the two cases readBox() takes as 0.
    const QString re = decimals == 0 ? QStringLiteral("\\d{0,9}") : QStringLiteral("\\d{0,12}(\\.\\d{0,%1})?").arg(decimals);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(re), box));
}

BoxNumber readBox(const QLineEdit* box, const QString& field)
{
    const QString text = box->text().trimmed();
    if (text.isEmpty() || text == u'.')
        return {};
    const money::NumberReading r = money::readNumber(text);
    if (r.ok())
        return {r.value, {}};
    return {{}, money::numberProblemText(r.problem, field, text)};
}

} // namespace masterdata
