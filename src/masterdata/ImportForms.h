#pragma once
// The Excel import windows' kit: reading the workbook with a progress box whose cancel stops
// the reader process, running an import with "rows done of rows" and a cancel between rows,
// the mapping grid "数据库中的字段" / "Excel中的字段", and the two-page import dialog of the
// parts and customer imports built on them.
//
// A new import on the dialog: derive from MappedImportDialog, pass its Texts and field titles,
// return the row importer from rowImport() (a service: one row, one transaction), and add its
// own refusals (canStart), boxes (extraRow) and closing log lines (importFinished).
#include "masterdata/ImportRunner.h"
#include "platform/excel/ExcelReader.h"

#include <QDialog>
#include <QTableWidget>

class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;

namespace imports {

// The file filter of the open dialog, and the dialog itself ("" when the operator cancelled).
QString workbookFilter();
QString chooseWorkbook(QWidget* parent);

// Cells of an open workbook (the book must outlive the function).
Cells cellsOf(const excel::Workbook& book);

enum class Load { Opened, Failed, Cancelled };
// Opens path into book while a progress box shows how far the reader process is; its cancel
// button stops the reader.
Load loadWorkbook(excel::Workbook& book, const QString& path, QWidget* parent);

// True when the reader program can run; otherwise shows text (caption "系统提示").
bool readerAvailable(const QString& text, QWidget* parent);

// runImport under the wait cursor with a progress box "rows done of rows"; its cancel button
// stops the import before the next row.
Summary runWithProgress(QWidget* parent, const Cells& cells, const ColumnMap& map, int keyField, const RowImport& import);

// "导入商品：" + name + "成功", or + "失败，失败原因：" + reason.
QString logLine(const QString& prefix, const LogEntry& e);

// The mapping grid: one row per field, the field's title (fixed) and a drop-down of "无"
// followed by the workbook's titles; choice k maps the field to column k.
class MappingGrid : public QTableWidget {
    Q_OBJECT
public:
    MappingGrid(ColumnMap& map, QWidget* parent);
    // Shows the map's titles and columns again (after ColumnMap::setTitles).
    void refresh();
    // Picks choice k of the field's drop-down, as the operator does.
    void choose(int field, int choice);
    int choice(int field) const;

signals:
    void fieldMapped(int field);

private:
    ColumnMap& m_map;
};

// Page "1": the file ("第一步"), the mapping ("第二步"), "导入" and "退出"; page "2": "第三步：导入完成",
// the log and "完成". Esc closes.
class MappedImportDialog : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString objectName;   // "F_M_Input_new"
        QString caption;      // "导入商品信息"
        QString noReader;     // shown instead of opening when the reader is missing
        QString keyMissing;   // "请选配件编码对应字段！"
        QString logPrefix;    // "导入商品："
        QString fileCaption = {}; // caption before the file box, when there is one ("请选择文件：")
    };
    MappedImportDialog(const Texts& texts, const QStringList& fields, int keyField, QWidget* parent);

    QStackedWidget* PageControl1;
    QLineEdit* Edit1;          // the chosen file
    QToolButton* SpeedButton1; // chooses the file
    MappingGrid* AdvStringGrid2;
    QToolButton* SpeedButton2; // "导入"
    QToolButton* SpeedButton3; // "退出"
    QPlainTextEdit* Memo1;     // the log
    QToolButton* SpeedButton4; // "完成"

    ColumnMap& columnMap() { return m_map; }
    const excel::Workbook& workbook() const { return m_book; }
    // What the file button does after its open dialog; false when the file could not be read.
    bool openFile(const QString& path);
    // "导入".
    void startImport();
    // The last import's rows.
    const Summary& summary() const { return m_summary; }

    // Refuses to open, with texts.noReader, when the reader program is missing.
    int exec() override;

protected:
    // Under the grid, for the import's own boxes.
    QBoxLayout* extraRow() const { return m_extra; }
    virtual void mappingChanged(int field) { Q_UNUSED(field); }
    // Refusals before the key field's (the import's own boxes above the mapping); false stops it.
    virtual bool canMap() { return true; }
    // Refusals after the key field's; false stops the import.
    virtual bool canStart() { return true; }
    virtual RowImport rowImport() = 0;
    // Lines after the rows' ones.
    virtual void importFinished(const Summary& s) { Q_UNUSED(s); }
    void appendLog(const QString& line);

private:
    Texts m_texts;
    int m_keyField;
    ColumnMap m_map;
    excel::Workbook m_book;
    Summary m_summary;
    QBoxLayout* m_extra;
};

} // namespace imports
