/*
 * Checks single input values and answers with a message: an empty string accepts the value, other
 * text is the refusal to show. The part and warehouse checks query the database; the date and name
 * checks work on their arguments alone, and nothing is written.
 */
#include "core/ledger/InputRefusals.h"

#include "platform/DateText.h"
#include "platform/Db.h"

namespace ledger {

QString dateRefusal(const QDate& date, const QString& field)
{
    if (!date.isValid() || datetext::isDocumentDate(date))
        return {};
    return field + QStringLiteral("超出范围，请调整后再保存！");
}

QString dateRefusal(const QDateTime& at, const QString& field) { return dateRefusal(at.date(), field); }

QString unknownPartRefusal(const QSqlDatabase& db, const QString& partId)
{
    // The query selects a constant, so a valid result means that a row was found.
    if (db::scalarCached(db, QStringLiteral("select 1 from PartBasic where P_ID=:v0"), {partId}).isValid())
        return {};
    return QStringLiteral("配件“%1”不存在，请重新选择配件！").arg(partId);
}

QString unknownWarehouseRefusal(const QSqlDatabase& db, const QString& warehouse)
{
    if (db::scalarCached(db, QStringLiteral("select 1 from WareBasic where W_Name=:v0 limit 1"), {warehouse}).isValid())
        return {};
    return QStringLiteral("仓库“%1”不存在，请重新选择仓库！").arg(warehouse);
}

QString customerNameRefusal(const QString& given, const QString& onRecord)
{
    // As the names' NOCASE columns compare them: ASCII letters in either case.
    const auto folded = [](QString text) {
        text = text.trimmed();
        // Only A to Z are folded; toLower would also equate non-ASCII letters, which NOCASE keeps
        // distinct. " Abc " becomes "abc".
        for (QChar& c : text)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return text;
    };
    const QString name = folded(given);
    if (name.isEmpty() || name == folded(onRecord))
        return {};
    return QStringLiteral("客户名称与客户编号不符，请重新选择客户！");
}

} // namespace ledger
