#pragma once
// The prints the payment windows ask for: a posted receipt, return or payment by its number,
// through the print family (PrintRK, PrintTH, PrintFKD).
#include "docservices/print/PrintMethods.h"

#include <QString>
#include <functional>

class QWidget;

namespace payment {

// Where the windows send a document to print: the print family unless a test puts a printer of
// its own in place; empty is the print family again. direct: straight to the print dialog, no
// preview (the print after posting).
using DocumentPrinter = std::function<void(docprint::Method method, const QString& docNo, bool direct, QWidget* parent)>;
void setDocumentPrinter(DocumentPrinter printer);

// The print of a supplier-side document by its kind (PJ_RK.dj_zt, GhsFk.zt): 1 the receipt, 2
// the return, 3 the payment; none for another kind.
std::optional<docprint::Method> printMethod(int kind);
// The document by its kind; nothing for another kind or an empty number.
void printDocument(int kind, const QString& docNo, QWidget* parent, bool direct = false);
void printDocument(docprint::Method method, const QString& docNo, QWidget* parent, bool direct = false);

} // namespace payment
