/*
 * Words an amount by spelling out its digits and units in full and then trimming the zeros that
 * are not spoken. The whole part and the cents are worded apart, joined once, and corrected by
 * replacements whose order matters.
 */
#include "platform/report/MoneyWords.h"

namespace report {

namespace {

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

QChar digitWord(QChar c) { return kDigits.at(c.unicode() - '0'); }

// The words of the whole-yuan digits; "" for an integer part of zero.
QString integerWords(const QString& digits)
{
    QString w;
    const int n = int(digits.size());
    // k is the place counted from the right, 1 for the units. Digits are put in front, so w holds
    // the words of the lower places.
    for (int k = 1; k <= n; ++k) {
        const QChar c = digits.at(n - k);
        const int a = c.unicode() - '0';
        if (a == 0 && k == n)
            w.prepend(u'零');
        QString unit;
        if (a > 0) {
            static const QString small = QStringLiteral("拾佰仟万");
            if (k >= 2 && k <= 5)
                unit = small.at(k - 2);
            else if (k >= 6 && k <= 8) {
                // "万" is added only if no lower digit brought it: in 150000 the 5 has it and the
                // result is "壹拾伍万"; in 100000 the 1 adds it for "壹拾万".
                unit = small.at(k - 6);
                if (!w.contains(u'万'))
                    unit += u'万';
            } else if (k >= 10 && k <= 13)
                unit = small.at(k - 10);
        }
        w = digitWord(c) + unit + w;
        // Goes in behind the digit even when that is zero: 1000000000 first gives "壹拾零亿", and the
        // "零" is removed at the end.
        if (k == 9)
            w.insert(1, u'亿');
    }
    while (w.contains(QStringLiteral("零零")))
        w.remove(w.indexOf(QStringLiteral("零零")), 1);
    if (w.endsWith(u'零'))
        w.chop(1);
    const int zy = int(w.indexOf(QStringLiteral("零亿")));
    if (zy >= 0)
        w.remove(zy, 1);
    return w;
}

} // namespace

QString DXRmb(money::Fixed4 amount)
{
    // Rounding precedes the zero and sign tests, so -0.004 gives "零元整" without "负".
    const money::Fixed4 r = amount.rounded(2);
    if (r.isZero())
        return QStringLiteral("零元整");
    const QString prefix = r.isNegative() ? QStringLiteral("负") : QString();
    const QString text = r.abs().toString(2); // "1234.56"
    const int dot = int(text.indexOf(u'.'));
    const QString whole = integerWords(text.left(dot));
    const QString cents = text.mid(dot + 1);

    // For 12.05 this is "壹拾贰元零角伍分", which loses only its "角"; 5.50 loses "零分"; 0.05 ends as "伍分"
    // once "元" and "零" are cut from the front.
    QString w = whole + u'元' + digitWord(cents.at(0)) + u'角' + digitWord(cents.at(1)) + u'分';
    const QString zeroBoth = QStringLiteral("零角零分");
    const int both = int(w.indexOf(zeroBoth));
    if (both >= 0)
        w = w.left(both) + w.mid(both + zeroBoth.size()) + u'整';
    if (w.contains(QStringLiteral("零角")) && w.contains(QStringLiteral("零分")))
        w.remove(QStringLiteral("零角"));
    else if (w.contains(QStringLiteral("零角")))
        w.remove(w.indexOf(QStringLiteral("零角")) + 1, 1);
    const int zf = int(w.indexOf(QStringLiteral("零分")));
    if (zf >= 0)
        w.truncate(zf);
    // Below one yuan: no bare "元", and no leading "零" before the cents.
    if (whole.isEmpty()) {
        if (w.startsWith(u'元'))
            w.remove(0, 1);
        if (w.startsWith(u'零'))
            w.remove(0, 1);
    }
    return prefix + w;
}

} // namespace report
