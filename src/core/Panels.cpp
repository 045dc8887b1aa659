/*
 * Builds button panels from the function registry and registers the core's own forms and actions
 * there. A panel asks the registry for the functions of its frame and makes one button for each,
 * whose object name is the function's sender. A click hands frame and sender back to
 * functions::run, so the panels hold no action code themselves. The object name is also the key by
 * which buttons are later clicked, hidden or deleted.
 */
#include "core/Panels.h"

#include "core/AccountSetForms.h"
#include "core/Functions.h"
#include "platform/AppHome.h"
#include "platform/ExternalOpen.h"
#include "platform/MessageBox.h"
#include "platform/grid/DataGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TF_FunctionFrame::TF_FunctionFrame(const QString& frame, const QString& title, QWidget* parent)
    : QWidget(parent), m_frame(frame)
{
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    outer->addWidget(heading, 0, Qt::AlignHCenter);
    auto* RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    // Kept in m_grid because hideButton() lays the buttons out again after construction.
    auto* grid = m_grid = new QGridLayout(RzPanel1);
    int n = 0;
    for (const functions::Function* fn : functions::Registry::instance().ofFrame(frame)) {
        auto* b = new QToolButton(RzPanel1);
        b->setObjectName(fn->sender);
        b->setText(fn->caption);
        b->setToolTip(fn->caption);
        b->setMinimumSize(110, 64);
        b->setCursor(Qt::PointingHandCursor);
        // The lambda holds its own copy of the sender, so a click does not reach back through fn.
        const QString sender = fn->sender;
        connect(b, &QToolButton::clicked, this, [this, sender] { functions::run(m_frame, sender, this); });
        // Four a row: the sixth button has n = 5 and lands in row 1, column 1.
        grid->addWidget(b, n / 4, n % 4);
        ++n;
    }
    outer->addWidget(RzPanel1, 0, Qt::AlignHCenter);
    outer->addStretch();
}

bool TF_FunctionFrame::clickComponent(const QString& name)
{
    // Finds hidden buttons too, since hideButton() leaves them as children of the panel. The
    // result is false only when no button has the name.
    auto* b = findChild<QToolButton*>(name);
    if (!b)
        return false;
    b->click();
    return true;
}

void TF_FunctionFrame::hideButton(const QString& name)
{
    auto* hidden = findChild<QToolButton*>(name);
    if (!hidden)
        return;
    hidden->hide();
    // The remaining buttons are collected before anything is removed, because each removal shifts
    // the indexes that itemAt() uses. A button hidden earlier is no longer in the grid and so does
    // not come back.
    QList<QWidget*> shown;
    for (int i = 0; i < m_grid->count(); ++i)
        if (QWidget* w = m_grid->itemAt(i)->widget(); w && w != hidden)
            shown << w;
    m_grid->removeWidget(hidden);
    for (QWidget* w : shown)
        m_grid->removeWidget(w);
    // Numbers the places afresh: with the third of six buttons hidden, the fourth moves to row 0,
    // column 2 and the sixth to row 1, column 0.
    for (int n = 0; n < shown.size(); ++n)
        m_grid->addWidget(shown[n], n / 4, n % 4);
}

void TF_FunctionFrame::removeButton(const QString& name)
{
    // The grid must close up first, while the button still exists; for an unknown name both steps
    // do nothing, as deleting a null pointer is allowed.
    hideButton(name);
    delete findChild<QToolButton*>(name);
}

TF_Setup::TF_Setup(QWidget* parent) : TF_FunctionFrame(QStringLiteral("Setup"), QStringLiteral("基本设置"), parent)
{
    setObjectName(QStringLiteral("F_Setup1"));
    hideButton(QStringLiteral("AdvShapeButton2")); // "会员设置": no action of its own
}

TF_Set_Other::TF_Set_Other(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Other"));
    setWindowTitle(QStringLiteral("其它设置"));
    auto* grid = new QGridLayout(this);
    int n = 0;
    for (const functions::Function* fn : functions::Registry::instance().ofFrame(QStringLiteral("Other"))) {
        auto* b = new QPushButton(fn->caption, this);
        b->setObjectName(fn->sender);
        // In a dialog push buttons are auto-default, and Enter would otherwise press one of them.
        b->setAutoDefault(false);
        b->setMinimumWidth(110);
        const QString sender = fn->sender;
        connect(b, &QPushButton::clicked, this, [this, sender] { functions::run(QStringLiteral("Other"), sender, this); });
        // Three a row here: n = 4 gives row 1, column 1.
        grid->addWidget(b, n / 3, n % 3);
        ++n;
    }
}

void registerCore(functions::Registry& r)
{
    // "设置显示列" of every list needs U_Other 9.
    grid::DataGrid::setColumnChooserGuard([](QWidget* parent) { return rights::check(rights::U_Other, 9, parent); });
    r.registerForm(QStringLiteral("TF_Set_Other"), [](QWidget* p) { return new TF_Set_Other(p); });
    r.registerForm(QStringLiteral("TF_SET_UpdateDB"), [](QWidget* p) { return new TF_SET_UpdateDB(p); });
    r.registerForm(QStringLiteral("TF_LinkData"), [](QWidget* p) { return new TF_LinkData(p); });
    r.registerForm(QStringLiteral("TF_Set_Account"), [](QWidget* p) { return new TF_Set_Account(p); });
    r.registerAction(QStringLiteral("Other"), QStringLiteral("Button11"),
                     [](QWidget* p) { accountsets::switchFromUi(accountsets::SwitchFrom::SettingsPanel, p); });
    // The help document in the program folder, opened by the desktop's program for it; what
    // cannot be opened here is said, not passed over.
    r.registerAction(QStringLiteral("Menu"), QStringLiteral("N47"), [](QWidget* parent) {
        const QString doc = apphome::path(QStringLiteral("KorvelDrevola操作说明.doc"));
        // Existence is tested first so that a missing document and a missing program for it give
        // different messages.
        if (!QFileInfo::exists(doc))
            msg::info(QStringLiteral("没有找到帮助文件：") + QDir::toNativeSeparators(doc), msg::kInfoCaption, parent);
        else if (!external::open(QUrl::fromLocalFile(doc)))
            msg::info(QStringLiteral("无法打开帮助文件：") + QDir::toNativeSeparators(doc) + QStringLiteral("\n本机没有可以打开它的程序。"),
                      msg::kInfoCaption, parent);
    });
}
