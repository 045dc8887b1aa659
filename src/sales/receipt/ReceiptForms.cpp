/*
 * Fits the shared settlement dialogs to customers. Two functions describe the customer side with
 * captions, column names and callbacks, and the dialog constructors only pass these on. Printing
 * from either dialog goes through printDocument, which finds the print method from the document's
 * own kind and hands it to the replacement printer if one is set, else to the print family.
 */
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
    // Starts empty and lives until the program ends; the setter and printDocument share it through
    // the returned reference.
    static receipt::DocumentPrinter p;
    return p;
}

// The customer's balance carries the prepayment deducted, and its column shows.
settle::DialogSide receiptSide()
{
    // The values fill settle::DialogSide by position, so their order must follow its declaration.
    return {&receipt::customerSide(), QStringLiteral("F_SK_SKD"), QStringLiteral("收"), QStringLiteral("客户"), QStringLiteral("该客户有欠款的单据"),
            QStringLiteral("客户欠款："), QStringLiteral("客户预付："), QStringLiteral("YS_je"), QStringLiteral("T_SS_je"), true,
            [](QWidget* parent) { return settle::pick<TF_SelectKh>(parent, QStringLiteral("C_ID")); },
            [](QWidget* parent) {
                TF_Report designer(parent);
                designer.designKind(QStringLiteral("skd"));
            },
            [](const QString& no, QWidget* parent) { receipt::printDocument(no, parent, true); }};
}

// Each paying row prints by the kind of its own document.
settle::HistorySide historySide()
{
    return {QStringLiteral("F_SK_Procedure"), QStringLiteral("收"), QStringLiteral("客户"), QStringLiteral("Yh_je"),
            ledger::DocSide::Customer, &receipt::receiptHistory,
            [](grid::DataGrid* rows, QWidget* parent) { receipt::printDocument(rows->currentValue(QStringLiteral("Fk_ID")).toString(), parent); }};
}

} // namespace

void receipt::setDocumentPrinter(DocumentPrinter p) { printer() = std::move(p); }

void receipt::printDocument(const QString& docNo, QWidget* parent, bool direct)
{
    const auto method = printMethod(documentKind(DM()->ADOConnection1(), docNo));
    if (!method)
        return;
    // The replacement gets direct unchanged. Otherwise direct picks the print dialog and its
    // absence the preview, so a receipt printed from its own dialog skips the preview while a
    // history row opens it.
    if (printer())
        printer()(*method, docNo, direct, parent);
    else
        docprint::print(*method, docNo, direct ? docprint::Output::PrintDialog : docprint::Output::Preview, parent);
}

TF_SK_SKD::TF_SK_SKD(QWidget* parent) : settle::SettleDialog(receiptSide(), parent) {}

TF_SK_Procedure::TF_SK_Procedure(QWidget* parent) : settle::HistoryDialog(historySide(), parent) {}
