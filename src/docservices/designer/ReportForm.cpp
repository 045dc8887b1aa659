/*
 * Fills a dialog with one button per entry of the designer's kinds, and a click sends that entry's
 * kind to designKind. That call runs the designer modally on the user's template path, with the
 * shipped template as its fallback, and returns once the designer is closed. A factory for the
 * dialog is registered under the name TF_Report.
 */
#include "docservices/designer/ReportForm.h"

#include "core/Functions.h"
#include "docservices/designer/DesignKinds.h"
#include "docservices/designer/ReportDesigner.h"
#include "platform/forms/FormKit.h"
#include "platform/report/TemplateFiles.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

TF_Report::TF_Report(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Report"));
    setWindowTitle(QStringLiteral("报表设计"));
    auto* grid = new QGridLayout;
    int n = 0;
    for (const designer::KindInfo& k : designer::designKinds()) {
        QPushButton* b = formkit::button(this, k.button, k.caption);
        b->setMinimumSize(120, 34);
        // The kind is copied into the lambda, because the reference k ends with its pass of the
        // loop.
        connect(b, &QPushButton::clicked, this, [this, kind = k.kind] { designKind(kind); });
        // Three buttons to a row: n = 4 lands in row 1, column 1.
        grid->addWidget(b, n / 3, n % 3);
        ++n;
    }
    Button12 = formkit::exitButton(this, QStringLiteral("Button12"), formkit::kExit);
    Button12->setMinimumSize(120, 34);
    grid->addWidget(Button12, n / 3, n % 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
}

void TF_Report::designKind(const QString& kind)
{
    const designer::KindInfo* info = designer::designKind(kind);
    if (!info)
        throw std::invalid_argument("no template kind " + kind.toStdString());
    const QString path = report::userTemplatePath(kind);
    const QString shipped = report::shippedTemplateFolder() + u'/' + report::templateFileName(kind);
    designer::ReportDesigner designer(path, shipped, *info, this);
    designer.exec();
}

namespace docservices {

void registerReportDesigner(functions::Registry& registry)
{
    registry.registerForm(QStringLiteral("TF_Report"), [](QWidget* parent) { return new TF_Report(parent); });
}

} // namespace docservices
