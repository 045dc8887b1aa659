/*
 * Builds the supplier accounts window from the shared settle::AccountsWindow by handing it the
 * supplier side: captions, field names, query functions and dialog factories. The constructor
 * passes windowSide() to the base first, then creates the supplier box and the pages, and lays
 * them out with controls it takes from the base. After that, filter() turns the current state of
 * the controls into the AccountsFilter that the payment queries take, and viewDocument() sends the
 * current row of a grid to its document's print.
 */
#include "purchasing/payment/SupplierAccountsWindow.h"

#include "core/RightSlots.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
using settle::moneyColumn;

namespace {

// Serves both the supplier's detail grid on page 1 and the ledger page, so the rows of
// supplierDocuments and documentLedger must both carry these fields; a column added here has to be
// added to both selects.
QList<Column> ledgerColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
            settle::dateTimeColumn(),
            Column(QStringLiteral("Sm"), QStringLiteral("单据说明")).withWidth(240),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
            moneyColumn("YF_je", "应付金额"), moneyColumn("SF_je", "实付金额"), moneyColumn("YH_je", "优惠金额"), moneyColumn("qk", "欠款金额"),
            Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)};
}

settle::WindowSide windowSide()
{
    // The entries are matched by position. supplierSummary, paymentDocuments and
    // reconciliationLines have the same signature, as do documentLines and supplierSearch, so
    // swapping two of them still compiles and fills the wrong grid. The number beside each
    // document caption is the kind that documentLedger filters on, with 0 for every kind; its
    // default argument is lost through a pointer, so the caller has to pass the kind.
    return {QStringLiteral("F_FK"), QStringLiteral("付"), rights::U_Purchase, QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"),
            QStringLiteral("Provide_Name"), QStringLiteral("N_fkgc"),
            QStringList{QStringLiteral("应付款统计"), QStringLiteral("应付款明细"), QStringLiteral("付款单明细"), QStringLiteral("应付款对账表")},
            QStringList{QStringLiteral("查看应收账明细"), QStringLiteral("查看付款单明细")},
            {{QStringLiteral("所有单据"), 0}, {QStringLiteral("进货单"), 1}, {QStringLiteral("退货单"), 2}, {QStringLiteral("付款单"), 3}},
            {&payment::supplierSummary, &payment::supplierDocuments, &payment::documentLedger, &payment::paymentDocuments,
             &payment::reconciliationLines, &payment::documentLines, &payment::supplierSearch},
            false, false, [](QWidget* parent) { return new TF_FK_FKD(parent); }, [](QWidget* parent) { return new TF_FK_Procedure(parent); }};
}

} // namespace

// The base is complete before this body runs, which is why PageControl1, the date pickers and the
// buttons can be used here without being created.
TF_FK::TF_FK(QWidget* parent) : settle::AccountsWindow(windowSide(), parent)
{

    // The supplier box and its drop-down.
    reports::LookupSide suppliers = reports::LookupSide::supplier();
    // Replaces only the columns of the stock supplier lookup and keeps its other settings. It has
    // to happen before counterpartBox() is given the description.
    suppliers.columns = {Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(80),
                         Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(160),
                         Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")).withWidth(70),
                         Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(100),
                         Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(150),
                         Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).withWidth(70).asCheckBox(),
                         Column(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
                         Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(120)};
    reports::CounterpartLookup* supplierBox = counterpartBox(suppliers, QStringLiteral("AdvEditBtn2"));
    // The edit and the button belong to the lookup widget; these members are only shortcuts to
    // them, and filter() reads the supplier name through the first.
    AdvEditBtn2 = supplierBox->box();
    AdvEditBtn2Button = supplierBox->button();
    // 1 "应付款统计"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    // filter() reads this box for allAccounts. As the label beside it tells the user, ticking it
    // makes the totals disregard the dates and the handler.
    CheckBox1 = check(page1, QStringLiteral("CheckBox1"), QStringLiteral("显示所有账务"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    DBGridEh1->setColumns({Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(180).footerCount(),
                           moneyColumn("YF", "应付金额"), moneyColumn("SF", "实付金额"), moneyColumn("YH", "优惠金额"), moneyColumn("qk", "欠款金额")});
    // Starts empty and is placed right after the caption that ends in "供货商名称：", as the slot for
    // the name of the supplier whose documents are listed below.
    Label5 = label(page1, QStringLiteral("Label5"), {});
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), page1);
    DBGridEh5->setColumns(ledgerColumns());
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({CheckBox1, label(page1, QStringLiteral("Label3"),
                                        QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"))},
                      {}));
    // The stretch factors 3 and 2 divide the height between the two grids: of 500 spare pixels
    // about 300 go to the summary and 200 to the detail.
    v1->addWidget(DBGridEh1, 3);
    v1->addLayout(row({label(page1, QStringLiteral("Label4"), QStringLiteral("供货商帐务明细    供货商名称：")), Label5}, {}));
    v1->addWidget(DBGridEh5, 2);
    PageControl1->addTab(page1, QStringLiteral("应付款统计"));

    // 2 "应付实付款明细账"
    ledgerPage(QStringLiteral("应付实付款明细账"), ledgerColumns(),
               {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                settle::dateTimeColumn(),
                Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(150),
                Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(80),
                Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                Column(QStringLiteral("dj"), QStringLiteral("进价"), 2).withWidth(70),
                Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 2).withWidth(70).footerSum(),
                moneyColumn("zje", "总金额")},
               [this](QWidget* page2) {
                   // Label6 is looked up through this when the lambda is called, not when it is
                   // written, so it has to exist by the time the page is built.
                   return row({label(page2, QStringLiteral("Label7"), QStringLiteral("该单据配件明细    单据号码：")), Label6}, {});
               });

    // The pointers to this grid and the next are kept because viewDocument() compares its argument
    // with them to choose the field and the print route.
    DBGridEh4 = gridPage(3, QStringLiteral("付款单明细"), QStringLiteral("DBGridEh4"),
                         settle::settledColumns(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称"), "sf"));
    DBGridEh3 = gridPage(4, QStringLiteral("应付款对账"), QStringLiteral("DBGridEh3"),
                         settle::reconciliationColumns(QStringLiteral("供货商名称"), QStringLiteral("进价"), QStringLiteral("进货数量")));

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询日期：")), DateTimePicker1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("至")), DateTimePicker2, SpeedButton1,
                      label(this, QStringLiteral("Label8"), QStringLiteral("经办人：")), AdvComboBox4,
                      supplierBox, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton2, SpeedButton13}));
    // Only the pages stretch, so the search row keeps its natural height when the window grows.
    v->addWidget(PageControl1, 1);

    // Kept as the last step, after each control has been created and laid out; new controls belong
    // above it.
    finish();
}

payment::AccountsFilter TF_FK::filter() const
{
    // The dates and the handler are filled in even when allAccounts is set; leaving them out of
    // the conditions is up to the queries.
    payment::AccountsFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    // Trimmed, so a box holding only blanks gives an empty name rather than a search for spaces.
    f.counterpartName = AdvEditBtn2->text().trimmed();
    f.handler = handler();
    f.allAccounts = CheckBox1->isChecked();
    return f;
}

void TF_FK::viewDocument(grid::DataGrid* g)
{
    if (g == DBGridEh3) {
        // The reconciliation page's lines by their movement kind: 2 the receipt, 3 the return.
        const int zt = g->currentValue(QStringLiteral("Zt")).toInt();
        // The test guards the dereference: methodForZt() is asked only for 2 and 3. A line of
        // another kind, or a value that is no number and so reads as 0, prints nothing.
        if (zt == 2 || zt == 3)
            payment::printDocument(*docprint::methodForZt(zt), g->currentValue(QStringLiteral("id")).toString(), this);
        return;
    }
    // The payment page's rows name the document number "ID", the two ledger grids "id".
    const QString no = g->currentValue(g == DBGridEh4 ? QStringLiteral("ID") : QStringLiteral("id")).toString();
    // Dj_zt is not among ledgerColumns(), so the rows must carry it although no column there shows
    // it.
    payment::printDocument(g->currentValue(QStringLiteral("Dj_zt")).toInt(), no, this);
}
