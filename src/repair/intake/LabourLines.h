#pragma once
// What the repair item and mechanic pickers compute, without widgets: the chosen labour lines
// (in memory, in picking order) with their amounts and the rule for discount rates, and the
// pickers' searches.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QList>

namespace repairintake {

// A chosen labour line, as callers copy it into their own lines.
struct LabourLine {
    QString p_id;   // R_ID
    QString r_name; // R_Name
    money::Money dj;  // fee per hour
    money::Money dzl; // discount rate, above 0 and at most 1
    money::Qty sl;    // hours
    money::Money ze;  // lineAmount(dj, sl, dzl)
    QString bz;
};

// A discount rate as a line takes it: above 1 becomes 1; 0 or below is refused (empty optional
// text on success, else the refusal).
struct RateReading {
    money::Money rate;
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};
RateReading labourRate(money::Money rate);

class LabourLines {
public:
    enum Column { Fee, Hours, Rate, Remark };

    const QList<LabourLine>& lines() const { return m_lines; }
    int size() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // Appends the line of the panel (the rate held as labourRate holds it); the refusal, else "".
    QString add(const QString& code, const QString& name, money::Money fee, money::Qty hours, money::Money rate);
    // A change typed into the chosen-lines grid: fee, hours and rate must read as numbers
    // (2, 2 and 3 decimals); the amount follows. The refusal, else "" (the line unchanged on refusal).
    QString edit(int row, Column column, const QString& text);
    void remove(int row);
    // The lines in the given order of their indexes (a sorted grid's).
    void reorder(const QList<int>& order);

    money::Qty totalHours() const;
    money::Money totalAmount() const;

private:
    QList<LabourLine> m_lines;
};

// The item picker's search: every column of RepairBasic whose code, name or short name holds text.
masterdata::SearchQuery itemPickerSearch(const QString& text);
// The mechanic picker's search: active employees (repairOnly: repair staff only) whose code, name
// or short name holds the trimmed text.
masterdata::SearchQuery mechanicSearch(const QString& text, bool repairOnly);
// The two searches run into the pickers' lists.
void itemPickerList(db::RowSink& into, const QSqlDatabase& db, const QString& text);
void mechanicList(db::RowSink& into, const QSqlDatabase& db, const QString& text, bool repairOnly);

} // namespace repairintake
