#pragma once
// The Excel imports of the parts catalogue: "导入商品信息" (parts, with optional opening stock
// in one warehouse) and "导入期初商品数量" (opening stock of one warehouse).
#include "masterdata/ImportForms.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

class TF_M_Input_new : public imports::MappedImportDialog {
    Q_OBJECT
public:
    explicit TF_M_Input_new(QWidget* parent = nullptr);

    QLabel* Label5;            // "存放仓库："
    QComboBox* AdvComboBox2;   // warehouse, shown while "库存数量" is mapped

protected:
    void mappingChanged(int field) override;
    bool canStart() override;
    imports::RowImport rowImport() override;
    // The parts log has no closing totals; the rows past the last one read are still told.
    void importFinished(const imports::Summary& s) override;
};

class TF_Qcjz_in : public QDialog {
    Q_OBJECT
public:
    explicit TF_Qcjz_in(QWidget* parent = nullptr);

    QStackedWidget* PageControl1;
    QComboBox* AdvComboBox1;   // warehouse
    QLineEdit* AdvEdit1;       // the chosen file
    QToolButton* SpeedButton1; // chooses the file
    QComboBox* AdvComboBox2;   // code column
    QComboBox* AdvComboBox3;   // quantity column
    QComboBox* AdvComboBox4;   // cost column (optional)
    QPushButton* Button1;      // "开始导入"
    QPushButton* Button2;      // "退出(Esc)"
    QPlainTextEdit* Memo1;
    QPushButton* Button3;      // "退出(Esc)" of the log page

    imports::ColumnMap& columnMap() { return m_map; }
    // What the file button does after its open dialog; false when the file could not be read.
    bool openFile(const QString& path);
    // "开始导入".
    void Button1Click();
    const imports::Summary& summary() const { return m_summary; }
    // Refuses to open when the reader program is missing.
    int exec() override;

private:
    imports::ColumnMap m_map;
    excel::Workbook m_book;
    imports::Summary m_summary;
};
