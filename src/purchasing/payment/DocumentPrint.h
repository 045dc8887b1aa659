#pragma once
// The prints the payment windows ask for: a posted receipt, return or payment by its number
// (the print family's PrintRK, PrintTH and PrintFKD) and the report designer on a kind's template.
// The program sets them at start; while one is not set its request does nothing.
#include <QString>
#include <functional>

class QWidget;

namespace payment {

enum class PrintKind { Receipt = 1, Return = 2, Payment = 3 }; // PJ_RK.dj_zt, GhsFk.zt

// direct: straight to the printer's dialog, no preview (the print after posting).
using DocumentPrinter = std::function<void(PrintKind kind, const QString& docNo, bool direct, QWidget* parent)>;
using TemplateDesigner = std::function<void(const QString& kind, QWidget* parent)>; // kind: "fkd"

void setDocumentPrinter(DocumentPrinter printer);
void setTemplateDesigner(TemplateDesigner designer);

// Kinds other than 1 to 3 print nothing.
void printDocument(int kind, const QString& docNo, QWidget* parent, bool direct = false);
void designTemplate(const QString& kind, QWidget* parent);

} // namespace payment
