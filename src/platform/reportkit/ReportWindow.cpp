/*
 * Gives a window toolbar buttons that are also clicked by keys, and grid layouts that last from
 * one opening to the next. tool() records each key with its button; once the window is shown, an
 * event filter on its controls passes key presses to boundKey(), which clicks the matching button.
 * Keys the filter leaves alone, Esc among them, can still arrive at keyPressEvent() when the
 * focused control ignores them. Grids given to keepLayouts() are restored at once and remembered
 * until closeEvent() saves them.
 */
#include "platform/reportkit/ReportWindow.h"

#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QChildEvent>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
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

QToolButton* ReportWindow::tool(QWidget* parent, const QString& name, const QString& text, Qt::Key key)
{
    QToolButton* b = tool(parent, name, text, keyHint(key));
    // A key clicks one button at a time: binding it again drops the earlier pair, while the
    // earlier button stays and keeps its hint.
    m_keys.removeIf([key](const KeyBinding& k) { return k.key == key; });
    m_keys << KeyBinding{key, b};
    return b;
}

QString ReportWindow::keyHint(Qt::Key key)
{
    return QStringLiteral("快捷键是：") + QKeySequence(key).toString(QKeySequence::PortableText);
}

QAbstractButton* ReportWindow::keyButton(Qt::Key key) const
{
    for (const KeyBinding& k : m_keys)
        if (k.key == key)
            return k.button;
    return nullptr;
}

ReportWindow::Tools ReportWindow::standardTools(QWidget* parent, const QString& exportName, const QString& printName,
                                                const QString& exitName)
{
    Tools t{tool(parent, exportName, QStringLiteral("导出"), Qt::Key_F2),
            tool(parent, printName, QStringLiteral("打印"), Qt::Key_F3),
            tool(parent, exitName, QStringLiteral("退出"), Qt::Key_Escape)};
    // Esc clicks this button through boundKey(), so leaving by key or by mouse takes the same way
    // into closeEvent().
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
    // The item clicks the toolbar button instead of calling the export itself, so whatever is
    // connected to the button serves both, and a disabled button makes the item do nothing.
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

void ReportWindow::keepLayouts(const QList<grid::DataGrid*>& grids, const QString& section)
{
    const QString name = section.isEmpty() ? objectName() : section;
    for (grid::DataGrid* g : grids) {
        g->restoreLayout(name);
        // The QPointer turns null when a grid is destroyed before the window closes, and
        // closeEvent() skips it.
        m_kept << qMakePair(QPointer<grid::DataGrid>(g), name);
    }
}

bool ReportWindow::boundKey(const QKeyEvent* event)
{
    // Shift+F2 is not F2 and goes on to the control; the keypad flag is let through because it
    // only tells where the key sits.
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier)
        return false;
    // A button of a page not shown (another tab's tools) leaves the key to the controls.
    QAbstractButton* b = keyButton(Qt::Key(event->key()));
    if (!b || !b->isEnabled() || !b->isVisibleTo(this))
        return false;
    b->click();
    return true;
}

void ReportWindow::keyPressEvent(QKeyEvent* event)
{
    if (boundKey(event))
        return;
    // Reached for Esc only when no usable button is bound to it, since boundKey() had the first
    // try.
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void ReportWindow::showEvent(QShowEvent* event)
{
    if (!m_keys.isEmpty()) {
        // The window filters itself too, to be told of children added directly to it. Doing this
        // at every show is harmless, as Qt keeps a filter once per object. At least one key must
        // be bound before the window is shown, or nothing is watched until the next show.
        installEventFilter(this);
        watchKeys(this);
    }
    QWidget::showEvent(event);
}

// Every control of the window, and every one added later, shows its key presses to the window
// first.
void ReportWindow::watchKeys(QObject* from)
{
    for (QObject* c : from->children()) {
        if (c->isWidgetType()) {
            c->installEventFilter(this);
            watchKeys(c);
        }
    }
}

bool ReportWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Esc stays with the control first (a drop-down panel closes on it); the others are the window's.
    if (event->type() == QEvent::KeyPress && watched != this
        && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape && boundKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (event->type() == QEvent::ChildAdded && !m_keys.isEmpty()) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            // A widget may arrive with children of its own, so its whole subtree is watched as
            // well.
            child->installEventFilter(this);
            watchKeys(child);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportWindow::closeEvent(QCloseEvent* event)
{
    try {
        IniFile ini(apphome::gridIni());
        IniFile::Hold once(ini);
        for (const auto& [g, section] : std::as_const(m_kept))
            if (g)
                g->saveLayout(ini, section);
        once.save();
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QWidget::closeEvent(event);
}

} // namespace reportkit
