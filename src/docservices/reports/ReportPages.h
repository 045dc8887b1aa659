#pragma once
// The tab pages of the report windows: a named page, and the documents grid over the current
// document's lines.
#include "docservices/reports/QueryWindow.h"

#include <QString>

class QLabel;
class QSplitter;
class QTabWidget;
class QWidget;
namespace grid {
class DataGrid;
}

namespace reports {

// The frame of a window's "查询" and its export and print tools, with its date range when it
// has one; the window adds its other filters and its pages.
QueryFrame toolsFrame(QAbstractButton* queryButton, QAbstractButton* exportButton, QAbstractButton* printButton,
                      reportkit::DateRangeBar* dates = nullptr);
// The window's tab control, PageControl1.
QTabWidget* pageControl(QWidget* window);
// A page named name under caption, added to tabs.
QWidget* addPage(QTabWidget* tabs, const QString& name, const QString& caption);
// documents over the current document's lines, split 3 to 2 on page: "单据号码：" with number
// (Label8) and linesCaption (Label10) above lines. The splitter, for the page's layout.
QSplitter* documentsOverLines(QWidget* page, grid::DataGrid* documents, QLabel* number, grid::DataGrid* lines,
                              const QString& linesCaption);

} // namespace reports
