#pragma once
// The two lookup lists the repair documents offer: repair categories (wxlb) and fault
// descriptions (gzms). Documents keep copies of the texts, so nothing is tested before a
// change or a deletion.
#include "masterdata/RegisterCommon.h"

namespace repairintake {

enum class LookupKind { Category, Fault };

// The list's table (and its one column), its width and its texts.
struct LookupTexts {
    const char* table;     // "wxlb" or "gzms", also the column
    int width;             // characters
    QString field;         // "维修类别" / "故障描述"
    QString empty;         // "维修类别不能为空"
    QString duplicate;     // "该维修类别已经存在，请重新输入！"
};
const LookupTexts& lookupTexts(LookupKind kind);

// Adds text (adding) or changes oldName into it; the text is trimmed, an empty one, one longer
// than the width and one that another entry already holds (letter case aside) are refused.
// Saving an entry unchanged succeeds. Returns the stored text in stored.
masterdata::Outcome saveLookupEntry(const QSqlDatabase& db, LookupKind kind, bool adding, const QString& text,
                                    const QString& oldName, QString* stored = nullptr);

// Deletes the entry whose text equals text; nothing when there is none.
void deleteLookupEntry(const QSqlDatabase& db, LookupKind kind, const QString& text);

// All entries, in the table's order.
QString lookupListSql(LookupKind kind);
void lookupList(db::RowSink& into, const QSqlDatabase& db, LookupKind kind);
QStringList lookupEntries(const QSqlDatabase& db, LookupKind kind);

} // namespace repairintake
