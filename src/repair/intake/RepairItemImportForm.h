#pragma once
// "导入维修项目": repair items from a workbook, on the shared two-page import dialog.
#include "masterdata/ImportForms.h"

class TF_InputItems : public imports::MappedImportDialog {
    Q_OBJECT
public:
    explicit TF_InputItems(QWidget* parent = nullptr);

protected:
    imports::RowImport rowImport() override;
    void importFinished(const imports::Summary& s) override;
};
