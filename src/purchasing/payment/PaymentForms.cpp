/*
 * Fits the shared settlement and history dialogs to suppliers. Each window is just a constructor
 * that hands the shared dialog a description: captions, column names and callbacks for picking,
 * designing, loading and printing.
 */
#include "purchasing/payment/PaymentForms.h"

#include "docservices/SupplierPicker.h"
#include "docservices/designer/ReportForm.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentPosting.h"
#include "purchasing/payment/SupplierAccounts.h"

namespace {

// Filled by position, so the order must follow the fields of settle::DialogSide.
settle::DialogSide paymentSide()
{
    return {&payment::supplierSide(), QStringLiteral("F_FK_FKD"), QStringLiteral("付"), QStringLiteral("供货商"),
            QStringLiteral("对该供货商有欠款的单据"), QStringLiteral("我方欠款："), QStringLiteral("我方预付："), QStringLiteral("YF_je"),
            QStringLiteral("T_SF_je"), false,
            [](QWidget* parent) { return settle::pick<TF_SelectGhs>(parent, QStringLiteral("Provide_id")); },
            [](QWidget* parent) {
                // The designer lives on the stack and is gone once designKind returns.
                TF_Report designer(parent);
                designer.designKind(QStringLiteral("fkd"));
            },
            [](const QString& no, QWidget* parent) { payment::printDocument(docprint::Method::FKD, no, parent, true); }};
}

// Each paying row prints by its journal kind (zt).
settle::HistorySide historySide()
{
    return {QStringLiteral("F_FK_Procedure"), QStringLiteral("付"), QStringLiteral("供货商"), QStringLiteral("YH_JE"),
            ledger::DocSide::Supplier, &payment::paymentHistory, [](grid::DataGrid* rows, QWidget* parent) {
                // Relies on the column names zt and Fk_ID that paymentHistory selects. A zt that
                // is not a number reads as 0, a kind with no print. Without the direct flag the
                // print opens as a preview.
                payment::printDocument(rows->currentValue(QStringLiteral("zt")).toInt(),
                                       rows->currentValue(QStringLiteral("Fk_ID")).toString(), parent);
            }};
}

} // namespace

TF_FK_FKD::TF_FK_FKD(QWidget* parent) : settle::SettleDialog(paymentSide(), parent) {}

TF_FK_Procedure::TF_FK_Procedure(QWidget* parent) : settle::HistoryDialog(historySide(), parent) {}
