/*
 * Shows the parts of a warehouse with their opening stock and lets the operator enter or import
 * it. The list window checks a part first, then fills the entry dialog with the warehouse, the
 * part code and the current figures before running it. In the dialog, cost and total are worked
 * out from each other as their boxes are left, and saving takes quantity and cost from the boxes.
 * After an accepted entry, or any visit to the import window, the list is read again and the same
 * part is looked up.
 */
#include "masterdata/PartBeginForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "masterdata/NumberBoxes.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartImportForms.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;
using money::Money;

namespace {

// A box's figure for the figures worked out on leaving a box: what the reader refuses counts 0
// there, and is refused by name on saving.
Money figure(const QLineEdit* box) { return readBox(box, {}).value; }

} // namespace

TF_PartBeginAdd::TF_PartBeginAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PartBeginAdd"));
    setWindowTitle(QStringLiteral("期初库存录入"));
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("期初数量："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("成本价格："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("库存总值："));
    numberOnly(AdvEdit1, 0);
    numberOnly(AdvEdit2, 4);
    numberOnly(AdvEdit3, 2);
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));
    enterMovesTo(AdvEdit1, AdvEdit2);
    enterMovesTo(AdvEdit2, AdvEdit3);
    enterMovesTo(AdvEdit3, Button1);
    // Only the cost and total boxes are watched, so a changed quantity alone recalculates nothing
    // until one of these two is left.
    AdvEdit2->installEventFilter(this);
    AdvEdit3->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this, &TF_PartBeginAdd::Button1Click);
}

bool TF_PartBeginAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == AdvEdit2)
            costLeft();
        else if (watched == AdvEdit3)
            totalLeft();
    }
    // The event is passed on after the calculation, because the box still needs its own handling
    // of losing focus.
    return QDialog::eventFilter(watched, event);
}

void TF_PartBeginAdd::costLeft()
{
    // A quantity of 5 and a cost of 2.5 put 12.50 into the total box. Saving reads the cost from
    // its box, not from m_cost.
    m_cost = figure(AdvEdit2);
    // A total the books cannot hold is left as it was; saving refuses it.
    try {
        AdvEdit3->setText((figure(AdvEdit1) * m_cost).toString(2));
    } catch (const money::OutOfRange&) {
    }
}

void TF_PartBeginAdd::totalLeft()
{
    // The reverse of costLeft(): a quantity of 3 and a total of 10 put 3.33 into the cost box, and
    // a quantity of 0 gives 0.00. Setting a box's text moves no focus, so the two calculations do
    // not set each other off.
    m_cost = openingCost(figure(AdvEdit1), figure(AdvEdit3));
    AdvEdit2->setText(m_cost.toString(2));
}

void TF_PartBeginAdd::Button1Click()
{
    if (!takeEdit(this))
        return;
    OpeningEntry e;
    e.warehouse = Warehouse;
    e.partId = PartId;
    const BoxNumber qty = readBox(AdvEdit1, QStringLiteral("期初数量"));
    const BoxNumber cost = readBox(AdvEdit2, QStringLiteral("成本价格"));
    // One refusal is shown at a time, the quantity's first. The value is checked only when both
    // boxes could be read, since a refused box carries no usable figure.
    QString refusal = !qty.ok() ? qty.refusal : cost.refusal;
    if (refusal.isEmpty())
        refusal = openingValueRefusal(qty.value, cost.value);
    if (!refusal.isEmpty()) {
        // The focus goes to the quantity box only when that box was refused; a value out of range
        // sends it to the cost box.
        msg::info(refusal, msg::kInfoCaption, this);
        (qty.ok() ? AdvEdit2 : AdvEdit1)->setFocus();
        return;
    }
    e.qty = qty.value;
    e.cost = cost.value;
    ledger::Context ctx;
    ctx.db = DM()->ADOConnection1();
    ctx.operatorName = loginState().UserName;
    ctx.operatorCode = loginState().UserId;
    Outcome out;
    // A false result leaves the dialog open with the typed figures, before out is looked at.
    if (!guardedSave(this, [&] { out = saveOpeningStock(ctx, e); }))
        return;
    // The save ran but a rule refused it, for instance because the part has had another movement
    // since the dialog was opened. The dialog stays open here too.
    if (!out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        return;
    }
    accept();
}

// ------------------------------------------------------------------------------ list

TF_PartBegin::TF_PartBegin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PartBegin"));
    setWindowTitle(QStringLiteral("配件期初建账"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("期初建账"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("导出"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("打印"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("导入"));
    SpeedButton5 = toolButton(this, QStringLiteral("SpeedButton5"), kExit);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    using grid::Column;
    // The column keys must match the field names and aliases selected by openingList(); list() and
    // entry() also read P_ID and the amounts by these keys.
    DBGridEh1->setColumns({Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(160).footerCount(),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")),
                           Column(QStringLiteral("P_Type"), QStringLiteral("型号")),
                           Column(QStringLiteral("cx"), QStringLiteral("适用车型")).withWidth(150),
                           Column(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 3).footerSum(3),
                           Column(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 4),
                           Column(QStringLiteral("Part_ZJE"), QStringLiteral("库存总额"), 2).footerSum(2)});
    DBGridEh1->setFilterRowVisible(true);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5}, {}));
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("仓库名称：")), AdvComboBox1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("请输入配件编码或名称：")), AdvEdit1, BitBtn1},
                     {}));
    v->addWidget(DBGridEh1, 1);
    resize(760, 480);

    QMenu* menu = DBGridEh1->popupMenu();
    menu->addAction(QStringLiteral("期初建账"), this, &TF_PartBegin::entry);
    // The menu clicks the tool button instead of exporting itself, so the test for an empty list
    // holds for both ways.
    menu->addAction(QStringLiteral("导    出"), SpeedButton2, &QToolButton::click);
    menu->addAction(QStringLiteral("打    印"), SpeedButton3, &QToolButton::click);

    AdvComboBox1->addItems(loginState().UserWarehouses);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_PartBegin::entry);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_PartBegin::entry);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        if (DBGridEh1->rowCount() > 0)
            DBGridEh1->exportInteractive();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { DBGridEh1->printPreview({windowTitle()}); });
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_PartBegin::importStock);
    connect(SpeedButton5, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { list(); });
    enterClicks(AdvEdit1, BitBtn1);
    // The warehouses were added before the combo box is connected, so filling it does not trigger
    // a query. This call loads the list once, and from then on each change of warehouse reloads
    // it.
    list();
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { list(); });
    DBGridEh1->restoreLayout(objectName());
}

void TF_PartBegin::list(const QString& code)
{
    WaitCursor wait;
    openingList(*DBGridEh1, DM()->ADOConnection1(), AdvComboBox1->currentText(), AdvEdit1->text());
    // Row 0 is the fallback when no code is given or the part is no longer in the list, for
    // example because the search text leaves it out.
    int r = 0;
    for (int i = 0; !code.isEmpty() && i < DBGridEh1->rowCount(); ++i)
        if (DBGridEh1->value(i, QStringLiteral("P_ID")).toString() == code)
            r = i;
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(r);
}

void TF_PartBegin::entry()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString part = DBGridEh1->currentValue(QStringLiteral("P_ID")).toString();
    // Checking here spares the operator typing figures that would be refused. saveOpeningStock()
    // repeats the check, as movements can be booked while the dialog is open.
    const Outcome check = checkOpeningEntry(DM()->ADOConnection1(), AdvComboBox1->currentText(), part);
    if (!check.ok()) {
        msg::info(check.message, msg::kInfoCaption, this);
        if (check.problem == Problem::NoWarehouse)
            AdvComboBox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    TF_PartBeginAdd dialog(this);
    dialog.Warehouse = AdvComboBox1->currentText();
    dialog.PartId = part;
    // The quantity box takes whole numbers, so the stock is shown without decimals: 12.000 becomes
    // "12".
    dialog.AdvEdit1->setText(QString::number(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("Part_SL"))).toDouble(), 'f', 0));
    dialog.AdvEdit2->setText(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("Part_CB"))).toString(4));
    dialog.AdvEdit3->setText(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("Part_ZJE"))).toString(2));
    if (dialog.exec() == QDialog::Accepted)
        list(part);
}

void TF_PartBegin::importStock()
{
    TF_Qcjz_in dialog(this);
    // findText() gives -1 for a warehouse the import window does not offer, which leaves its box
    // without a selection.
    dialog.AdvComboBox1->setCurrentIndex(dialog.AdvComboBox1->findText(AdvComboBox1->currentText()));
    dialog.exec();
    // The result of the import window is ignored, because rows imported before a cancel stay and
    // must show. The current part's code is read before list() replaces the rows.
    list(DBGridEh1->rowCount() > 0 ? DBGridEh1->currentValue(QStringLiteral("P_ID")).toString() : QString());
}

// Accepting, rejecting and closing a QDialog all end here, so the grid layout is saved whichever
// way the window is left. The key is the object name, the same one the constructor restores from.
void TF_PartBegin::done(int result)
{
    try {
        DBGridEh1->saveLayout(objectName());
    } catch (const std::exception&) {
        // a layout that cannot be written is not worth keeping the window open
    }
    QDialog::done(result);
}
