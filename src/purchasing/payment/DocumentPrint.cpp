#include "purchasing/payment/DocumentPrint.h"

namespace payment {

namespace {
DocumentPrinter& printer()
{
    static DocumentPrinter p;
    return p;
}
TemplateDesigner& designer()
{
    static TemplateDesigner d;
    return d;
}
} // namespace

void setDocumentPrinter(DocumentPrinter p) { printer() = std::move(p); }
void setTemplateDesigner(TemplateDesigner d) { designer() = std::move(d); }

void printDocument(int kind, const QString& docNo, QWidget* parent, bool direct)
{
    if (kind < 1 || kind > 3 || docNo.isEmpty() || !printer())
        return;
    printer()(PrintKind(kind), docNo, direct, parent);
}

void designTemplate(const QString& kind, QWidget* parent)
{
    if (designer())
        designer()(kind, parent);
}

} // namespace payment
