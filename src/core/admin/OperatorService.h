#pragma once
// Operators: adding and modifying them with their warehouses (and the rename that follows a
// new name through the documents), deleting them, their rights strings and the own password.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <array>

#include "platform/RowSink.h"

class TDM;

namespace operators {

inline const QString kAdmin = QStringLiteral("admin");

// Tables whose U_Name follows an operator's rename, in the order they are updated.
const QStringList& renameTables();

// The captions of the rights tree: one group per rights slot (1..7), one label per position.
QString groupLabel(int slot);
const QStringList& positionLabels(int slot);

// Warehouse names in the order of WareBasic.id.
QStringList warehouseNames(const QSqlDatabase& db);
// The operator's U_Ware names; empty when he has none.
QStringList operatorWarehouses(const QSqlDatabase& db, const QString& name);

struct OperatorInput {
    QString operatorId;  // empty: a new operator
    QString oldName;     // the row's name when modifying
    QString name;        // as typed; trimmed before use
    QString password;    // as typed
    QString confirm;     // as typed
    QStringList ticked;  // warehouses ticked
    QStringList listed;  // every warehouse of the list
};

// ReservedName: "所有操作员", the log filter's choice of everyone.
enum class SaveProblem { None, EmptyName, PasswordsDiffer, AdminName, DuplicateName, NoFreeId, ReservedName };

struct SaveResult {
    SaveProblem problem = SaveProblem::None;
    QString message;     // the text to show; empty on success
    QString operatorId;  // the saved row's id
};

// Validates, then writes the operator, his U_Ware rows and, on a rename, the name in every
// table of renameTables(), all in one transaction. The session is the caller's to refresh
// (TDM::operatorSaved). Throws db::DbError (after rolling back) when the database fails.
SaveResult saveOperator(TDM& dm, const OperatorInput& input);

enum class DeleteProblem { None, Admin, LoggedIn };
// "admin" and the logged-in operator are refused; otherwise the Users row and the U_Ware rows
// go in one transaction. Throws db::DbError.
DeleteProblem deleteOperator(const QSqlDatabase& db, const QString& id, const QString& name);
QString deleteMessage(DeleteProblem p);

// The seven rights strings of a row (U_Setup .. U_Other); empty texts for NULL.
std::array<QString, 7> readRights(const QSqlDatabase& db, const QString& id);
void writeRights(const QSqlDatabase& db, const QString& id, const std::array<QString, 7>& rights);

// How a rights string shows in the tree.
enum class GroupCheck { Unticked, Partly, Ticked };
bool positionTicked(const QString& rights, int position); // 1-based
GroupCheck groupCheck(const QString& rights);

enum class PasswordProblem { None, NewDiffers, OldWrong };
// Changes the named operator's password (trimmed texts); the new one is stored hashed.
PasswordProblem changePassword(const QSqlDatabase& db, const QString& name, const QString& oldPassword,
                               const QString& newPassword, const QString& confirm);

// Fills into with the operator list: id, U_Name in the order added.
void operatorList(db::RowSink& into, const QSqlDatabase& db);
// Every other operator as (name, id), the sources a rights copy may take.
QList<QPair<QString, QString>> otherOperators(const QSqlDatabase& db, const QString& id);

} // namespace operators
