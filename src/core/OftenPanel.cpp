/*
 * Shows shortcut buttons and recent-function buttons in two panels, and provides a dialog for
 * choosing the shortcuts. Rows read through the data module's connection become buttons tagged 1
 * (shortcuts) or 2 (recent), and a click runs the function registered for the row's frame and
 * sender. The dialog edits only its own list; saving hands that list to the database layer and
 * accepts, after which the panel drops its shortcut buttons and loads them afresh. The load
 * methods only add buttons, so a refresh has to clear the matching tag first.
 */
#include "core/OftenPanel.h"

#include "core/OftenRows.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The functions offered as shortcuts: caption, frame, component.
const char* const kCatalogue[][3] = {
    {"采购进货", "Purchase", "AdvShapeButton1"}, {"采购退货", "Purchase", "AdvShapeButton2"},
    {"进退货查询", "Purchase", "AdvShapeButton3"}, {"付款分析", "Purchase", "AdvShapeButton4"},
    {"配件销售", "Sale", "AdvShapeButton1"},     {"销售退货", "Sale", "AdvShapeButton2"},
    {"销售查询", "Sale", "AdvShapeButton3"},     {"收款分析", "Sale", "AdvShapeButton4"},
    {"估计价", "WX", "AdvShapeButton1"},         {"维修单", "WX", "AdvShapeButton2"},
    {"派工单", "WX", "AdvShapeButton10"},        {"领料单", "WX", "AdvShapeButton11"},
    {"费用结算", "WX", "AdvShapeButton12"},      {"维修单查询", "WX", "AdvShapeButton3"},
    {"估价单查询", "WX", "AdvShapeButton6"},     {"库存调拨", "KC", "AdvShapeButton1"},
    {"商品报损", "KC", "AdvShapeButton2"},       {"商品报溢", "KC", "AdvShapeButton3"},
    {"库存盘点", "KC", "AdvShapeButton4"},       {"调拔查询", "KC", "AdvShapeButton8"},
    {"报损报溢查询", "KC", "AdvShapeButton9"},   {"库存报警", "KC", "AdvShapeButton10"},
    {"费用支出", "Money1", "AdvShapeButton1"},   {"其它收入", "Money1", "AdvShapeButton2"},
    {"现金银行", "Money1", "AdvShapeButton3"},   {"经营情况表", "Money1", "AdvShapeButton4"},
    {"经营历程", "Form1", "AdvShapeButton2"},    {"库存状况", "Form1", "AdvShapeButton3"},
    {"营业报表", "Form1", "AdvShapeButton4"},    {"销售排行", "Form1", "AdvShapeButton5"},
    {"提醒查询", "Form1", "AdvShapeButton6"},    {"配件设置", "Setup", "AdvShapeButton1"},
    {"维修项目", "Setup", "AdvShapeButton2"},    {"供货商设置", "Setup", "AdvShapeButton3"},
    {"客户设置", "Setup", "AdvShapeButton4"},    {"仓库设置", "Setup", "AdvShapeButton5"},
    {"员工设置", "Setup", "AdvShapeButton6"},    {"操作员设置", "Setup", "AdvShapeButton7"},
    {"其它设置", "Setup", "AdvShapeButton8"},
};


} // namespace

// Leaves both panels without function buttons; they appear once the two load methods run.
TF_Often::TF_Often(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Often1"));
    AdvPanel1 = new QGroupBox(QStringLiteral("自定义操作"), this);
    AdvPanel1->setObjectName(QStringLiteral("AdvPanel1"));
    // The panels have no layout and their buttons are placed by coordinates, so a panel does not
    // grow with its contents; the minimum height reserves the room.
    AdvPanel1->setMinimumHeight(220);
    AdvPanel2 = new QGroupBox(QStringLiteral("最近操作"), this);
    AdvPanel2->setObjectName(QStringLiteral("AdvPanel2"));
    AdvPanel2->setMinimumHeight(160);
    auto* Label1 = new QLabel(QStringLiteral("<a href=\"edit\">自定义快捷键...</a>"), AdvPanel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(600, 0);
    auto* Label2 = new QLabel(QStringLiteral("<a href=\"clear\">清除所有操作</a>"), AdvPanel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(600, 0);
    // QLabel emits linkActivated instead of opening the target, and the href text is dropped
    // because both slots take no argument.
    connect(Label1, &QLabel::linkActivated, this, &TF_Often::editShortcuts);
    connect(Label2, &QLabel::linkActivated, this, &TF_Often::clearRecent);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdvPanel1);
    layout->addWidget(AdvPanel2);
    layout->addStretch();
}

// The tag serves two ends: 1 selects the text-under-icon style, and either value lets
// ClearOftenButtons find the button later. Frame and sender are captured by value, so the click
// still works after the row they came from is gone.
void TF_Often::addButton(QGroupBox* panel, int tag, const QString& name, const QString& caption, const QString& frame,
                         const QString& sender, const QRect& geometry)
{
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setProperty("oftenTag", tag);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    if (tag == 1)
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A row of another frame gets a button without action.
    if (functions::Registry::instance().find(frame, sender))
        connect(b, &QToolButton::clicked, this, [this, frame, sender] { functions::run(frame, sender, this); });
    // Qt keeps a child hidden when it is created under an already visible parent, as happens when
    // the shortcuts are rebuilt after editing.
    b->show();
}

void TF_Often::LoadRecentButtons()
{
    int left = 28, top = 27, n = 0;
    for (const often::OftenRow& r : often::recent(DM()->ADOConnection1())) {
        addButton(AdvPanel2, 2, QStringLiteral("Sp_Z_%1").arg(++n), r.caption, r.form, r.sender, QRect(left, top, 80, 25));
        left += 106;
        // Seven buttons fit in a row: lefts run 28, 134, up to 664, and the next value, 770,
        // passes 665 and wraps. Later rows start at 27 and again hold seven, the last at 663.
        if (left > 665) {
            left = 27;
            top += 35;
        }
    }
}

void TF_Often::LoadShortcutButtons()
{
    int left = 28, top = 24;
    for (const often::OftenRow& r : often::shortcuts(DM()->ADOConnection1())) {
        addButton(AdvPanel1, 1, QStringLiteral("Sp_b_") + r.id, r.caption, r.form, r.sender, QRect(left, top, 80, 80));
        // Tests the next position before moving to it, with the same result of seven per row: from
        // 558 the next is 664, which fits; from 664 it is 770, so the row ends. Fifteen shortcuts
        // thus fill rows of 7, 7 and 1, at tops 24, 113 and 202.
        if (left + 106 > 665) {
            left = 28;
            top += 89;
        } else {
            left += 106;
        }
    }
}

// A tool button without the property reads as 0, so only buttons made by addButton can match tag 1
// or 2. The pointers are collected before the first delete, so changing the child list does not
// disturb the loop.
void TF_Often::ClearOftenButtons(int tag)
{
    const auto buttons = findChildren<QToolButton*>();
    for (auto it = buttons.crbegin(); it != buttons.crend(); ++it)
        if ((*it)->property("oftenTag").toInt() == tag)
            delete *it;
}

void TF_Often::editShortcuts()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The constructor queries the saved shortcuts, hence the wait cursor around it; the cursor is
    // restored before exec so that the user does not edit under it.
    TF_Often_Custom editor(this);
    QApplication::restoreOverrideCursor();
    if (editor.exec() == QDialog::Accepted) {
        ClearOftenButtons(1);
        LoadShortcutButtons();
    }
}

void TF_Often::clearRecent()
{
    if (!msg::ask(QStringLiteral("确认要清除掉所有的操作吗?"), msg::kQuestionCaption, this))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The stored rows are cleared before the buttons, so the buttons are still there if this call
    // throws.
    often::clearRecent(DM()->ADOConnection1());
    ClearOftenButtons(2);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------

OftenList::OftenList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("功能"), QStringLiteral("窗口"), QStringLiteral("组件")});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // A copy leaves the dragged row in the source list; whether rows are added or removed is
    // decided by the dialog.
    setDefaultDropAction(Qt::CopyAction);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The source is null for a drag from another program, so only drags that start in a tree widget of
// this application are accepted.
void OftenList::dragEnterEvent(QDragEnterEvent* e)
{
    if (qobject_cast<QTreeWidget*>(e->source()))
        e->acceptProposedAction();
}

void OftenList::dragMoveEvent(QDragMoveEvent* e)
{
    if (qobject_cast<QTreeWidget*>(e->source()))
        e->acceptProposedAction();
}

// The base handler is not called, so Qt inserts no row itself. The drop is only reported, and the
// receiver of droppedFrom changes the lists.
void OftenList::dropEvent(QDropEvent* e)
{
    if (auto* source = qobject_cast<QTreeWidget*>(e->source())) {
        e->acceptProposedAction();
        Q_EMIT droppedFrom(source);
    }
}

TF_Often_Custom::TF_Often_Custom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Often_Custom"));
    setWindowTitle(QStringLiteral("自定义快捷键"));
    ListView1 = new OftenList(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView2 = new OftenList(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    // Both lists use the column order caption, frame, component, which addSelected copies and save
    // reads back by index.
    for (const auto& row : kCatalogue)
        new QTreeWidgetItem(ListView1, {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), QString::fromUtf8(row[2])});
    for (const often::OftenRow& r : often::shortcuts(DM()->ADOConnection1()))
        new QTreeWidgetItem(ListView2, {r.caption, r.form, r.sender});

    auto* left = new QGroupBox(QStringLiteral("所有功能"), this);
    (new QVBoxLayout(left))->addWidget(ListView1);
    auto* right = new QGroupBox(QStringLiteral("已定义的快捷键"), this);
    (new QVBoxLayout(right))->addWidget(ListView2);
    auto* SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral(">"));
    SpeedButton1->setToolTip(QStringLiteral("创建快捷键"));
    auto* SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("<"));
    SpeedButton2->setToolTip(QStringLiteral("删除快捷键"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(SpeedButton1);
    middle->addWidget(SpeedButton2);
    middle->addStretch();
    auto* Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto* Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* lists = new QHBoxLayout;
    lists->addWidget(left);
    lists->addLayout(middle);
    lists->addWidget(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    resize(760, 480);

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Often_Custom::addSelected);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Often_Custom::removeSelected);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TF_Often_Custom::addSelected);
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, &TF_Often_Custom::removeSelected);
    // A drop counts only when it comes from the opposite list; dragging within one list changes
    // nothing, not even the order. Pressing a row to drag it also makes it current, so the drop
    // can share the slots that work on the current item.
    connect(ListView2, &OftenList::droppedFrom, this, [this](QTreeWidget* s) { if (s == ListView1) addSelected(); });
    connect(ListView1, &OftenList::droppedFrom, this, [this](QTreeWidget* s) { if (s == ListView2) removeSelected(); });
    connect(Button1, &QPushButton::clicked, this, &TF_Often_Custom::save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Often_Custom::addSelected()
{
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item)
        return;
    // Checked before adding, so a list already at the limit is refused. The 15 in the message is
    // fixed text and has to be changed together with kMaxShortcuts.
    if (ListView2->topLevelItemCount() >= kMaxShortcuts) {
        msg::info(QStringLiteral("快捷键最多只能定义15个！"), msg::kInfoCaption, this);
        return;
    }
    // The catalogue keeps its row, and no check is made for an equal one here, so adding a
    // function twice gives two shortcuts.
    new QTreeWidgetItem(ListView2, {item->text(0), item->text(1), item->text(2)});
}

void TF_Often_Custom::removeSelected()
{
    // Deleting an item also takes it out of its tree, and with no current item this deletes null,
    // which does nothing. The stored shortcuts stay as they are until save.
    delete ListView2->currentItem();
}

// Passes on the whole list in display order, even when it is empty. On an exception the cursor is
// restored and the error passed on; accept is not reached, so the dialog is not closed as
// accepted.
void TF_Often_Custom::save()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        QList<often::OftenRow> rows;
        for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = ListView2->topLevelItem(i);
            // The row's fields are id, form, sender and caption, so the caption in column 0 goes
            // last. The id is left empty even for shortcuts that were loaded with one.
            rows.append({QString(), it->text(1), it->text(2), it->text(0)});
        }
        often::saveShortcuts(DM()->ADOConnection1(), rows);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // Makes exec return Accepted, which is what tells editShortcuts to rebuild the buttons.
    accept();
}
