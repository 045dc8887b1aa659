#pragma once
// The rows of a category table (Part_Class, Customer_Type): added, renamed and deleted by the
// tree editors. Writers join the caller's transaction.
#include "core/CategoryTree.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <optional>

namespace categorytree {

// True for the two category tables, the only names these helpers put into SQL text.
bool isCategoryTable(const QString& table);

// First column of the one result row as an integer (args bind :v0, :v1, ...); 0 when there is no
// row, the value is NULL, or the query fails.
int QueryInt(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});

// Adds a row "新类型" under parentCode, its code made of the row's own id in eight digits; the
// new row's record, or none on any error.
std::optional<TTree_NodeDate> addCategoryRow(const QSqlDatabase& db, const QString& table, const QString& parentCode);

// Deletes the one row with that ID. Throws db::DbError.
void DeleteCategoryRow(const QSqlDatabase& db, const QString& table, int id);

// Stores newName as the NoteName of the row with that ID; false on any error.
bool renameCategoryRow(const QSqlDatabase& db, const QString& table, int id, const QString& newName);

} // namespace categorytree
