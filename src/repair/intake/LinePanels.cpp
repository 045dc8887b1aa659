/*
 * Builds and drives the entry panels for a labour line and a part line. build fills the form's own
 * widget pointers, open loads a line's values and shows the frame, showAmount recomputes the
 * read-only amount from the boxes, and take passes the box texts to typePanel. build has to run
 * before the others, because they use the pointers it sets. The panels keep no line themselves:
 * accepted numbers go into the caller's TypedNumbers, and take leaves the frame showing, so hiding
 * it again is up to the caller.
 */
#include "repair/intake/LinePanels.h"

#include "core/DataModule.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace repairintake {

namespace {

// Stays hidden until open shows it. The filled background matters because the frame is raised over
// its sibling widgets, which would otherwise show through.
QFrame* panelFrame(QWidget* parent, const QString& name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setAutoFillBackground(true);
    f->hide();
    return f;
}

widgets::FixedEdit* fixed(QWidget* parent, const QString& name, int decimals)
{
    auto* e = new widgets::FixedEdit(decimals, parent);
    e->setObjectName(name);
    return e;
}

QLineEdit* amountBox(QWidget* parent, const QString& name, bool alignRight)
{
    QLineEdit* e = formkit::edit(parent, name);
    e->setReadOnly(true);
    if (alignRight)
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// Raises the frame above its siblings, then selects the first box's whole text so that typing
// replaces the loaded value.
void showFocused(QFrame* frame, widgets::FixedEdit* first)
{
    frame->show();
    frame->raise();
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

// The panel's boxes taken; a refusal focuses the box of the field it names.
bool takeBoxes(TypedNumbers& n, const PanelTyping& t, QWidget* parent, widgets::FixedEdit* price, widgets::FixedEdit* qty,
               widgets::FixedEdit* rate)
{
    // The boxes were already read when t was made, so an accepted result needs no more work here.
    if (t.ok())
        return true;
    msg::info(t.refusal, msg::kInfoCaption, parent);
    // The field names are the grid's: dj means the price box, dzl the rate box, and what is left,
    // sl, the quantity box. The labour panel passes its fee as price and its hours as qty.
    widgets::FixedEdit* box = t.field == QStringLiteral("dj") ? price : t.field == QStringLiteral("dzl") ? rate : qty;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    return false;
}

} // namespace

void LabourPanel::build(QWidget* parent, const QString& frameName, bool alignRight) const
{
    // The members are references to the form's pointers, so these assignments set the form's own
    // widgets although the method is const.
    frame = panelFrame(parent, frameName);
    hours = fixed(frame, QStringLiteral("AdvEdit16"), 2);
    fee = fixed(frame, QStringLiteral("AdvEdit17"), 2);
    amount = amountBox(frame, QStringLiteral("AdvEdit26"), alignRight);
    rate = fixed(frame, QStringLiteral("AdvEdit27"), 3);
    confirm = formkit::button(frame, QStringLiteral("SpeedButton11"), formkit::kConfirm);
    cancel = formkit::button(frame, QStringLiteral("SpeedButton12"), QStringLiteral("取消"));
    formkit::Rows(frame)
        .add(QStringLiteral("标准工时："), hours)
        .add(QStringLiteral("每工时收费："), fee)
        .add(QStringLiteral("工时费："), amount)
        .add(QStringLiteral("折扣率："), rate)
        .across(formkit::buttonRow({confirm, cancel}));
}

void LabourPanel::open(money::Money lineHours, money::Money lineFee, money::Money lineRate) const
{
    hours->setValue(lineHours);
    rate->setValue(lineRate);
    fee->setValue(lineFee);
    showFocused(frame, hours);
}

// Works from the boxes, not from the stored line: fee 80, hours 1.5 and rate 0.9 give 108.
void LabourPanel::showAmount() const { amount->setText(lineAmountText(fee->value(), hours->value(), rate->value())); }

bool LabourPanel::take(TypedNumbers& n, RateRule rule, QWidget* parent) const
{
    // typePanel runs first, as an argument, and writes n only when all three boxes pass. The
    // caller picks the rate rule: a typed 1.2 becomes 1 under HeldToOne and stays 1.2 under
    // AboveZero.
    return takeBoxes(n, typePanel(n, fee->text(), hours->text(), rate->text(), true, rule), parent, fee, hours, rate);
}

void PartPanel::build(QWidget* parent, const QString& frameName, const QString& priceCaption, const QString& rateName,
                      bool alignRight) const
{
    frame = panelFrame(parent, frameName);
    price = fixed(frame, QStringLiteral("AdvEdit13"), 2);
    qty = fixed(frame, QStringLiteral("AdvEdit14"), 3);
    amount = amountBox(frame, QStringLiteral("AdvEdit15"), alignRight);
    rate = fixed(frame, rateName, 3);
    confirm = formkit::button(frame, QStringLiteral("SpeedButton8"), formkit::kConfirm);
    cancel = formkit::button(frame, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    otherPrice = formkit::toolButton(frame, QStringLiteral("SpeedButton10"), QStringLiteral("..."));
    otherPrice->setToolTip(QStringLiteral("选择其它价格"));
    formkit::Rows(frame)
        .add(priceCaption, price, otherPrice)
        .add(QStringLiteral("数量："), qty)
        .add(QStringLiteral("总金额："), amount)
        .add(QStringLiteral("折扣率："), rate)
        .across(formkit::buttonRow({confirm, cancel}));
}

void PartPanel::open(money::Money linePrice, money::Money lineQty, money::Money lineRate) const
{
    price->setValue(linePrice);
    qty->setValue(lineQty);
    rate->setValue(lineRate);
    showFocused(frame, price);
}

void PartPanel::chooseOtherPrice(QWidget* parent, const QString& partId) const
{
    // A cancelled choice yields no value, and the price box then keeps what it holds.
    if (const auto chosen = chooseSalePrice(parent, partId)) {
        price->setValue(*chosen);
        qty->setFocus(Qt::OtherFocusReason);
    }
}

void PartPanel::showAmount() const { amount->setText(lineAmountText(price->value(), qty->value(), rate->value())); }

bool PartPanel::take(TypedNumbers& n, QWidget* parent) const
{
    // The rule is fixed for parts, whose rate may exceed 1: price 10, quantity 2 and rate 1.2 make
    // 24.
    return takeBoxes(n, typePanel(n, price->text(), qty->text(), rate->text(), false, RateRule::AboveZero), parent, price, qty, rate);
}

QList<grid::Column> partColumns(bool withImport)
{
    using grid::Column;
    QList<Column> c{Column(QStringLiteral("p_id"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
                    Column(QStringLiteral("p_name"), QStringLiteral("配件名称")).withWidth(160).footerCount()};
    // Though hidden, it takes an index: with it, the unit and the columns after it sit one place
    // further on.
    if (withImport)
        c << Column(QStringLiteral("P_Import"), QStringLiteral("是否进口")).hidden();
    c << Column(QStringLiteral("P_Unit"), QStringLiteral("单位")) << Column(QStringLiteral("dj"), QStringLiteral("单价"), 2).asEditable()
      << Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3).asEditable()
      << Column(QStringLiteral("sl"), QStringLiteral("数量"), 3).asEditable().footerSum()
      << Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()
      << Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160).asEditable();
    return c;
}

void showAddedLine(grid::DataGrid* grid, QLineEdit* codeBox)
{
    // Expects the grid to hold the new line already, at its end: with 5 rows the index is 4.
    grid->setCurrentRow(grid->rowCount() - 1);
    codeBox->setFocus(Qt::OtherFocusReason);
}

std::optional<money::Money> chooseSalePrice(QWidget* parent, const QString& partId)
{
    return TF_SelectPrice::choose(parent, docservices::salePriceOptions(DM()->ADOConnection1(), partId));
}

} // namespace repairintake
