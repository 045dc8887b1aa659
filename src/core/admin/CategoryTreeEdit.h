#pragma once
// Adding, renaming and deleting the nodes of a category tree (Part_Class, Customer_Type),
// keeping the table and the view in step. Writers join the caller's transaction.
#include "core/admin/CategoryWrites.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace categorytree {

// Adds a node "新类型" under parent (whose code is parentCode): the row first, its code made of
// the row's own id in eight digits, then the view node, handed back in node. False (and no view
// node) on any error.
bool AddChildCategory(const QSqlDatabase& db, const QString& table, const QString& parentCode,
                      QTreeWidgetItem*& node, QTreeWidget* view, QTreeWidgetItem* parent);

// Deletes the rows of every descendant of node, deepest first; the node's own row and the view
// are left to the caller. Throws db::DbError.
void DeleteCategory(const QSqlDatabase& db, const QString& table, const QTreeWidgetItem* node);
// Stores newName as the node's NoteName; false on any error.
bool RenameCategory(const QSqlDatabase& db, const QTreeWidgetItem* node, QTreeWidget* view, const QString& newName,
                    const QString& table);

} // namespace categorytree
