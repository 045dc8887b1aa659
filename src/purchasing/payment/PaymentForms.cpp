#include "purchasing/payment/PaymentForms.h"

#include "docservices/SupplierPicker.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentPosting.h"
#include "purchasing/payment/SupplierAccounts.h"

namespace {

settle::DialogSide paymentSide()
{
    settle::DialogSide s;
    s.side = &payment::supplierSide();
    s.section = QStringLiteral("F_FK_FKD");
    s.verb = QStringLiteral("付");
    s.party = QStringLiteral("供货商");
    s.openCaption = QStringLiteral("对该供货商有欠款的单据");
    s.oweCaption = QStringLiteral("我方欠款：");
    s.aheadCaption = QStringLiteral("我方预付：");
    s.dueField = QStringLiteral("YF_je");
    s.settledField = QStringLiteral("T_SF_je");
    s.pick = [](QWidget* parent) -> std::optional<QString> {
        TF_SelectGhs picker(parent);
        picker.SpeedButton6Click();
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.value(QStringLiteral("Provide_id")).toString();
    };
    s.design = [](QWidget* parent) { payment::designTemplate(QStringLiteral("fkd"), parent); };
    s.print = [](const QString& number, QWidget* parent) {
        payment::printDocument(int(payment::PrintKind::Payment), number, parent, true);
    };
    return s;
}

settle::HistorySide historySide()
{
    settle::HistorySide s;
    s.section = QStringLiteral("F_FK_Procedure");
    s.verb = QStringLiteral("付");
    s.party = QStringLiteral("供货商");
    s.discountField = QStringLiteral("YH_JE");
    s.headerSql = QStringLiteral("select Provide_Name,Date_Time,id,bz,YF_je,SF_je,YH_je,YFK_JE from PJ_RK where id=:v0");
    s.history = &payment::paymentHistory;
    s.open = [](grid::DataGrid* rows, QWidget* parent) {
        payment::printDocument(rows->currentValue(QStringLiteral("zt")).toInt(), rows->currentValue(QStringLiteral("Fk_ID")).toString(),
                               parent);
    };
    return s;
}

} // namespace

TF_FK_FKD::TF_FK_FKD(QWidget* parent) : settle::SettleDialog(paymentSide(), parent) {}

TF_FK_Procedure::TF_FK_Procedure(QWidget* parent) : settle::HistoryDialog(historySide(), parent) {}
