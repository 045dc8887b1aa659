#pragma once
// Where the templates of the document kinds live: the operator's edited copies in the
// application home's report/ folder come first, then the templates shipped beside the program.
#include <QList>
#include <QString>

namespace report {

struct TemplateKind {
    QString kind;    // base name: "xsd"
    QString caption; // "销售单"
};

// The kinds with a shipped template, in the designer's order.
const QList<TemplateKind>& templateKinds();
QString kindCaption(const QString& kind);

// "xsd" → "xsd.json".
QString templateFileName(const QString& kind);
// apphome::path("report"): where edited templates are saved.
QString userTemplateFolder();
QString userTemplatePath(const QString& kind);
// The report/ folder beside the executable unless set otherwise.
QString shippedTemplateFolder();
void setShippedTemplateFolder(const QString& folder);
// The file to load for a kind; empty when neither folder has it.
QString findTemplate(const QString& kind);

} // namespace report
