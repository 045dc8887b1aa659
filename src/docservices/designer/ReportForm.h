#pragma once
// "报表设计" (TF_Report): one button per document template; each opens the designer on the
// operator's copy of that kind's template, which is the only file it writes.
#include <QDialog>

class QPushButton;

namespace functions {
class Registry;
}

class TF_Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_Report(QWidget* parent = nullptr);

    // Designs a kind ("xsd"): its file in the operator's report folder, opened from the shipped
    // template while that file does not exist yet. A kind the designer does not know throws
    // std::invalid_argument.
    void designKind(const QString& kind);

    QPushButton* Button12; // "退出"
};

namespace docservices {
void registerReportDesigner(functions::Registry& registry);
}
