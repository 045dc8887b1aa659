#pragma once
// What the program knows about the session: the account set in use, the operator with his
// rights and warehouses, the parameters and company data of the set, the SMS settings.
// Set at start-up, login and account-set switch; read everywhere.
#include "platform/Money.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

struct LoginState {
    // Account set.
    QString AccountDbPath; // full path of the account-set file in use
    QString AccountName;   // its name in the registry

    // Operator.
    QString UserName;              // Users.U_Name
    QString UserId;                // two-character operator code
    QString LoginTime;             // "yyyy-MM-dd hh:mm:ss" of the last login
    std::array<QString, 7> UserRights; // U_Setup, U_Purchase, U_Sale, U_Wx, U_Kc, U_Money, U_Other
    QStringList UserWarehouses;    // warehouses the operator may use

    // Parameters (Sys_Setup).
    QString SysCarID;
    money::Money SysPurchasePriceTS;
    bool SysMinimumPriceTS = false;
    bool SysFkc = false;
    bool SysCKTS = false;
    bool SysSMSTX = false;
    int SysJfje = 0;
    int SysJfjf = 0;
    int SysSpidLen = 0;

    // Company data.
    QString CompanyName, CompanyAddress, CompanyPostalCode, CompanyFax, CompanyTel, CompanyNet;
    QByteArray CompanyLogoStream; // JPEG bytes of Company.C_Image; empty when there is no logo
    QImage CompanyLogo;

    // SMS settings (SMS_SYS and Sys_Setup.ini).
    QString SmsUser, SmsPassword, SmsGateway;
    int SmsNet = 0;
    bool SmsHysr = false, SmsHyxf = false, SmsHyjf = false, SmsDhjf = false, SmsKhxf = false;
    QString SmsHysrText, SmsHyjfText, SmsHyxfText, SmsDhjfText, SmsKhxfText;

    // Series colours of the charts.
    std::array<QColor, 9> ChartColors{QColor(Qt::red),    QColor(128, 0, 0), QColor(0, 128, 0),
                                      QColor(Qt::magenta), QColor(128, 0, 128), QColor(Qt::blue),
                                      QColor(Qt::green),  QColor(Qt::yellow), QColor(Qt::cyan)};
};

LoginState& loginState();
