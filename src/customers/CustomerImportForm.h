#pragma once
// "导入客户信息": customers from a workbook, on the shared two-page import dialog.
#include "masterdata/ImportForms.h"

class TF_InputCustomer : public imports::MappedImportDialog {
    Q_OBJECT
public:
    explicit TF_InputCustomer(QWidget* parent = nullptr);

protected:
    imports::RowImport rowImport() override;
    void importFinished(const imports::Summary& s) override;
};
