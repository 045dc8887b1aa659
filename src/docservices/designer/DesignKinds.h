#pragma once
// What the designer offers for each document template: its button, caption and file, the
// variables its print sets and the fields of its line datasets, with sample values for the
// designer's preview.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {
class DataSet;
class Report;
class Template;
} // namespace report

namespace designer {

struct DataSetFields {
    QString name;       // RMDBDataSet1 or RMDBDataSet2
    QString caption;    // "配件明细"
    QStringList fields;
};

struct KindInfo {
    QString kind;       // file base name: "xsd"
    QString caption;    // "销售单"
    QString button;     // component of the designer dialog: "Button3"
    QStringList variables;
    QList<DataSetFields> datasets;
};

// The fourteen document kinds in the dialog's order.
const QList<KindInfo>& designKinds();
const KindInfo* designKind(const QString& kind);

// The kind's variables and fields plus those the template already reads, in a stable order.
KindInfo withTemplateNames(const KindInfo& kind, const report::Template& tpl);

// Special values an item may print: row number, page, pages, print time.
struct SystemValue {
    QString caption;
    QString text; // "[page()]"
};
const QList<SystemValue>& systemValues();

// Sample values for the preview: every variable and three lines per dataset.
QString sampleVariable(const QString& name);
report::DataSet sampleLines(const DataSetFields& fields, int rows = 3);
void fillSample(report::Report& report, const KindInfo& kind);

} // namespace designer
