/*
 * Turns a document number into a preview or a printout. print() builds the data from the posted
 * document and reprint() from the archive; both go through output(), which fills a report and
 * sends it to the chosen target.
 */
#include "docservices/print/DocumentPrint.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "customers/RemindForms.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/MessageBox.h"
#include "platform/report/Report.h"

namespace docprint {

bool loadTemplate(report::Report& report, const QString& kind, bool companyVariables)
{
    if (!report.loadKind(kind))
        return false;
    // Follows a successful load, since the company variables are put into the loaded report.
    if (companyVariables)
        TDM::LoadReport(report);
    return true;
}

// Loads the template before any value is set. A false result leaves the reason in the report's
// loadError().
bool fill(report::Report& report, const PrintData& data)
{
    if (!loadTemplate(report, data.kind, data.companyVariables))
        return false;
    for (const QString& name : data.variables.names())
        report.setVariable(name, data.variables.value(name));
    // Either set of lines may be absent; the report then gets no data set for it.
    if (data.lines1)
        report.setDataSet(report::kDataSet1, *data.lines1);
    if (data.lines2)
        report.setDataSet(report::kDataSet2, *data.lines2);
    return true;
}

bool output(const PrintData& data, Output how, QWidget* parent)
{
    report::Report report;
    if (!fill(report, data)) {
        msg::info(report.loadError(), msg::kInfoCaption, parent);
        return false;
    }
    switch (how) {
    case Output::Preview:
        report.preview(parent);
        // True means only that the template was loaded and previewed, not that anything was
        // printed.
        return true;
    case Output::PrintDialog:
        return report.printWithDialog(parent);
    case Output::Printer:
        return report.printToDefaultPrinter(parent);
    }
    return false;
}

bool print(Method method, const QString& id, Output how, QWidget* parent)
{
    return output(build(method, DM()->ADOConnection1(), id, loginState().CompanyName), how, parent);
}

bool reprint(Method method, const QString& id, Output how, QWidget* parent)
{
    const std::optional<PrintData> data = buildReprint(method, DM()->ADOConnection1(), id);
    // Without archive data the result is false and no message is shown.
    return data && output(*data, how, parent);
}

void registerPrintFamily()
{
    // One function serves both hooks, so the reports and the reminders open the same preview; its
    // result is dropped.
    const auto preview = [](Method method, const QString& id, QWidget* parent) { print(method, id, Output::Preview, parent); };
    reports::setDocumentPrinter(preview);
    TF_Remind::documentPrinter() = preview;
}

} // namespace docprint
