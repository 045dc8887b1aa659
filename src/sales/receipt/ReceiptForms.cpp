#include "sales/receipt/ReceiptForms.h"

#include "core/DataModule.h"
#include "docservices/CustomerPicker.h"
#include "docservices/designer/ReportForm.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/grid/DataGrid.h"
#include "sales/receipt/CustomerAccounts.h"
#include "sales/receipt/ReceiptPosting.h"

namespace {

receipt::DocumentPrinter& printer()
{
    static receipt::DocumentPrinter p;
    return p;
}

settle::DialogSide receiptSide()
{
    settle::DialogSide s;
    s.side = &receipt::customerSide();
    s.section = QStringLiteral("F_SK_SKD");
    s.verb = QStringLiteral("收");
    s.party = QStringLiteral("客户");
    s.openCaption = QStringLiteral("该客户有欠款的单据");
    s.oweCaption = QStringLiteral("客户欠款：");
    s.aheadCaption = QStringLiteral("客户预付：");
    s.dueField = QStringLiteral("YS_je");
    s.settledField = QStringLiteral("T_SS_je");
    s.showPrepayment = true;
    s.pick = [](QWidget* parent) -> std::optional<QString> {
        TF_SelectKh picker(parent);
        picker.SpeedButton6Click();
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.value(QStringLiteral("C_ID")).toString();
    };
    s.design = [](QWidget* parent) {
        TF_Report designer(parent);
        designer.designKind(QStringLiteral("skd"));
    };
    s.print = [](const QString& number, QWidget* parent) { receipt::printDocument(number, parent, true); };
    return s;
}

settle::HistorySide historySide()
{
    settle::HistorySide s;
    s.section = QStringLiteral("F_SK_Procedure");
    s.verb = QStringLiteral("收");
    s.party = QStringLiteral("客户");
    s.discountField = QStringLiteral("Yh_je");
    s.headerSql = QStringLiteral("select C_Name,Date_Time,id,bz,YS_je,SS_je,YH_je,YFK_JE from PJ_CK where id=:v0");
    s.history = &receipt::receiptHistory;
    s.open = [](grid::DataGrid* rows, QWidget* parent) {
        receipt::printDocument(rows->currentValue(QStringLiteral("Fk_ID")).toString(), parent);
    };
    return s;
}

} // namespace

void receipt::setDocumentPrinter(DocumentPrinter p) { printer() = std::move(p); }

void receipt::printDocument(const QString& docNo, QWidget* parent, bool direct)
{
    const auto method = printMethod(documentKind(DM()->ADOConnection1(), docNo));
    if (!method)
        return;
    if (printer())
        printer()(*method, docNo, direct, parent);
    else
        docprint::print(*method, docNo, direct ? docprint::Output::PrintDialog : docprint::Output::Preview, parent);
}

TF_SK_SKD::TF_SK_SKD(QWidget* parent) : settle::SettleDialog(receiptSide(), parent) {}

TF_SK_Procedure::TF_SK_Procedure(QWidget* parent) : settle::HistoryDialog(historySide(), parent) {}
