#pragma once
// What the login reads and clears in the account set: the operators and their passwords, an
// operator's rights, the work rows a session leaves behind, the SMS settings.
#include <QList>
#include <QString>

class QSqlDatabase;
struct LoginState;

namespace login {

struct OperatorRow {
    QString name;
    QString password; // as stored
};

// Every operator in the order they were added.
QList<OperatorRow> operators(const QSqlDatabase& db);
void storePassword(const QSqlDatabase& db, const QString& userName, const QString& stored);

// The operator's seven rights strings and two-character code; all empty for an unknown name.
void readOperator(const QSqlDatabase& db, const QString& userName, LoginState& ls);

// The operator's lines of unfinished documents and picks, unnamed stocktake lines, and the recent
// operations beyond the newest twenty.
void clearSessionRows(const QSqlDatabase& db, const QString& userName);

// The SMS account, its event switches and texts into the login state; true when the account logs in
// at start.
bool readSmsSettings(const QSqlDatabase& db, LoginState& ls);

} // namespace login
