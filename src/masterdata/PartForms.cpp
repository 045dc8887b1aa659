/*
 * Builds the part catalogue, with a model tree, a part grid and a stock grid, and the editor that
 * adds or modifies one part. In the catalogue the text search, the choice of a model and the
 * repeat of the last query all go through load(), which keeps the query so that reopen() can show
 * the same list after a change. The editor turns the typed model name into a code by way of its
 * own tree, gathers its boxes into a PartInput and hands it to addPart or modifyPart. Each window
 * collects tree edits in m_treeEdited and announces them once, when it closes.
 */
#include "masterdata/PartForms.h"

#include "core/CategoryTree.h"
#include "core/TreeList.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "core/admin/CategoryTreeEdit.h"
#include "masterdata/LookupLists.h"
#include "masterdata/NumberBoxes.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartImportForms.h"
#include "masterdata/PriceChangeForm.h"
#include "masterdata/UnitForm.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using namespace formkit;
using namespace masterdata;

namespace {

// takeModel() recognises the root by this text, so the root of the tree has to carry exactly these
// words to be refused as a model. resolveModel() tells the root by its code kAllModels instead.
const QString kRootName = QStringLiteral("所有车型");

// Built anew for each save, so the operator recorded is the one logged in at that moment.
ledger::Context partContext()
{
    ledger::Context ctx;
    ctx.db = DM()->ADOConnection1();
    ctx.operatorName = loginState().UserName;
    ctx.operatorCode = loginState().UserId;
    return ctx;
}

// An editable combo box adds the typed text to its list on Enter by default. NoInsert stops that,
// as Enter is used here to move on to the next box; the typed text is still what currentText()
// returns.
QComboBox* listCombo(QWidget* parent, const QString& name, bool editable)
{
    QComboBox* c = combo(parent, name);
    c->setEditable(editable);
    if (editable)
        c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

// A key without modifiers (Enter: either key) in a widget that has the focus runs an action
// instead of its usual effect. Keys that reach the widget from a child (an item's editor) pass.
class KeyHook : public QObject {
public:
    // The hook is a child of the widget it watches and is deleted with it, so callers create it
    // with new and keep no pointer.
    KeyHook(QWidget* on, QList<int> keys, std::function<void()> action)
        : QObject(on), m_keys(std::move(keys)), m_action(std::move(action))
    {
        on->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad arrives with KeypadModifier set. Without this mask it would
        // count as a key with a modifier and be passed on, and only the main Enter key would work.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier || !m_keys.contains(key->key()) || !static_cast<QWidget*>(watched)->hasFocus())
            return QObject::eventFilter(watched, event);
        m_action();
        // The key is used up here. Passed on, Enter could press the dialog's default button and
        // Esc would close the dialog.
        return true;
    }

private:
    QList<int> m_keys;
    std::function<void()> m_action;
};

void onEnter(QWidget* on, std::function<void()> action) { new KeyHook(on, {Qt::Key_Return, Qt::Key_Enter}, std::move(action)); }
void onEscape(QWidget* on, std::function<void()> action) { new KeyHook(on, {Qt::Key_Escape}, std::move(action)); }

void loadModelTree(QTreeWidget* view) { DM()->LoadTree(view, categorytree::CategoryTable::Part_Class); }

} // namespace

// ------------------------------------------------------------------------------ editor

TF_PartBasic::TF_PartBasic(QWidget* parent)
    : RegisterEditor(QStringLiteral("F_PartBasic"), QStringLiteral("添加配件信息"), QStringLiteral("F_Part"), parent)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit2 = formkit::edit(this, QStringLiteral("AdvEdit2"));
    AdvComboBox1 = listCombo(this, QStringLiteral("AdvComboBox1"), true);
    AdvEditBtn1 = formkit::edit(this, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = new QAction(QStringLiteral("…"), this);
    AdvEditBtn1Button->setObjectName(QStringLiteral("AdvEditBtn1Button"));
    AdvEditBtn1Button->setToolTip(QStringLiteral("选择适用车型"));
    QToolButton* modelButton = toolButton(this, QStringLiteral("AdvEditBtn1Tool"), QStringLiteral("…"));
    // With a default action the tool button takes over the action's text and tool tip, and a click
    // triggers the action. The connection further down is therefore made to the action and not to
    // the button.
    modelButton->setDefaultAction(AdvEditBtn1Button);
    AdvComboBox4 = listCombo(this, QStringLiteral("AdvComboBox4"), true);
    AdvComboBox3 = listCombo(this, QStringLiteral("AdvComboBox3"), true);
    AdvComboBox7 = listCombo(this, QStringLiteral("AdvComboBox7"), true);
    AdvEdit3 = formkit::edit(this, QStringLiteral("AdvEdit3"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("是否进口配件"));
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("是否禁用"));
    // The second argument is the number of decimals: 2 for prices and weight, 3 for the quantity
    // per pack, 0 for whole numbers. fillForModify() and clearForNext() write their texts with the
    // same decimals, so a change here has to be made there too.
    AdvEdit4 = numberBox(QStringLiteral("AdvEdit4"), 2);
    AdvEdit5 = numberBox(QStringLiteral("AdvEdit5"), 2);
    AdvEdit6 = numberBox(QStringLiteral("AdvEdit6"), 2);
    AdvEdit7 = numberBox(QStringLiteral("AdvEdit7"), 2);
    AdvEdit8 = numberBox(QStringLiteral("AdvEdit8"), 2);
    AdvEdit9 = numberBox(QStringLiteral("AdvEdit9"), 2);
    AdvEdit10 = numberBox(QStringLiteral("AdvEdit10"), 2);
    AdvEdit11 = numberBox(QStringLiteral("AdvEdit11"), 2);
    AdvEdit12 = numberBox(QStringLiteral("AdvEdit12"), 3);
    AdvEdit13 = numberBox(QStringLiteral("AdvEdit13"), 2);
    AdvEdit14 = formkit::edit(this, QStringLiteral("AdvEdit14"));
    AdvEdit15 = numberBox(QStringLiteral("AdvEdit15"), 0);
    AdvEdit16 = numberBox(QStringLiteral("AdvEdit16"), 0);
    AdvEdit17 = numberBox(QStringLiteral("AdvEdit17"), 0);
    AdvEdit18 = numberBox(QStringLiteral("AdvEdit18"), 0);
    AdvEdit21 = formkit::edit(this, QStringLiteral("AdvEdit21"));

    GroupBox1 = new QGroupBox(QStringLiteral("库存信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    AdvEdit19 = numberBox(QStringLiteral("AdvEdit19"), 0);
    AdvEdit20 = numberBox(QStringLiteral("AdvEdit20"), 2);
    AdvComboBox2 = listCombo(this, QStringLiteral("AdvComboBox2"), false);
    auto* stock = new QHBoxLayout(GroupBox1);
    stock->addWidget(label(GroupBox1, QStringLiteral("Label19"), QStringLiteral("期初库存：")));
    stock->addWidget(AdvEdit19, 1);
    stock->addWidget(label(GroupBox1, QStringLiteral("Label20"), QStringLiteral("成本单价：")));
    stock->addWidget(AdvEdit20, 1);
    stock->addWidget(label(GroupBox1, QStringLiteral("Label21"), QStringLiteral("存放仓库：")));
    stock->addWidget(AdvComboBox2, 2);

    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("…"));
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("…"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("…"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("…"));
    // Two columns side by side, so the whole editor fits a 768-pixel screen.
    auto* pages = new QWidget(this);
    pages->setObjectName(QStringLiteral("Label15Row"));
    auto* pagesRow = new QHBoxLayout(pages);
    pagesRow->setContentsMargins(0, 0, 0, 0);
    // Both page boxes and the word between them go into one widget, which then stands in the form
    // as a single field under one label.
    AdvEdit15->setParent(pages);
    AdvEdit16->setParent(pages);
    pagesRow->addWidget(AdvEdit15, 1);
    pagesRow->addWidget(label(pages, QStringLiteral("Label16"), QStringLiteral("至")));
    pagesRow->addWidget(AdvEdit16, 1);
    Rows left(this, Rows::Nested);
    left.add(QStringLiteral("配件编码："), AdvEdit1)
        .add(QStringLiteral("配件名称："), AdvEdit2)
        .add(QStringLiteral("单位："), AdvComboBox1, SpeedButton4)
        .add(QStringLiteral("适用车型："), AdvEditBtn1, modelButton)
        .add(QStringLiteral("配件规格："), AdvComboBox4, SpeedButton11)
        .add(QStringLiteral("品牌："), AdvComboBox3, SpeedButton3)
        .add(QStringLiteral("货架位置："), AdvComboBox7, SpeedButton5)
        .add(QStringLiteral("生产地址："), AdvEdit3)
        .add(QStringLiteral("手册名称："), AdvEdit14)
        .add(QStringLiteral("页次序号："), pages)
        .add(QStringLiteral("备注信息："), AdvEdit21)
        .under(row({CheckBox1, CheckBox2}, {}));
    Rows right(this, Rows::Nested);
    right.add(QStringLiteral("计划进价1："), AdvEdit4)
        .add(QStringLiteral("计划进价2："), AdvEdit5)
        .add(QStringLiteral("计划进价3："), AdvEdit6)
        .add(QStringLiteral("批发价格1："), AdvEdit7)
        .add(QStringLiteral("批发价格2："), AdvEdit8)
        .add(QStringLiteral("批发价格3："), AdvEdit9)
        .add(QStringLiteral("零售价格："), AdvEdit10)
        .add(QStringLiteral("最低售价："), AdvEdit11)
        .add(QStringLiteral("每包数量："), AdvEdit12)
        .add(QStringLiteral("重量(Kg)："), AdvEdit13)
        .add(QStringLiteral("库存上限："), AdvEdit17)
        .add(QStringLiteral("库存下限："), AdvEdit18);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left.layout(), 3);
    columns->addSpacing(12);
    columns->addLayout(right.layout(), 2);
    auto* boxes = new QVBoxLayout;
    boxes->addLayout(columns);
    boxes->addWidget(GroupBox1);
    layOut(boxes);

    // The model tree panel lies over the boxes below the model field while it shows.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setAutoFillBackground(true);
    RzTreeView1 = categorytree::treeView(Panel1);
    // Only the edit key starts an edit in place. A double click has to stay free, because it takes
    // the model under it.
    RzTreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed);
    SpeedButton6 = toolButton(Panel1, QStringLiteral("SpeedButton6"), QStringLiteral("编辑"));
    SpeedButton1 = button(Panel1, QStringLiteral("SpeedButton1"), kConfirm);
    SpeedButton2 = button(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("取消"));
    PopupMenu2 = new QMenu(Panel1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // The keys act while the tree has the focus.
    const auto treeAction = [this](const QString& text, const QKeySequence& key, void (TF_PartBasic::*slot)()) {
        QAction* a = PopupMenu2->addAction(text, this, slot);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetShortcut);
        // A shortcut with WidgetShortcut context fires only while a widget that holds the action
        // has the focus. The menu alone would not do, so the action is added to the tree as well;
        // Delete pressed in a text box then still deletes text and not a model.
        RzTreeView1->addAction(a);
        return a;
    };
    treeAction(QStringLiteral("增加子类型"), QKeySequence(Qt::Key_Insert), &TF_PartBasic::addModel);
    treeAction(QStringLiteral("修改类型"), QKeySequence(Qt::Key_F2), &TF_PartBasic::renameModel);
    treeAction(QStringLiteral("删除类型"), QKeySequence(Qt::Key_Delete), &TF_PartBasic::deleteModel);
    SpeedButton6->setMenu(PopupMenu2);
    SpeedButton6->setPopupMode(QToolButton::InstantPopup);
    auto* panel = new QVBoxLayout(Panel1);
    panel->addWidget(RzTreeView1, 1);
    panel->addLayout(row({SpeedButton6}, {SpeedButton1, SpeedButton2}));
    Panel1->hide();

    AdvComboBox1->addItems(lookupValues(db, LookupList::Unit));
    AdvComboBox4->addItems(lookupValues(db, LookupList::Type));
    AdvComboBox3->addItems(lookupValues(db, LookupList::Brand));
    AdvComboBox7->addItems(lookupValues(db, LookupList::Shelf));
    // Adding items to an empty combo box makes the first one current. The index is taken back to
    // -1 so that a new part does not start with the first unit, type, brand or shelf by accident.
    for (QComboBox* c : {AdvComboBox1, AdvComboBox4, AdvComboBox3, AdvComboBox7})
        c->setCurrentIndex(-1);
    // Unlike the four lists above, the warehouse cannot be typed and starts on the first name;
    // with no warehouses the index stays -1 and currentText() is empty.
    AdvComboBox2->addItems(warehouseNames(db));
    AdvComboBox2->setCurrentIndex(AdvComboBox2->count() > 0 ? 0 : -1);
    // The tree is filled before renameOnEdit() is connected below, since filling it sets item
    // texts, which would otherwise be taken for renames.
    loadModelTree(RzTreeView1);
    // At this point the code box is still empty, so the call only writes the starting values and
    // returns before it reaches the search in the open catalogues.
    clearForNext();

    // Enter moves along the boxes in their order of entry; on a model field that names no model
    // it opens the tree.
    const QList<QWidget*> chain{AdvEdit1, AdvEdit2, AdvComboBox1, AdvEditBtn1, AdvComboBox4, AdvComboBox3, AdvComboBox7,
                                AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11,
                                AdvEdit12, AdvEdit13, AdvEdit14, AdvEdit15, AdvEdit16, AdvEdit17, AdvEdit18, AdvEdit21};
    // Links each box to the next one. The 24 boxes make 23 pairs, and the pair that starts at the
    // model field is left out because Enter has its own handler there, which moves on only when
    // the name is known.
    for (int i = 0; i + 1 < chain.size(); ++i)
        if (chain[i] != AdvEditBtn1)
            enterMovesTo(chain[i], chain[i + 1]);
    onEnter(AdvEditBtn1, [this] {
        if (resolveModel())
            AdvComboBox4->setFocus(Qt::TabFocusReason);
        else
            AdvEditBtn1Click();
    });
    // The stock boxes form a second chain. It is entered from the remark, runs from quantity to
    // cost to warehouse, and Enter on the warehouse then presses Button1.
    enterMovesTo(AdvEdit19, AdvEdit20);
    enterMovesTo(AdvEdit20, AdvComboBox2);

    connect(SpeedButton4, &QToolButton::clicked, this, [this] { editLists(0); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { editLists(1); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { editLists(2); });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] { editLists(3); });
    connect(AdvEditBtn1Button, &QAction::triggered, this, &TF_PartBasic::AdvEditBtn1Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_PartBasic::takeModel);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_PartBasic::hideModels);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_PartBasic::takeModel);
    categorytree::popupOnRightClick(RzTreeView1, PopupMenu2);
    // The callback raises the flag for a rename; renameModel() itself only opens the edit in
    // place.
    renameOnEdit(this, RzTreeView1, QStringLiteral("Part_Class"), QStringLiteral("修改类型失败!"),
                 [this] { m_treeEdited = true; });
    onEnter(RzTreeView1, [this] { takeModel(); });
    // Esc in the tree closes the panel, not the editor with its entry.
    onEscape(RzTreeView1, [this] { hideModels(); });
    // The panel closes when the focus goes to another box of the editor.
    // The watch reads no member: focus moves while the window is being destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [panel = QPointer<QWidget>(Panel1), self = static_cast<QWidget*>(this)](QWidget*, QWidget* now) {
        // The new focus widget is null when the whole application loses the focus, and lies in
        // another window when a message box opens. The panel stays open in both cases. An edit in
        // place inside the tree has the panel as its ancestor, so it does not close it either.
        if (panel && panel->isVisible() && now && now->window() == self && !panel->isAncestorOf(now))
            panel->hide();
    });
    // The remark goes on to the opening quantity while the stock group shows.
    enterMovesTo(AdvEdit21, AdvEdit19);
    enterClicks(AdvComboBox2, Button1);
    start();
    adjustSize();
}

// The panel is not part of any layout, so nothing moves it when the dialog changes size. It has to
// be placed again by hand while it shows.
void TF_PartBasic::resizeEvent(QResizeEvent* event)
{
    RegisterEditor::resizeEvent(event);
    if (Panel1->isVisible())
        placeModels();
}

// Saving and cancelling both end here, so models edited in the tree are announced even when the
// part itself was given up.
void TF_PartBasic::done(int result)
{
    if (m_treeEdited)
        DM()->notifyCategoriesChanged();
    RegisterEditor::done(result);
}

void TF_PartBasic::placeModels()
{
    // The panel hangs below the model field, at least 280 wide unless the dialog's right edge less
    // 8 pixels comes first. Its height is the room left below, held between 160 and 340. With the
    // field ending at y = 150, a dialog 700 high leaves 542 and gives 340, one 400 high gives 242,
    // and one 250 high leaves 92 and gives 160.
    const QPoint below = AdvEditBtn1->mapTo(this, QPoint(0, AdvEditBtn1->height()));
    const int width = std::max(AdvEditBtn1->width(), 280);
    const int height = std::max(160, std::min(340, this->height() - below.y() - 8));
    Panel1->setGeometry(below.x(), below.y(), std::min(width, this->width() - below.x() - 8), height);
    Panel1->raise();
}

void TF_PartBasic::hideModels()
{
    Panel1->hide();
    // The focus is sent back to the model field explicitly. Otherwise Qt would choose the next
    // holder itself when the focused tree disappears, and the chain of Enter keys would go on from
    // there.
    AdvEditBtn1->setFocus(Qt::OtherFocusReason);
}

// Brings ModelCode in line with the text of the model field and tells whether the text names a
// model. Several nodes may share a name: the code already held wins if one of them has it,
// otherwise the first in tree order is taken. With two nodes of the same name and codes 0101 and
// 0203, a held 0203 stays, while any other held code becomes 0101. A text that names no node
// empties ModelCode.
bool TF_PartBasic::resolveModel()
{
    const QString text = AdvEditBtn1->text().trimmed();
    QTreeWidgetItem* named = nullptr;
    for (QTreeWidgetItemIterator it(RzTreeView1); *it; ++it) {
        const categorytree::TTree_NodeDate d = categorytree::nodeData(*it);
        // The root stands for all models and is not one itself, so typing its name counts as an
        // unknown model.
        if ((*it)->text(0) != text || d.Child_Num == kAllModels)
            continue;
        if (d.Child_Num == ModelCode)
            return !text.isEmpty();
        if (!named)
            named = *it;
    }
    ModelCode = named ? categorytree::nodeData(named).Child_Num : QString();
    return named != nullptr;
}

void TF_PartBasic::addModel()
{
    if (addCategoryNode(this, RzTreeView1, QStringLiteral("Part_Class"), QStringLiteral("请先添加根类型!"),
                        QStringLiteral("添加类型失败!")))
        m_treeEdited = true;
}

// Starting the edit changes nothing yet, so m_treeEdited is not touched here; the callback given
// to renameOnEdit() in the constructor does that.
void TF_PartBasic::renameModel() { editCategoryNode(RzTreeView1, kAllModels); }

void TF_PartBasic::deleteModel()
{
    // The code is read before the deletion, because afterwards the current item is gone or is
    // another one.
    const QString removed = RzTreeView1->currentItem() ? categorytree::nodeData(RzTreeView1->currentItem()).Child_Num : QString();
    if (!deleteCategoryNode(this, RzTreeView1, QStringLiteral("Part_Class"), kAllModels,
                            CategoryUse::PartModel,
                            {QStringLiteral("是否要删除该类型?"), QStringLiteral("该类型下有子类型不能删除!"),
                             QStringLiteral("该类型下有商品，不能删除！")}))
        return;
    m_treeEdited = true;
    // The deleted model may be the one chosen for this part. Field and code are emptied together,
    // so that save() does not go on with the code of a model that no longer exists.
    if (removed == ModelCode) {
        ModelCode.clear();
        AdvEditBtn1->clear();
    }
}

QLineEdit* TF_PartBasic::numberBox(const QString& name, int decimals)
{
    QLineEdit* box = formkit::edit(this, name);
    numberOnly(box, decimals);
    return box;
}

// To be called between construction and exec(): it overwrites the starting values that the
// constructor set, and hides the opening stock before the dialog is laid out on screen. If no part
// is read for the code, the boxes are left as they were.
void TF_PartBasic::fillForModify(const QString& code)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    const PartInput p = readPart(db, code);
    if (p.id.isEmpty())
        return;
    AdvEdit1->setText(p.id);
    AdvEdit2->setText(p.name);
    AdvComboBox1->setCurrentText(p.unit);
    AdvComboBox4->setCurrentText(p.type);
    AdvComboBox3->setCurrentText(p.brand);
    AdvComboBox7->setCurrentText(p.shelf);
    AdvEdit3->setText(p.address);
    // The stored code is set directly and the name is only looked up for display. When save()
    // calls resolveModel(), the code is kept as long as the text still matches its node, even if
    // another model has the same name.
    ModelCode = p.model;
    AdvEditBtn1->setText(modelName(db, p.model));
    CheckBox1->setChecked(p.imported);
    CheckBox2->setChecked(p.stopped);
    const std::pair<QLineEdit*, Money> money[] = {{AdvEdit4, p.purchase1}, {AdvEdit5, p.purchase2}, {AdvEdit6, p.purchase3},
                                                  {AdvEdit7, p.trade1},    {AdvEdit8, p.trade2},    {AdvEdit9, p.trade3},
                                                  {AdvEdit10, p.retail},   {AdvEdit11, p.minimum},  {AdvEdit13, p.weight}};
    // Weight is in this list because it shares the two decimals of the prices. The quantity per
    // pack has three and is written on its own below.
    for (const auto& [box, value] : money)
        box->setText(value.toString(2));
    AdvEdit12->setText(p.packQty.toString(3));
    AdvEdit14->setText(p.handbook);
    AdvEdit15->setText(QString::number(p.beginPage));
    AdvEdit16->setText(QString::number(p.endPage));
    AdvEdit17->setText(QString::number(p.stockUp));
    AdvEdit18->setText(QString::number(p.stockDown));
    AdvEdit21->setText(p.remark);
    // This is more than appearance: save() looks at the visibility of this group to decide whether
    // opening stock is read and checked.
    GroupBox1->hide();
    OldName = p.name;
    setModifying(QStringLiteral("修改配件信息"));
    adjustSize();
}

// Opens the tree on the first node whose text equals the field. Without a match the current node
// stays as it is, or the root becomes current if there is none, with the root expanded so that the
// models below it can be seen. An empty tree is simply shown.
void TF_PartBasic::AdvEditBtn1Click()
{
    const QString text = AdvEditBtn1->text();
    QTreeWidgetItem* found = nullptr;
    if (!text.isEmpty()) {
        for (QTreeWidgetItemIterator it(RzTreeView1); *it && !found; ++it)
            if ((*it)->text(0) == text)
                found = *it;
    }
    if (found) {
        RzTreeView1->setCurrentItem(found);
    } else if (RzTreeView1->topLevelItemCount() > 0) {
        RzTreeView1->topLevelItem(0)->setExpanded(true);
        if (!RzTreeView1->currentItem())
            RzTreeView1->setCurrentItem(RzTreeView1->topLevelItem(0));
    }
    // The place is computed before the panel shows, because resizeEvent() leaves a hidden panel
    // where it was and the dialog may have changed size since.
    placeModels();
    Panel1->show();
    RzTreeView1->setFocus(Qt::OtherFocusReason);
}

void TF_PartBasic::takeModel()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    // With no current node, or on the root, nothing happens and the panel stays open for another
    // choice.
    if (!item || item->text(0) == kRootName)
        return;
    AdvEditBtn1->setText(item->text(0));
    // Text and code are taken from the same node. resolveModel() will then keep this very code,
    // also when other nodes carry the same name.
    ModelCode = categorytree::nodeData(item).Child_Num;
    hideModels();
}

void TF_PartBasic::editLists(int page)
{
    TF_Unit lists(this);
    // The order must match the pages and the numbers passed by the four buttons: 0 unit, 1 type, 2
    // brand, 3 shelf. The dialog is local and modal, so the combo boxes outlive the pointers it is
    // given.
    QComboBox* const editorLists[4] = {AdvComboBox1, AdvComboBox4, AdvComboBox3, AdvComboBox7};
    std::copy(std::begin(editorLists), std::end(editorLists), lists.EditorLists);
    lists.PageControl1->setCurrentIndex(page);
    lists.exec();
}

QString TF_PartBasic::nextCode() const { return proposePartCode(DM()->ADOConnection1()); }

// Works in three steps: read the boxes into local values, check the numbers, and only then make
// one call that writes. A refusal on the way returns before that call, so nothing has been stored
// by then.
bool TF_PartBasic::save()
{
    PartInput in;
    in.id = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.unit = AdvComboBox1->currentText();
    in.type = AdvComboBox4->currentText();
    // The name may have been typed without Enter or a choice in the tree, so the code is settled
    // once more. The result can be ignored: an unknown name leaves ModelCode empty, and the
    // EmptyModel entry below leads back to the field.
    resolveModel();
    in.model = ModelCode;
    in.brand = AdvComboBox3->currentText();
    in.address = AdvEdit3->text();
    in.imported = CheckBox1->isChecked();
    in.stopped = CheckBox2->isChecked();
    in.handbook = AdvEdit14->text();
    in.remark = AdvEdit21->text();
    in.shelf = AdvComboBox7->currentText();
    // toInt() yields 0 for an empty text, so a box that was cleared is stored as 0 and is not
    // refused.
    in.beginPage = AdvEdit15->text().toInt();
    in.endPage = AdvEdit16->text().toInt();
    in.stockUp = AdvEdit17->text().toInt();
    in.stockDown = AdvEdit18->text().toInt();
    struct NumberField {
        QLineEdit* box;
        const char16_t* field;
        Money* value;
    };
    PartOpening opening;
    // isVisibleTo() tells whether the group was hidden within the dialog, regardless of whether
    // the dialog itself is on screen. It is false after fillForModify().
    const bool withOpening = GroupBox1->isVisibleTo(this);
    // Each row ties a box to the field name used in a refusal and to the variable that receives
    // the number. When a part is modified the two stock rows have no box and are skipped, so
    // opening keeps its default values.
    const NumberField numbers[] = {
        {AdvEdit4, u"计划进价1", &in.purchase1}, {AdvEdit5, u"计划进价2", &in.purchase2},
        {AdvEdit6, u"计划进价3", &in.purchase3}, {AdvEdit7, u"批发价格1", &in.trade1},
        {AdvEdit8, u"批发价格2", &in.trade2},    {AdvEdit9, u"批发价格3", &in.trade3},
        {AdvEdit10, u"零售价格", &in.retail},    {AdvEdit11, u"最低售价", &in.minimum},
        {AdvEdit12, u"每包数量", &in.packQty},   {AdvEdit13, u"重量", &in.weight},
        {withOpening ? AdvEdit19 : nullptr, u"期初库存", &opening.qty},
        {withOpening ? AdvEdit20 : nullptr, u"成本单价", &opening.cost}};
    for (const NumberField& n : numbers) {
        if (!n.box)
            continue;
        const BoxNumber r = readBox(n.box, QString::fromUtf16(n.field));
        // The first box that cannot be read ends the save, so the user meets one refusal at a
        // time, in the order of this table. Values already copied are local and are lost with it.
        if (!r.ok())
            return settled(this, false, r.refusal, n.box);
        *n.value = r.value;
    }
    // Quantity and cost are judged together, after both have been read. A refusal points to the
    // quantity box, whichever of the two caused it.
    if (withOpening) {
        if (const QString refusal = openingValueRefusal(opening.qty, opening.cost); !refusal.isEmpty())
            return settled(this, false, refusal, AdvEdit19);
        opening.warehouse = AdvComboBox2->currentText();
    }

    const ledger::Context ctx = partContext();
    // The opening stock goes to addPart() alone; modifying a part passes none. The list after the
    // action pairs a problem with the box it concerns.
    return settle([&] { return adding() ? addPart(ctx, in, opening) : modifyPart(ctx, in); },
                  {{Problem::EmptyName, AdvEdit2}, {Problem::EmptyModel, AdvEditBtn1}, {Problem::NoWarehouse, AdvComboBox2}});
}

// Unit, model, shelf, address and the two check boxes are not reset and carry over to the next
// part. The code box is left alone as well, because its text is needed at the end to find the part
// just saved.
void TF_PartBasic::clearForNext()
{
    for (QComboBox* c : {AdvComboBox4, AdvComboBox3})
        c->setCurrentText({});
    for (QLineEdit* e : {AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit13, AdvEdit20})
        e->setText(QStringLiteral("0.00"));
    AdvEdit12->setText(QStringLiteral("0.000"));
    for (QLineEdit* e : {AdvEdit15, AdvEdit16, AdvEdit17, AdvEdit18, AdvEdit19})
        e->setText(QStringLiteral("0"));
    for (QLineEdit* e : {AdvEdit14, AdvEdit2, AdvEdit21})
        e->clear();
    if (AdvComboBox2->count() > 0)
        AdvComboBox2->setCurrentIndex(0);
    // The open catalogue follows each saved part at once, also when it was empty.
    const QString saved = AdvEdit1->text().trimmed();
    if (saved.isEmpty())
        return;
    // The catalogue is found by its type among all widgets, so it does not matter who opened the
    // editor. search() uses the catalogue's own search box, so a list chosen by model gives way to
    // it, and the saved part becomes current only if that search lists it.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<TF_Part*>(w))
            list->search(saved);
}

// ------------------------------------------------------------------------------ catalogue

namespace {

// The first name of each column is the field it reads, and the window asks for P_ID by that name
// when it looks for a part. In the footer the label of the first column and the count of the
// second read as one phrase.
QList<grid::Column> partColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(160).footerCount(),
            Column(QStringLiteral("P_NameShort"), QStringLiteral("配件简拼")).withWidth(90),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("P_Type"), QStringLiteral("型号")).withWidth(90),
            Column(QStringLiteral("P_Brand"), QStringLiteral("品牌")).withWidth(80),
            Column(QStringLiteral("cx"), QStringLiteral("适用车型")).withWidth(150),
            Column(QStringLiteral("P_StopUse"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("P_Import"), QStringLiteral("是否进口")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("P_PurchasePrice1"), QStringLiteral("计划进价1"), 2),
            Column(QStringLiteral("P_PurchasePrice2"), QStringLiteral("计划进价2"), 2),
            Column(QStringLiteral("P_PurchasePrice3"), QStringLiteral("计划进价3"), 2),
            Column(QStringLiteral("P_TradePrice1"), QStringLiteral("批发价格1"), 2),
            Column(QStringLiteral("P_TradePrice2"), QStringLiteral("批发价格2"), 2),
            Column(QStringLiteral("P_TradePrice3"), QStringLiteral("批发价格3"), 2),
            Column(QStringLiteral("P_RetailPrice"), QStringLiteral("零售价格"), 2),
            Column(QStringLiteral("P_MinimumPrice"), QStringLiteral("最低售价"), 2),
            Column(QStringLiteral("hjwz"), QStringLiteral("货架位置")),
            Column(QStringLiteral("P_Address"), QStringLiteral("产地")),
            Column(QStringLiteral("P_P_Number"), QStringLiteral("每包数量"), 3),
            Column(QStringLiteral("P_Weight"), QStringLiteral("重量"), 2),
            Column(QStringLiteral("P_HandBook"), QStringLiteral("用户手册")),
            Column(QStringLiteral("P_BeginPage"), QStringLiteral("页次")),
            Column(QStringLiteral("P_EndPage"), QStringLiteral("序号")),
            Column(QStringLiteral("P_StockUp"), QStringLiteral("库存上限")),
            Column(QStringLiteral("P_StockDown"), QStringLiteral("库存下限")),
            Column(QStringLiteral("P_BZ"), QStringLiteral("备注")).withWidth(160)};
}

// The sums in the footer have the decimals of their columns: three for quantity, two for the total
// value.
QList<grid::Column> stockColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("P_ID"), QStringLiteral("配件编号")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("W_Name"), QStringLiteral("所在仓库")),
            Column(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 3).footerSum(3),
            Column(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 2),
            Column(QStringLiteral("Part_ZJE"), QStringLiteral("库存总价"), 2).footerSum(2)};
}

constexpr int kAddRight = 2, kModifyRight = 3, kDeleteRight = 4, kPriceRight = 5, kImportRight = 6, kPrintRight = 6;

const QString kModelTable = QStringLiteral("Part_Class");

} // namespace

TF_Part::TF_Part(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("F_Part"));
    setWindowTitle(QStringLiteral("配件信息"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("隐藏车型"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加配件"));
    SpeedButton7 = toolButton(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改配件"));
    SpeedButton8 = toolButton(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除配件"));
    SpeedButton9 = toolButton(this, QStringLiteral("SpeedButton9"), QStringLiteral("批量调价"));
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出配件"));
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("导入配件"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打    印"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), kExit);
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("显示禁用配件"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));

    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("增加"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("修改"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("删除"));

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns(partColumns());
    DBGridEh1->setFilterRowVisible(true);
    // Code and name stay in sight while the many price columns are scrolled sideways.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), this);
    DBGridEh2->setColumns(stockColumns());
    // The stock grid starts hidden, and its query is not run until toggleStock() shows it. The
    // row, posting and reload handlers test its visibility first, which saves a query for each row
    // passed over.
    DBGridEh2->hide();

    auto* right = new QWidget(this);
    auto* rightBox = new QVBoxLayout(right);
    rightBox->setContentsMargins(0, 0, 0, 0);
    rightBox->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("请输入配件编码或名称：")), AdvEdit1, CheckBox1, BitBtn1}, {}));
    rightBox->addWidget(DBGridEh1, 3);
    rightBox->addWidget(DBGridEh2, 1);
    // Each change of the current node lists that model's parts at once. Code that rebuilds the
    // tree therefore has to silence its signals, as reloadTree() does.
    const categorytree::TreeList split = categorytree::treeBesideList(
        this, right, {{SpeedButton1, SpeedButton2, SpeedButton3}, {}, categorytree::ChooseBy::CurrentChange},
        [this](QTreeWidgetItem*) { listModel(); });
    split.splitter->setObjectName(QStringLiteral("Splitter1"));
    Panel2 = split.treeSide;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    RzTreeView1 = split.tree;
    PopupMenu2 = new QMenu(RzTreeView1);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(QStringLiteral("增加子车型"), this, &TF_Part::addModel);
    PopupMenu2->addAction(QStringLiteral("修改车型"), this, &TF_Part::renameModel);
    PopupMenu2->addAction(QStringLiteral("删除车型"), this, &TF_Part::deleteModel);
    categorytree::popupOnRightClick(RzTreeView1, PopupMenu2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton4, SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton9, SpeedButton10, SpeedButton11,
                      SpeedButton12, SpeedButton13},
                     {}));
    v->addWidget(split.splitter, 1);

    // Each grid's menu opens with its column chooser.
    N7 = DBGridEh1->popupMenu()->actions().constFirst();
    N7->setObjectName(QStringLiteral("N7"));
    N19 = DBGridEh2->popupMenu()->actions().constFirst();
    N19->setObjectName(QStringLiteral("N19"));
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addAction(QStringLiteral("添加配件"), this, &TF_Part::add)->setObjectName(QStringLiteral("N9"));
    menu->addAction(QStringLiteral("修改配件"), this, &TF_Part::modify)->setObjectName(QStringLiteral("N10"));
    menu->addAction(QStringLiteral("删除配件"), this, &TF_Part::remove)->setObjectName(QStringLiteral("N11"));
    menu->addAction(QStringLiteral("批量调价"), this, &TF_Part::setPrices)->setObjectName(QStringLiteral("N13"));
    // Goes through the button, so the test for an empty list applies here too. The print entry
    // below does the same to share the check of the right.
    menu->addAction(QStringLiteral("导出配件"), SpeedButton10, &QToolButton::click)->setObjectName(QStringLiteral("N14"));
    menu->addAction(QStringLiteral("导入配件"), this, &TF_Part::importParts)->setObjectName(QStringLiteral("N15"));
    menu->addAction(QStringLiteral("打    印"), SpeedButton12, &QToolButton::click)->setObjectName(QStringLiteral("N16"));
    N18 = menu->addAction(QStringLiteral("显示库存明细"), this, &TF_Part::toggleStock);
    N18->setObjectName(QStringLiteral("N18"));
    N18->setCheckable(true);

    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Part::toggleTree);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_Part::add);
    connect(SpeedButton7, &QToolButton::clicked, this, &TF_Part::modify);
    connect(SpeedButton8, &QToolButton::clicked, this, &TF_Part::remove);
    connect(SpeedButton9, &QToolButton::clicked, this, &TF_Part::setPrices);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Part::addModel);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Part::renameModel);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Part::deleteModel);
    connect(SpeedButton10, &QToolButton::clicked, this, [this] {
        if (DBGridEh1->rowCount() > 0)
            DBGridEh1->exportInteractive();
    });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        if (rights::check(rights::U_Setup, kPrintRight, this))
            DBGridEh1->printPreview({QStringLiteral("配件信息表")});
    });
    connect(SpeedButton11, &QToolButton::clicked, this, &TF_Part::importParts);
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    // The lambda drops the bool that clicked() carries; search() expects a part code there.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { search(); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { search(); });
    enterClicks(AdvEdit1, BitBtn1);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_Part::modify);
    // The stock rows belong to the part that is current in the upper grid, and modify() reads the
    // code from there, so a double click in either grid edits the same part.
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &TF_Part::modify);
    // This is the selection model the view has now. A Qt view gets a new one when a model is set
    // on it, so the connection lasts only as long as the grid keeps its model.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (DBGridEh2->isVisibleTo(this))
            showStock();
    });

    loadModelTree(RzTreeView1);
    // An edit in place renames the node (loading the tree sets texts too, so this comes after).
    // The list shows the models by name: it follows a rename at once.
    renameOnEdit(this, RzTreeView1, kModelTable, QStringLiteral("修改车型失败!"), [this] {
        m_treeEdited = true;
        reopen(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
    });
    search();
    // Layouts are stored under the window's object name, the same key that closeEvent() saves
    // with. Renaming the window would leave saved layouts unread.
    DBGridEh1->restoreLayout(objectName());
    DBGridEh2->restoreLayout(objectName());
    setFocusProxy(AdvEdit1);
    // The stock shown follows what is posted.
    followPostings(this, [this] {
        if (DBGridEh2->isVisibleTo(this))
            showStock();
    });
}

// Every list shown in this window comes through here. The code names the part to make current; an
// empty code or one that is not listed means the first row.
void TF_Part::load(const SearchQuery& query, const QString& code)
{
    WaitCursor wait;
    // Kept for reopen(), which passes m_last itself, so in that case the assignment is to itself.
    // The query must therefore not be changed between here and fill().
    m_last = query;
    fill(*DBGridEh1, DM()->ADOConnection1(), query);
    const int r = code.isEmpty() ? -1 : rowOf(code);
    // In a list of five rows, a code found at row 3 makes row 3 current, and a code not found
    // gives -1, which max() turns into row 0. In an empty list no row is set.
    if (r >= 0 || DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(std::max(r, 0));
    // Needed besides the row handler: after a refill the same row number can be current for a
    // different part, and then currentRowChanged is not emitted.
    if (DBGridEh2->isVisibleTo(this))
        showStock();
}

void TF_Part::search(const QString& code) { load(searchParts(AdvEdit1->text(), CheckBox1->isChecked()), code); }

void TF_Part::listModel()
{
    QTreeWidgetItem* item = RzTreeView1->currentItem();
    if (!item)
        return;
    // The text in the search box plays no part here, but the check box for disabled parts does.
    // The query replaces the last one, so reopen() will return to this model's list.
    load(modelParts(categorytree::nodeData(item).Child_Num, CheckBox1->isChecked()), {});
}

void TF_Part::reopen(const QString& code) { load(m_last, code); }

// Compares exactly, so blanks or a different case would miss the row. For this reason modify()
// trims the text of the editor's box before passing it on. The result is -1 when the code is not
// listed.
int TF_Part::rowOf(const QString& code) const
{
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("P_ID")).toString() == code)
            return r;
    return -1;
}

// Runs a query at each call, so the callers first make sure that the stock grid shows.
void TF_Part::showStock()
{
    partStock(*DBGridEh2, DM()->ADOConnection1(), DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
}

void TF_Part::add()
{
    if (!rights::check(rights::U_Setup, kAddRight, this))
        return;
    TF_PartBasic editor(this);
    editor.Tag = 0;
    editor.exec();
    // With "保存后继续添加" parts are saved although the editor ends with Esc.
    const QString saved = editor.lastSaved();
    if (editor.treeEdited())
        reloadTree();
    // A new part need not belong to the list last shown, for example when that was another
    // model's, so the search box is used to find it. modify() and remove() repeat the last query
    // instead and stay in the list being worked on.
    if (!saved.isEmpty())
        search(saved);
    else if (editor.treeEdited()) // a model renamed in the editor's tree
        reopen(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
}

void TF_Part::modify()
{
    if (!rights::check(rights::U_Setup, kModifyRight, this) || DBGridEh1->rowCount() == 0)
        return;
    TF_PartBasic editor(this);
    editor.fillForModify(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
    const bool saved = editor.exec() == QDialog::Accepted;
    // Asked for whatever the outcome, because edits made in the editor's tree stand even if the
    // part was not saved. The tree comes before the list, so both show the new names.
    if (editor.treeEdited())
        reloadTree();
    if (saved)
        reopen(editor.AdvEdit1->text().trimmed());
    else if (editor.treeEdited()) // a model renamed in the editor's tree
        reopen(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
}

void TF_Part::remove()
{
    if (!rights::check(rights::U_Setup, kDeleteRight, this) || DBGridEh1->rowCount() == 0)
        return;
    // The list is run again without a code and so starts on its first row, as the deleted part has
    // no row to return to.
    if (askAndDelete(this, partDeletable, QStringLiteral("是否要删除该配件信息?"), deletePart,
                     DBGridEh1->currentValue(QStringLiteral("P_ID")).toString()))
        reopen();
}

void TF_Part::importParts()
{
    if (!rights::check(rights::U_Setup, kImportRight, this))
        return;
    TF_M_Input_new dialog(this);
    dialog.exec();
}

void TF_Part::toggleTree()
{
    // isHidden() reports the state set on the panel itself, not whether it can be seen right now,
    // so the switch also works while the window is not on screen. The button then names what the
    // next click will do.
    const bool show = Panel2->isHidden();
    Panel2->setVisible(show);
    SpeedButton4->setText(show ? QStringLiteral("隐藏车型") : QStringLiteral("显示车型"));
}

void TF_Part::toggleStock()
{
    const bool show = DBGridEh2->isHidden();
    DBGridEh2->setVisible(show);
    // The menu entry is checkable and flips its own mark when clicked. Setting it from the real
    // state keeps the two in step.
    N18->setChecked(show);
    if (show)
        showStock();
}

void TF_Part::setPrices()
{
    if (!rights::check(rights::U_Setup, kPriceRight, this) || DBGridEh1->rowCount() == 0)
        return;
    TF_SetPrice dialog(this);
    // The price change covers each row of the list and not just the current part, so whoever
    // narrows the list first narrows the change as well.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        dialog.PartIds << DBGridEh1->value(r, QStringLiteral("P_ID")).toString();
    if (dialog.exec() == QDialog::Accepted)
        reopen(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
}

void TF_Part::addModel()
{
    if (addCategoryNode(this, RzTreeView1, kModelTable, QStringLiteral("请先添加根车型!"), QStringLiteral("添加车型失败!")))
        m_treeEdited = true;
}

void TF_Part::renameModel() { editCategoryNode(RzTreeView1, kAllModels); }

void TF_Part::reloadTree()
{
    // Rebuilding the tree changes its current node and sets item texts. Unsilenced, that would run
    // listModel() and the rename handler. The list does not follow by itself either, so add() and
    // modify() run it again after this call.
    const QSignalBlocker quiet(RzTreeView1);
    loadModelTree(RzTreeView1);
    if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    // The edits came from the editor's tree, but this window also reports them when it closes.
    m_treeEdited = true;
}

void TF_Part::deleteModel()
{
    if (deleteCategoryNode(this, RzTreeView1, kModelTable, kAllModels,
                           CategoryUse::PartModel,
                           {QStringLiteral("是否要删除该车型?"), QStringLiteral("该车型下有子车型不能删除!"),
                            QStringLiteral("该车型下有配件，不能删除！")}))
        m_treeEdited = true;
}

void TF_Part::keyPressEvent(QKeyEvent* event)
{
    // Esc closes the window; a key that was not used for that goes on to the usual handling.
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void TF_Part::closeEvent(QCloseEvent* event)
{
    // Done once at closing, however many models were added, renamed or deleted in the meantime.
    if (m_treeEdited)
        DM()->notifyCategoriesChanged();
    try {
        grid::DataGrid::saveLayouts(objectName(), {DBGridEh1, DBGridEh2});
    } catch (const std::exception&) {
        // a layout that cannot be written is not worth keeping the window open
    }
    QWidget::closeEvent(event);
}
