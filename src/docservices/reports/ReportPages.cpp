/*
 * Assembles the widget skeleton of a report window: the tool buttons, the tab control, its pages
 * and the split view on a page. A window makes the tab control first, adds pages to it, then hands
 * a page with its own grids to documentsOverLines. Nothing is kept between calls, and no query is
 * run or signal connected.
 */
#include "docservices/reports/ReportPages.h"

#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

QueryFrame toolsFrame(QAbstractButton* queryButton, QAbstractButton* exportButton, QAbstractButton* printButton,
                      reportkit::DateRangeBar* dates)
{
    QueryFrame f;
    f.dates = dates;
    f.queryButton = queryButton;
    f.exportButton = exportButton;
    f.printButton = printButton;
    return f;
}

QTabWidget* pageControl(QWidget* window)
{
    auto* tabs = new QTabWidget(window);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    return tabs;
}

QWidget* addPage(QTabWidget* tabs, const QString& name, const QString& caption)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(name);
    tabs->addTab(w, caption);
    return w;
}

QSplitter* documentsOverLines(QWidget* page, grid::DataGrid* documents, QLabel* number, grid::DataGrid* lines,
                              const QString& linesCaption)
{
    using formkit::label;
    auto* lower = new QWidget(page);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(formkit::row({label(lower, QStringLiteral("Label8"), QStringLiteral("单据号码：")), number},
                               {label(lower, QStringLiteral("Label10"), linesCaption)}));
    lv->addWidget(lines, 1);
    auto* split = new QSplitter(Qt::Vertical, page);
    // The order of these two calls fixes the indexes the stretch factors use: 0 is documents, 1
    // the lines. Of 500 extra pixels in height, about 300 go to documents.
    split->addWidget(documents);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // The splitter is a child of page but in no layout yet, so it follows the page's size only
    // once the caller adds it to one.
    return split;
}

} // namespace reports
