#pragma once
// What the program knows about the session: the account set in use, the operator and the
// parameters of the set. Set at start-up, login and account-set switch; read everywhere.
#include <QString>
#include <QVariantMap>

struct LoginState {
    QString AccountDbPath; // full path of the account-set file in use
    QString AccountName;   // its name in the registry
    QString U_Name;        // operator name
    QString U_ID;          // two-character operator code
    QVariantMap SysSetup;  // the one Sys_Setup row of the set, by column name
};

LoginState& loginState();
