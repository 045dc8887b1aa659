#pragma once
// The print family: a document's print data in its kind's template, then the preview, the print
// dialog or the default printer.
#include "docservices/print/PrintData.h"

class QWidget;

namespace report {
class Report;
}

namespace docprint {

enum class Output { Preview, PrintDialog, Printer };

// Loads the kind's template (the operator's copy first, then the shipped one) and, unless
// companyVariables is false, the company variables through TDM::LoadReport. False when the
// template is missing or invalid: the report then holds no template and loadError() says why.
bool loadTemplate(report::Report& report, const QString& kind, bool companyVariables = true);
// loadTemplate for data.kind, then the variables and the line datasets.
bool fill(report::Report& report, const PrintData& data);

// Fills the template and sends it where asked. A missing or invalid template shows its message and
// nothing else (never another kind's layout). False then, or when the print dialog was cancelled.
bool output(const PrintData& data, Output how = Output::Preview, QWidget* parent = nullptr);

// The family on the open account set, as the lists call it with a document number.
bool print(Method method, const QString& id, Output how = Output::Preview, QWidget* parent = nullptr);

// The reprint of a reversed document (buildReprint) the same way; false for a method without one.
bool reprint(Method method, const QString& id, Output how = Output::Preview, QWidget* parent = nullptr);

// Installs the family's preview where the windows that list documents show one again: the
// query, list and report windows (reports::viewDocument) and the reminders window.
void registerPrintFamily();

} // namespace docprint
