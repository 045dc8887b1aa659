/*
 * Moves the business parameters and the company data between their database tables and plain
 * structs, and turns a chosen logo file into JPEG bytes of the kind C_Image holds. The read
 * functions give back a default-constructed struct when the table has no row, while the save
 * functions write whole records, not single fields. Only saveCompany opens a transaction of its
 * own. The logo conversion touches no database and reports failure by an empty result.
 */
#include "core/admin/SettingsService.h"

#include "platform/Db.h"

#include <QBuffer>
#include <QImage>

namespace settings {

Parameters readParameters(const QSqlDatabase& db)
{
    Parameters p;
    QSqlQuery q = db::exec(db, QStringLiteral("select * from Sys_Setup"));
    if (!q.next())
        return p;
    p.CarID = q.value(QStringLiteral("CarID")).toString();
    p.PurchasePrice_TS = money::Money::fromVariant(q.value(QStringLiteral("PurchasePrice_TS")));
    // The flags are kept as numbers: 0 and NULL read as false, anything else as true.
    p.P_MinimumPrice_TS = q.value(QStringLiteral("P_MinimumPrice_TS")).toInt() != 0;
    p.Fkc = q.value(QStringLiteral("Fkc")).toInt() != 0;
    p.CK_TS = q.value(QStringLiteral("CK_TS")).toInt() != 0;
    p.SPid = q.value(QStringLiteral("SPid")).toInt() != 0;
    p.SMS_TX = q.value(QStringLiteral("SMS_TX")).toInt() != 0;
    p.jfje = money::Money::fromVariant(q.value(QStringLiteral("jfje")));
    p.jfjf = money::Money::fromVariant(q.value(QStringLiteral("jfjf")));
    return p;
}

void saveParameters(const QSqlDatabase& db, const Parameters& p)
{
    // The list follows the placeholder numbers, from :v0 for CarID to :v8 for jfjf, so a new
    // column has to take the same place in both.
    db::exec(db,
             QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,Fkc=:v3\n"
                            ",CK_TS=:v4,spid=:v5,SMS_TX=:v6,jfje=:v7,jfjf=:v8"),
             {p.CarID, p.PurchasePrice_TS.toDb(), int(p.P_MinimumPrice_TS), int(p.Fkc), int(p.CK_TS), int(p.SPid),
              int(p.SMS_TX), p.jfje.toDb(), p.jfjf.toDb()});
}

CompanyData readCompany(const QSqlDatabase& db)
{
    CompanyData c;
    QSqlQuery q = db::exec(db, QStringLiteral("select * from Company"));
    if (!q.next())
        return c;
    c.C_Name = q.value(QStringLiteral("C_Name")).toString();
    c.C_Address = q.value(QStringLiteral("C_Address")).toString();
    c.C_PostalCode = q.value(QStringLiteral("C_PostalCode")).toString();
    c.C_Fax = q.value(QStringLiteral("C_Fax")).toString();
    c.C_Tel = q.value(QStringLiteral("C_Tel")).toString();
    c.C_Net = q.value(QStringLiteral("C_Net")).toString();
    c.C_Image = q.value(QStringLiteral("C_Image")).toByteArray();
    return c;
}

void saveCompany(const QSqlDatabase& db, const CompanyData& c)
{
    {
        // Delete and insert share one transaction, so that the state without a company row is not
        // committed between them.
        db::Transaction tx(db);
        db::exec(db, QStringLiteral("delete from Company"));
        // An empty logo is stored as NULL, which readCompany turns back into empty bytes.
        db::exec(db,
                 QStringLiteral("insert into Company(C_Name,C_Address,C_PostalCode,C_Fax,C_Tel,C_Net,C_Image)\n"
                                "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                 {c.C_Name, c.C_Address, c.C_PostalCode, c.C_Fax, c.C_Tel, c.C_Net,
                  c.C_Image.isEmpty() ? QVariant() : QVariant(c.C_Image)});
        tx.commit();
    }
}

QByteArray logoFromFile(const QByteArray& data, QString* error)
{
    // The empty return is what marks a failure; error may be null and is left untouched on
    // success.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    QImage image;
    // The decoded image only proves that the data is readable. Returning the original bytes avoids
    // the loss of a second JPEG compression.
    if (data.startsWith("\xFF\xD8\xFF")) {
        if (!image.loadFromData(data, "JPEG"))
            return fail(QStringLiteral("JPEG图像数据已损坏"));
        return data;
    }
    if (!data.startsWith("BM") || !image.loadFromData(data, "BMP"))
        return fail(QStringLiteral("不是有效的图像格式"));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        return fail(QStringLiteral("无法转换为JPEG图像"));
    return jpeg;
}

} // namespace settings
