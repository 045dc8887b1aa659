#pragma once
// Category trees (Part_Class vehicle models, Customer_Type customer types) in tree views.
#include <QList>
#include <QString>
#include <QVariant>

class QSqlDatabase;
class QTreeWidget;
class QTreeWidgetItem;

namespace categorytree {

// The node record every tree item carries.
struct TTree_NodeDate {
    int ID = 0;
    QString Child_Num;
    QString NoteName;
    bool Folder = false;
    int FileType = 0;
};

struct CategoryRow {
    int ID = 0;
    QString Father_Num;
    QString Child_Num;
    QString NoteName;
    bool Folder = false;
    int FileType = 0;
};

// The category tables.
enum class CategoryTable { Part_Class, Customer_Type };
QString tableName(CategoryTable table);

// Reads every row of a category query, in the order returned; args bind :v0, :v1, ...
QList<CategoryRow> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// Every row of the table, in the order the table gives them.
QList<CategoryRow> readRows(const QSqlDatabase& db, CategoryTable table);

// Appends below parent (top level when null) every row whose Father_Num equals parentCode, each
// followed by its own subtree, depth first. A parent link that loops back is not followed twice.
void LoadCategoryTree(const QString& parentCode, QTreeWidgetItem* parent, const QList<CategoryRow>& rows,
                      QTreeWidget* view);

TTree_NodeDate nodeData(const QTreeWidgetItem* item);
void setNodeData(QTreeWidgetItem* item, const TTree_NodeDate& data);

// ",'code'" for every descendant of the node (children in order, each followed by its own
// descendants); the node's own code is not in the list. Empty for a leaf or no node.
QString GetString(const QTreeWidgetItem* node);

} // namespace categorytree
