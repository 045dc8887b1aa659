#pragma once
// The filter window of the documents report windows (purchase query and summary, sales query,
// summary and ranking): the date range, the text box, the document kind, warehouse and handler
// lists, the part-type filter, a counterpart lookup, "查询" and the standard tools, laid out in
// two rows over the window's pages. A window states its texts and lookup side as a value; the
// frame it starts from connects them all.
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/MovementQuery.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/QueryWindow.h"

#include <QStringList>
#include <initializer_list>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace reports {

class FilterWindow : public QueryWindow {
    Q_OBJECT
public:
    reportkit::DateRangeBar* dates;  // DateTimePicker1, DateTimePicker2, SpeedButton1
    QLineEdit* AdvEdit1;             // Label3's text box
    QComboBox* AdvComboBox1;         // "单据类型："
    QComboBox* AdvComboBox2;         // "仓库名称："
    QComboBox* AdvComboBox4;         // "经办人："
    PartTypeFilter* types;           // AdvEditBtn1, Panel2
    CounterpartLookup* counterparts; // AdvEditBtn2, Panel8
    QPushButton* BitBtn1;            // "查询"
    QToolButton* SpeedButton10;      // "导出"
    QToolButton* SpeedButton12;      // "打印"
    QToolButton* SpeedButton13;      // "退出"

    // The filter of the last query (of the page being read, else of the shown one); kind is the
    // kind list's index.
    MovementFilter movementFilter() const { return lastQuery<MovementFilter>(); }
    // The filter as the controls stand, which "查询" takes.
    MovementFilter filterShown() const;

protected:
    struct Texts {
        QString hint{};        // AdvEdit1's tool tip
        QString textLabel{};   // Label3
        int textWidth = 0;     // AdvEdit1's least width; 0: its own
        QStringList kinds{};   // the kind list, "所有单据" first
        PartTypeFilter::Names types{};
        LookupSide side{};
        int frozenColumns = 2; // of the frame's pages
    };
    FilterWindow(const QString& objectName, const QString& caption, QWidget* parent, const Texts& texts);
    // The frame of the shared filters and tools, taking filterShown(); the window adds its pages.
    QueryFrame filterFrame() const;
    // The window's layout with the two filter rows on top: tools at the right of the first,
    // extra at the right of the second. The caller adds its pages below.
    QVBoxLayout* layOutFilters(std::initializer_list<QWidget*> tools, std::initializer_list<QWidget*> extra);

private:
    QString m_textLabel;
    int m_frozenColumns;
};

// The filter of a window as its own filter type, whose counterpart member is named by the caller
// (the kind taken as the type's enum).
template <class Filter, class Counterpart>
Filter filterAs(const MovementFilter& m, Counterpart Filter::*counterpart)
{
    Filter f;
    f.from = m.from;
    f.to = m.to;
    f.kind = decltype(f.kind)(m.kind);
    f.*counterpart = m.counterpart;
    f.text = m.text;
    f.categories = m.categories;
    f.warehouse = m.warehouse;
    f.handler = m.handler;
    return f;
}

} // namespace reports
