#pragma once
// The business parameters (Sys_Setup) and the company data (Company) of the account set.
#include "platform/Money.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace settings {

struct Parameters {
    QString CarID;
    money::Money PurchasePrice_TS;
    bool P_MinimumPrice_TS = false;
    bool Fkc = false;
    bool CK_TS = false;
    bool SPid = false;
    bool SMS_TX = false;
    money::Money jfje;
    money::Money jfjf;
};

// The first row (defaults when the table is empty).
Parameters readParameters(const QSqlDatabase& db);
// Writes every row of Sys_Setup. The session is the caller's to refresh (TDM::loadParameters).
void saveParameters(const QSqlDatabase& db, const Parameters& p);

struct CompanyData {
    QString C_Name, C_Address, C_PostalCode, C_Fax, C_Tel, C_Net;
    QByteArray C_Image; // JPEG data; empty: no logo
};

CompanyData readCompany(const QSqlDatabase& db);
// Replaces the Company row in one transaction. The session is the caller's to refresh
// (TDM::loadCompany).
void saveCompany(const QSqlDatabase& db, const CompanyData& c);

// The logo as stored: JPEG data is kept unchanged, a bitmap is converted to JPEG. Anything
// else (or a JPEG that does not decode) gives empty data and the reason in error.
QByteArray logoFromFile(const QByteArray& fileData, QString* error = nullptr);

} // namespace settings
