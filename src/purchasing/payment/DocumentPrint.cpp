/*
 * Routes a print request either to a printer set beforehand or to the print family. A request by
 * document kind is first turned into a print method, then takes the same path as a request by
 * method.
 */
#include "purchasing/payment/DocumentPrint.h"

#include "docservices/print/DocumentPrint.h"

namespace payment {

namespace {
// The one printer that the setter and the print path share, created empty on first use.
DocumentPrinter& printer()
{
    static DocumentPrinter p;
    return p;
}
} // namespace

void setDocumentPrinter(DocumentPrinter p) { printer() = std::move(p); }

std::optional<docprint::Method> printMethod(int kind) { return docprint::methodForDocKind(ledger::DocSide::Supplier, kind); }

void printDocument(int kind, const QString& docNo, QWidget* parent, bool direct)
{
    if (const std::optional<docprint::Method> method = printMethod(kind))
        printDocument(*method, docNo, parent, direct);
}

void printDocument(docprint::Method method, const QString& docNo, QWidget* parent, bool direct)
{
    if (docNo.isEmpty())
        return;
    // An empty std::function tests false, so the print family serves until a printer is set.
    if (printer())
        printer()(method, docNo, direct, parent);
    else
        docprint::print(method, docNo, direct ? docprint::Output::PrintDialog : docprint::Output::Preview, parent);
}

} // namespace payment
