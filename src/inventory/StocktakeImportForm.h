#pragma once
// "导入配件": stocktake counts from a workbook onto the current sheet (or a new one of the chosen
// warehouse), on the shared two-page import dialog.
#include "inventory/Stocktake.h"
#include "masterdata/ImportForms.h"

class QComboBox;

class TF_KcPd_in : public imports::MappedImportDialog {
    Q_OBJECT
public:
    // sheet: the window's current sheet; without a number the import starts one.
    explicit TF_KcPd_in(const inventory::stocktake::Sheet& sheet, QWidget* parent = nullptr);

    QComboBox* AdvComboBox1; // "选择盘点仓库："

    // The sheet the lines went to; no number while nothing was imported.
    const inventory::stocktake::Sheet& sheet() const { return m_sheet; }

protected:
    // The warehouse first, then the code field (the dialog's), then the count field.
    bool canMap() override;
    bool canStart() override;
    imports::RowImport rowImport() override;
    void importFinished(const imports::Summary& s) override;

private:
    inventory::stocktake::Sheet m_sheet;
};
