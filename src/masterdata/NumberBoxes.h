#pragma once
// The number boxes of the part editor and the opening-stock entry: a validator lets only digits
// and a point through, and the text is read through money::readNumber, so a figure the reader
// refuses (ten whole digits or more) is refused by name instead of being read as 0.
#include "platform/Money.h"

#include <QString>

class QLineEdit;
class QWidget;

namespace masterdata {

// Digits with up to decimals decimals (none: whole numbers of up to nine digits).
void numberOnly(QLineEdit* box, int decimals);

struct BoxNumber {
    money::Money value;
    QString refusal; // empty when read
    bool ok() const { return refusal.isEmpty(); }
};

// An empty box or a point alone reads 0; field names the box in a refusal.
BoxNumber readBox(const QLineEdit* box, const QString& field);


} // namespace masterdata
