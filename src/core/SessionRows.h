#pragma once
// What the login reads and clears in the account set: the operators and their passwords, an
// operator's rights, the work rows a session leaves behind, the SMS settings.
#include <QList>
#include <QSqlQuery>
#include <QVariant>
#include <QString>
#include <QStringList>

class QSqlDatabase;
struct LoginState;

namespace login {

// The first row of a one-row settings table (Sys_Setup, Company, SMS_SYS), read by column name;
// without a row every column reads as empty, 0 or off.
class SettingsRow {
public:
    SettingsRow(const QSqlDatabase& db, const QString& table);
    bool found() const { return m_found; }
    QVariant value(const char* column) const;
    QString text(const char* column) const { return value(column).toString(); }
    bool flag(const char* column) const { return value(column).toInt() != 0; }

private:
    QSqlQuery m_query;
    bool m_found = false;
};

struct OperatorRow {
    QString name;
    QString password; // as stored
};

// Every operator in the order they were added.
QList<OperatorRow> operators(const QSqlDatabase& db);
// The operators' names (the operator lists of windows), in the order they were added or by code.
enum class OperatorOrder { AsAdded, ByCode };
QStringList operatorNames(const QSqlDatabase& db, OperatorOrder order = OperatorOrder::AsAdded);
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
