#pragma once
// What each document kind prints: the header variables and the line datasets, read from the
// books by document number. No widgets: the print calls (DocumentPrint.h) put them into the
// kind's template.
#include "docservices/print/PrintMethods.h"
#include "platform/report/DataSet.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace docprint {

struct PrintData {
    QString kind;                 // template kind: "xsd"
    bool companyVariables = true; // the company texts are added (not on the vouchers)
    report::Variables variables;  // plain text, never evaluated
    std::optional<report::DataSet> lines1; // RMDBDataSet1: parts lines
    std::optional<report::DataSet> lines2; // RMDBDataSet2: labour lines of repair documents
};

// Goods documents with a counterpart and money. Returns print their quantities and amounts
// positive. As the print after posting, the receipt, the purchase return and the sale also set
// "联系地址" from the counterpart's row, and the sale "客户编号" (the document's customer) and
// "客户类型" (its type's name); their reprints from the archive likewise.
PrintData PrintRK(const QSqlDatabase& db, const QString& id);   // purchase receipt
PrintData PrintTH(const QSqlDatabase& db, const QString& id);   // purchase return
PrintData PrintXS(const QSqlDatabase& db, const QString& id);   // sale
PrintData PrintXSTH(const QSqlDatabase& db, const QString& id); // sales return
// Repair order and repair estimate (the estimate's amounts as stored, not "0.00").
PrintData PrintWXD(const QSqlDatabase& db, const QString& id);
PrintData PrintGJD(const QSqlDatabase& db, const QString& id);
// Stock documents: a transfer prints its receiving half, losses and overflows their lines.
PrintData PrintDBD(const QSqlDatabase& db, const QString& id);
PrintData PrintBSD(const QSqlDatabase& db, const QString& id);
PrintData PrintBYD(const QSqlDatabase& db, const QString& id);
// Vouchers: the header row alone; the company is one of the two parties.
PrintData PrintSKD(const QSqlDatabase& db, const QString& id, const QString& companyName); // customer receipt
PrintData PrintFKD(const QSqlDatabase& db, const QString& id, const QString& companyName); // supplier payment

// Reprints of reversed documents, from the reversal archive (Del_pj, Del_StockChange) with the
// same templates: only what the archive keeps is printed (a sale's balance and prepayment notes
// are not set; a repair order's part lines take their archived rate, none kept: 1).
PrintData PrintRK_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintTH_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintXS_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintXSTH_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintWXD_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintDBD_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintBSD_HC(const QSqlDatabase& db, const QString& id);
PrintData PrintBYD_HC(const QSqlDatabase& db, const QString& id);

// The family by method (PrintMethods.h), for callers that choose by the document's kind; a value
// outside the enum throws std::invalid_argument.
PrintData build(Method method, const QSqlDatabase& db, const QString& id, const QString& companyName);
// The reprint of a reversed document by its twin's method; none for the estimate and the
// vouchers, which are never reversed.
std::optional<PrintData> buildReprint(Method method, const QSqlDatabase& db, const QString& id);

// The balance note of the sale and repair prints: "客户欠款：120.00", or "客户预付：50.00" for a
// negative balance.
QString balanceNote(const QVariant& balance);

} // namespace docprint
