/*
 * Builds the stock alarm list and the two dialogs it opens. The constructor of TF_KC_BJ describes
 * the query to the frame, query() fills the grid from the values the frame took, and the other
 * actions read their data back from that grid by column name. changeLimit() edits one limit of the
 * current row and then refreshes the list, while generate() turns the listed rows into draft
 * documents after a confirmation. Both writes go through guardedSave(), and a false result ends
 * the action before its success step.
 */
#include "inventory/AlarmForms.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "posting/Shell.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
using inventory::AlarmRow;
using inventory::AlarmType;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

} // namespace

// The flag upper picks the captions here and, through m_upper, the limit that confirm() writes.
// The labels start empty and PartId is not a parameter, so the caller sets PartId and calls
// showPart() before running the dialog.
TF_KC_BJSL::TF_KC_BJSL(bool upper, QWidget* parent) : QDialog(parent), m_upper(upper)
{
    setObjectName(QStringLiteral("F_KC_BJSL"));
    setWindowTitle(upper ? QStringLiteral("修改库存上限") : QStringLiteral("修改库存下限"));
    Label4 = label(this, QStringLiteral("Label4"), QString());
    Label5 = label(this, QStringLiteral("Label5"), QString());
    Label6 = label(this, QStringLiteral("Label6"), QString());
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    // The bound of nine digits stays below the largest int, 2147483647, so a number the validator
    // accepts also converts in confirm().
    AdvEdit1->setValidator(new QIntValidator(0, 999999999, AdvEdit1));
    Button1 = button(this, QStringLiteral("Button1"), kConfirm);
    Button2 = button(this, QStringLiteral("Button2"), kExit);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("配件名称："), this), 0, 0);
    g->addWidget(Label4, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("库存数量："), this), 1, 0);
    g->addWidget(Label5, 1, 1);
    g->addWidget(new QLabel(upper ? QStringLiteral("库存上限：") : QStringLiteral("库存下限："), this), 2, 0);
    g->addWidget(Label6, 2, 1);
    g->addWidget(new QLabel(upper ? QStringLiteral("输入库存上限：") : QStringLiteral("输入库存下限："), this), 3, 0);
    g->addWidget(AdvEdit1, 3, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttonRow({Button1, Button2}));
    enterClicks(AdvEdit1, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_KC_BJSL::confirm);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_KC_BJSL::showPart(const QString& name, const QString& stock, const QString& limit)
{
    Label4->setText(name);
    Label5->setText(stock);
    // The label keeps the limit as stored: 2.6 reads 2.6 here while the edit below proposes 3.
    Label6->setText(limit);
    // The edit takes whole numbers: a limit stored with decimals is proposed rounded.
    AdvEdit1->setText(QString::number(qRound(limit.toDouble())));
    // With the proposal selected, typing replaces it.
    AdvEdit1->selectAll();
}

void TF_KC_BJSL::confirm()
{
    bool ok = false;
    const int limit = AdvEdit1->text().toInt(&ok);
    // An empty edit does not convert. The dialog then stays open with the focus back in the edit,
    // and nothing is saved.
    if (!ok) {
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The dialog closes as accepted only after the limit is saved, so changeLimit() can take
    // Accepted to mean that the list is out of date. After a failed save it stays open with the
    // typed value.
    if (!guardedSave(this, [&] { inventory::setLimit(conn(), PartId, m_upper, limit); }))
        return;
    accept();
}

// Writes nothing itself: its result only tells generate() whether to go on.
TF_KC_BJDJ::TF_KC_BJDJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_KC_BJDJ"));
    setWindowTitle(QStringLiteral("生成相应的单据"));
    auto* box = new QGroupBox(QStringLiteral("生成相应的单据"), this);
    auto* text = new QLabel(QStringLiteral("系统可根据报警的结果产生进货单或退货单，保存成临时单据，\n\n"
                                           "您可以通过进货或退货窗口中的“打开”功能调出单据。这样\n\n"
                                           "极大地提高了工作效率。"),
                            box);
    (new QVBoxLayout(box))->addWidget(text);
    Button1 = button(this, QStringLiteral("Button1"), kConfirm);
    Button2 = button(this, QStringLiteral("Button2"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

TF_KC_BJ::TF_KC_BJ(QWidget* parent) : QueryWindow(QStringLiteral("F_KC_BJ"), QStringLiteral("库存报警"), parent)
{
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // The order of the entries must match the values of AlarmType, because alarmType() casts the
    // index straight to it.
    AdvComboBox1->addItems({QStringLiteral("所有报警"), QStringLiteral("上限报警"), QStringLiteral("下限报警")});
    AdvComboBox1->setCurrentIndex(0);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("生成单据"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("修改数量"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);
    // shownRows() and changeLimit() look values up by these field names, so renaming a column here
    // means changing it there too. Lately_PurchasePrice is hidden but must stay, since shownRows()
    // passes it on for the drafts.
    DBGridEh1->setColumns({Column(QStringLiteral("p_id"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("p_name"), QStringLiteral("配件名称")).withWidth(160).footerCount(),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                           Column(QStringLiteral("sl"), QStringLiteral("库存数量"), 3),
                           Column(QStringLiteral("P_StockUp"), QStringLiteral("库存上限"), 3),
                           Column(QStringLiteral("P_StockDown"), QStringLiteral("库存下限"), 3),
                           Column(QStringLiteral("lx"), QStringLiteral("报警类型")),
                           Column(QStringLiteral("Lately_PurchasePrice"), QString()).hidden()});
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));
    // The menu, the double click and the tool buttons all lead to the same two methods, so a rule
    // for either action belongs in the method.
    DBGridEh1->popupMenu()->addAction(QStringLiteral("修改数量"), this, [this] { changeLimit(); });
    DBGridEh1->popupMenu()->addAction(QStringLiteral("生成单据"), this, [this] { generate(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { changeLimit(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { generate(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { changeLimit(); });
    // The print's second title line names the alarm type shown.
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        DBGridEh1->printPreview({windowTitle(), QStringLiteral("报警类型：") + AdvComboBox1->currentText()});
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("配件编码或名称：")), AdvEdit1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("报警类型：")), AdvComboBox1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton1, SpeedButton2, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    reports::QueryFrame frame;
    frame.text = AdvEdit1;
    frame.requery = {AdvComboBox1};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.pages = {{DBGridEh1, windowTitle(), [this] { query(); }}};
    // The pair's type must stay the one query() names in lastQuery(), AlarmType and then QString.
    // Change both together.
    frame.takes([this] { return std::pair(alarmType(), AdvEdit1->text().trimmed()); });
    frame.runAtOpen = true;
    frame.layouts = {DBGridEh1};
    // The frame is moved away here, so its fields have to be filled before this line.
    setFrame(std::move(frame));
}

// A combo box with no selection has index -1, which is raised to 0, the entry 所有报警.
AlarmType TF_KC_BJ::alarmType() const { return AlarmType(qMax(0, AdvComboBox1->currentIndex())); }

void TF_KC_BJ::query()
{
    // The values come from what the frame took for the query, not from the controls as they stand
    // now.
    const auto [type, text] = lastQuery<std::pair<AlarmType, QString>>();
    reports::showRows(DBGridEh1, conn(), inventory::alarmRows(type, text));
}

// Walks the grid instead of querying again, so the drafts are made from the rows the user has in
// view, in that order.
QList<AlarmRow> TF_KC_BJ::shownRows() const
{
    QList<AlarmRow> out;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        const auto v = [&](const char* f) { return DBGridEh1->value(r, QString::fromLatin1(f)); };
        out << AlarmRow{v("p_id").toString(),
                        money::Qty::fromVariant(v("sl")),
                        money::Qty::fromVariant(v("P_StockUp")),
                        money::Qty::fromVariant(v("P_StockDown")),
                        v("lx").toString(),
                        money::Money::fromVariant(v("Lately_PurchasePrice"))};
    }
    return out;
}

void TF_KC_BJ::changeLimit()
{
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // The code and the alarm type are read before the dialog runs, as the later refresh replaces
    // the rows they come from.
    const QString part = DBGridEh1->currentValue(QStringLiteral("p_id")).toString();
    // Any type other than kAboveUpper leads to the lower limit.
    const bool upper = DBGridEh1->currentValue(QStringLiteral("lx")).toString() == inventory::kAboveUpper;
    TF_KC_BJSL dialog(upper, this);
    dialog.PartId = part;
    dialog.showPart(DBGridEh1->currentValue(QStringLiteral("p_name")).toString(),
                    posting::plainNumber(money::Fixed4::fromVariant(DBGridEh1->currentValue(QStringLiteral("sl")))),
                    posting::plainNumber(money::Fixed4::fromVariant(
                        DBGridEh1->currentValue(upper ? QStringLiteral("P_StockUp") : QStringLiteral("P_StockDown")))));
    if (dialog.exec() != QDialog::Accepted)
        return;
    refresh();
    // The row is sought again by part code because its position may have shifted. With the new
    // limit the part may no longer raise an alarm; then no row matches and the selection stays as
    // the refresh left it.
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("p_id")).toString() == part) {
            DBGridEh1->setCurrentRow(r);
            break;
        }
}

void TF_KC_BJ::generate()
{
    // The rows are taken once, before the confirmation, and the same list goes to
    // generateDrafts().
    const QList<AlarmRow> rows = shownRows();
    if (rows.isEmpty()) {
        msg::info(inventory::kNothingToGenerate, msg::kInfoCaption, this);
        return;
    }
    TF_KC_BJDJ confirm(this);
    if (confirm.exec() != QDialog::Accepted)
        return;
    // Declared outside the lambda, which fills it by reference, so that the numbers are still
    // there for the message below.
    inventory::Drafts d;
    if (!guardedSave(this, [&] { d = inventory::generateDrafts(DM()->ledgerContext(conn()), rows); }))
        return;
    // Both numbers are shown because the user needs them to find the drafts later in the purchase
    // and return windows.
    msg::info(QStringLiteral("保存的进货单号为：[") + d.purchaseNo + QStringLiteral("]\r保存的退货单号为：[") + d.returnNo + u']',
              QStringLiteral("保存成功"), this);
}
