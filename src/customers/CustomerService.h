#pragma once
// Customers (CustomerBasic) with their vehicles (C_CarBasic), opening balance and starting
// points: saving, the rename that follows a new name through the customer-side documents,
// deleting, the list queries and the next code.
#include "core/ledger/Context.h"
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace customers {

enum class Problem {
    None,
    EmptyCode,
    EmptyName,
    EmptyType,
    BadBirthday,
    DuplicateCode,
    SecondDefault,
    DuplicatePlate,
    BadDate,
    InUse,
    NotFound,
    NotEnoughPoints,
    BadAmount,
    EmptyCardName,
    CountExceeded,
};

// A refusal: the problem and the text to show under "系统信息". Empty on success.
struct Outcome {
    Problem problem = Problem::None;
    QString message;
    QString detail; // InUse: "table.column" that still names the customer
    bool ok() const { return problem == Problem::None; }
};

inline constexpr const char* kRepairKind = "维修客户";
inline constexpr const char* kPartsKind = "配件销售客户";

// One vehicle row as entered; the plate and the other texts are trimmed before use. Dates are
// empty or any text datetext::parse reads; they are stored "yyyy-MM-dd".
struct Vehicle {
    QString plate;
    QString carType;
    QString engineNo;
    QString shelfNo;
    QString produceDate;
    QString mileage;
    QString insuranceDate;
    QString censorDate;
    QString driverName;
    QString driverTel;
    QString remark;
};

// The customer's vehicles as stored, in the order added, each row's eleven texts in the vehicle
// grid's order (plate, type, engine, frame, produced, mileage, insured, inspected, driver, his
// phone, remark).
QList<QStringList> customerVehicles(const QSqlDatabase& db, const QString& code);

struct CustomerInput {
    bool adding = true;   // the code field is enabled
    QString code;         // trimmed before use
    QString name;         // trimmed before use
    QString linkman;
    QString tel;          // text as typed: every digit and leading zero kept
    QString address;
    QString remark;
    QString typeCode;     // Customer_Type.Child_Num
    QString typeName;     // the type as shown; required
    bool repair = false;  // C_ZT "维修客户", otherwise "配件销售客户"
    int birthMonth = 0;   // 0: no birthday
    int birthDay = 0;
    money::Money partsDiscount = money::Money::fromInt(1);
    money::Money labourDiscount = money::Money::fromInt(1);
    QString salesman;
    money::Money points;  // starting points, add only
    money::Money opening; // opening amount; on modify applied only while the balance equals it
    bool stopped = false;
    bool isDefault = false;
    QString oldName;      // modify: the name as stored before editing
    QList<Vehicle> vehicles; // repair customers only, in grid order
};

// Checks, then writes the customer, its vehicles, opening balance and starting points and, on
// a rename, the name in every customer-side table, in one transaction. Modify updates vehicles
// by plate (keeping the columns the repair forms write), adds new plates and drops the plates
// no longer listed. Refusals come back as the outcome; a database failure throws db::DbError
// after rolling back.
Outcome saveCustomer(const ledger::Context& ctx, const CustomerInput& input);

// Refused while any document other than the opening row names the customer, or it is gone.
Outcome customerDeletable(const QSqlDatabase& db, const QString& code);

// One transaction; refused while any document other than the opening row names the customer.
// Deletes the customer, its vehicles and its opening row.
Outcome deleteCustomer(const ledger::Context& ctx, const QString& code);

// The opening amount may change while the balance still equals it (no posting since).
bool customerOpeningEditable(const QSqlDatabase& db, const QString& code);

// "MM-dd" for a valid month and day (29 February allowed); empty when either is 0. *ok is
// false when the pair is no date.
QString birthdayText(int month, int day, bool* ok);

QString nextCustomerCode(const QSqlDatabase& db);

// The default plate text (Sys_Setup.CarID) a vehicle row may hold without being a vehicle.
QString defaultPlate(const QSqlDatabase& db);

using masterdata::SearchQuery; // a statement and its bound values

// The customer list: customers with a code, left-joined to their type; without showStopped
// only active ones; a non-empty text must occur in the code, name, short name or plates.
SearchQuery customerSearch(const QString& text, bool showStopped);

// The customers of a type and all its descendant types (every customer for the root
// "00000001", also those whose type is unknown).
SearchQuery customerTypeFilter(const QString& typeCode, bool showStopped);
// The customer window's list: by the searched text, or by a type.
void customerList(db::RowSink& into, const QSqlDatabase& db, const QString& text, bool showStopped);
void customerTypeList(db::RowSink& into, const QSqlDatabase& db, const QString& typeCode, bool showStopped);

// The editor's record of the customer; none when it is gone: name, linkman, telephone, address, remark, type code and name, parts and labour rates, points, salesman, opening amount, stopped, default, birthday, kind.
std::optional<QSqlRecord> customerRecord(const QSqlDatabase& db, const QString& code);

} // namespace customers
