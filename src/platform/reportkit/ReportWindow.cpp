#include "platform/reportkit/ReportWindow.h"

#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

namespace reportkit {

ReportWindow::ReportWindow(const QString& objectName, const QString& caption, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
}

QToolButton* ReportWindow::tool(QWidget* parent, const QString& name, const QString& text, const QString& hint)
{
    QToolButton* b = formkit::toolButton(parent, name, text);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

ReportWindow::Tools ReportWindow::standardTools(QWidget* parent, const QString& exportName, const QString& printName,
                                                const QString& exitName)
{
    Tools t{tool(parent, exportName, QStringLiteral("导出"), QStringLiteral("快捷键是：F2")),
            tool(parent, printName, QStringLiteral("打印"), QStringLiteral("快捷键是：F3")),
            tool(parent, exitName, QStringLiteral("退出"), QStringLiteral("快捷键是：Esc"))};
    connect(t.exitButton, &QToolButton::clicked, this, &QWidget::close);
    return t;
}

void ReportWindow::standardTools(QWidget* parent, QToolButton*& exportButton, QToolButton*& printButton,
                                 QToolButton*& exitButton)
{
    const Tools t = standardTools(parent, QStringLiteral("SpeedButton10"), QStringLiteral("SpeedButton12"),
                                  QStringLiteral("SpeedButton13"));
    exportButton = t.exportButton;
    printButton = t.printButton;
    exitButton = t.exitButton;
}

void ReportWindow::addExportPrint(grid::DataGrid* grid, QToolButton* exportButton, QToolButton* printButton,
                                  const QString& exportText, const QString& printText)
{
    QMenu* menu = grid->popupMenu();
    menu->addAction(exportText, exportButton, &QToolButton::click);
    menu->addAction(printText, printButton, &QToolButton::click);
}

QString ReportWindow::exportGrid(grid::DataGrid* grid)
{
    return grid->exportInteractive();
}

void ReportWindow::printGrid(grid::DataGrid* grid, const QString& title)
{
    grid->printPreview({title});
}

void ReportWindow::keepLayouts(const QList<grid::DataGrid*>& grids)
{
    for (grid::DataGrid* g : grids) {
        g->restoreLayout(objectName());
        m_kept << g;
    }
}

void ReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void ReportWindow::closeEvent(QCloseEvent* event)
{
    for (const QPointer<grid::DataGrid>& g : m_kept) {
        if (!g)
            continue;
        try {
            g->saveLayout(objectName());
        } catch (const std::exception&) {
            // a layout that cannot be written does not keep the window open
        }
    }
    QWidget::closeEvent(event);
}

} // namespace reportkit
