#pragma once
// Expense and income categories (Fy_Sr): the list of one kind, the editor's save with the rename
// of the journal's rows of that kind, and the delete with its guard. No widgets.
#include "cashflow/Outcome.h"
#include "platform/RowSink.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

namespace cashflow {

// The kind words stored in Fy_Sr.zt.
inline const QString kExpenseWord = QStringLiteral("费用");
inline const QString kIncomeWord = QStringLiteral("收入");
// Fy_Sr_jl.zt of a kind word: 0 expense, 1 income.
int journalKind(const QString& kindWord);

struct Category {
    qint64 id = 0;
    QString name; // mc
    QString remark;
};

// The kind's categories in the table's order.
QList<Category> categories(const QSqlDatabase& db, const QString& kindWord);
QStringList categoryNames(const QSqlDatabase& db, const QString& kindWord);
// The kind's list window: id, mc, zt, bz in the table's order.
void categoryList(db::RowSink& into, const QSqlDatabase& db, const QString& kindWord);

// Adds (id 0) or modifies a category in one transaction. The name is trimmed, the remark kept as
// typed. Adding refuses a name the kind has; modifying refuses a name another category of either
// kind has, and renames the journal rows of this kind that carry the old name.
Outcome saveCategory(const QSqlDatabase& db, const QString& kindWord, qint64 id, const QString& name,
                     const QString& remark);

// The refusal of deleting a category that journal rows of its kind name; ok otherwise.
Outcome categoryDeletable(const QSqlDatabase& db, const QString& kindWord, qint64 id);
// Deletes it after the same check, in one transaction.
Outcome deleteCategory(const QSqlDatabase& db, const QString& kindWord, qint64 id);

} // namespace cashflow
