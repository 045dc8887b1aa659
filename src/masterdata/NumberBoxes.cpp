#include "masterdata/NumberBoxes.h"

#include "platform/NumberText.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace masterdata {

void numberOnly(QLineEdit* box, int decimals)
{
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

QString openingValueRefusal(money::Money qty, money::Money cost)
{
    try {
        if (money::storable(qty * cost))
            return {};
    } catch (const money::OutOfRange&) {
    }
    return QStringLiteral("期初库存金额超出范围，请调整后再保存！");
}

} // namespace masterdata
