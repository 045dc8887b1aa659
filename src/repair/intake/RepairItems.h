#pragma once
// The repair (labour) items of RepairBasic: adding and modifying with the width and number
// checks, the usage test before deleting, the next code, the list's search. Codes are keys
// compared without letter case and outer blanks.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

namespace repairintake {

// The widths the register declares for its texts (characters); SQLite would store more.
inline constexpr int kCodeWidth = 50;
inline constexpr int kNameWidth = 100;
inline constexpr int kRemarkWidth = 200;

// The standard hours the editor's box takes: a whole number of at most nine digits.
inline constexpr std::int64_t kMaxHours = 999999999;

enum class ItemProblem {
    None,
    EmptyCode,
    EmptyName,
    DuplicateCode,
    CodeTooLong,
    NameTooLong,
    RemarkTooLong,
    BadHours,
    BadNumber,
    NegativeFee,
    NegativeCommission,
};

struct ItemOutcome {
    ItemProblem problem = ItemProblem::None;
    QString message; // shown under "系统信息"
    bool ok() const { return problem == ItemProblem::None; }
};

struct RepairItemInput {
    bool adding = true; // the code box is enabled
    QString code;       // trimmed before use
    QString name;       // trimmed before use
    money::Qty hours;   // Man_Haur
    money::Money fee;   // R_Expense, per hour
    money::Money commission; // R_FetchMoney
    QString remark;     // as typed
    QString oldName;    // unused: the name is not copied into other rows
};

// A text longer than width characters: the refusal naming the field, else empty.
QString widthProblem(const QString& text, int width, const QString& field);

// The figures an item may hold: hours a whole number from 0 to kMaxHours, the fee per hour and
// the commission not below zero, none beyond what an entry may hold.
ItemOutcome checkItemFigures(money::Qty hours, money::Money fee, money::Money commission);

// Checks and writes the item (short name from the name) in one transaction. A code already
// there, also in another letter case or with blanks around it, is refused; so are figures that
// checkItemFigures() refuses. Database failures throw db::DbError after rolling back.
ItemOutcome saveRepairItem(const QSqlDatabase& db, const RepairItemInput& input);

// Refused while a StockChange row carries the code (labour and part lines alike).
masterdata::Outcome repairItemDeletable(const QSqlDatabase& db, const QString& code);
masterdata::Outcome deleteRepairItem(const QSqlDatabase& db, const QString& code);

// The code proposed for a new item: the largest numeric code plus one in five digits (a code
// not starting with digits counts 0); empty while Sys_Setup.SPid is 0 or on a database error.
QString proposeItemCode(const QSqlDatabase& db);

// The editor's record of the item: name, hours, fee, commission, remark; none when it is gone.
std::optional<QSqlRecord> repairItemRecord(const QSqlDatabase& db, const QString& code);

// Every column of RepairBasic; a non-empty text must occur in the code, name or short name.
masterdata::SearchQuery repairItemSearch(const QString& text, bool showStopped = false);

// The standard labour amount of an item: hours × fee per hour.
money::Money standardAmount(money::Qty hours, money::Money fee);

} // namespace repairintake
