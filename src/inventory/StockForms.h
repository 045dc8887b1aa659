#pragma once
// The stock document entry forms: the transfer TF_KC_Change ("库存调拔"), the loss TF_Bsd and
// the overflow TF_Byd ("报损单", "报溢单"), one body told apart by its kind. The lines live in the
// work table under the document number; the save runs the entry save flow without a prompt
// (check, shortfall question, post, print, next document) over the inventory posting service.
#include "docservices/entry/SaveFlow.h"
#include "inventory/StockPosting.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}
namespace widgets {
class QtyEdit;
}

namespace inventory {

class StockEntry : public QWidget, protected docentry::SaveBody {
    Q_OBJECT
public:
    ~StockEntry() override;

    StockKind kind() const { return m_kind; }

    QDateEdit* DateTimePicker2; // "日期："
    QLineEdit* AdvEdit6;        // "单号："
    QComboBox* AdvComboBox1;    // the sender, the loss or the overflow warehouse
    QComboBox* AdvComboBox3 = nullptr; // the receiver (transfer)
    QComboBox* AdvComboBox2;    // "经办人："
    QLineEdit* AdvEdit12;       // "备注：" (printed, not stored)
    QPushButton* SpeedButton2;  // "添加配件" F8
    QPushButton* SpeedButton3;  // "修改配件" F9
    QPushButton* SpeedButton4;  // "删除配件" F10
    QPushButton* SpeedButton5;  // "打印单据"
    QPushButton* SpeedButton6;  // "单据设置"
    grid::DataGrid* DBGridEh1;
    QFrame* Panel3;             // the line editor
    QLineEdit* AdvEdit13;       // "成本价：" (read only)
    widgets::QtyEdit* AdvEdit14; // "数量："
    QLineEdit* AdvEdit15;       // "总金额："
    QLineEdit* AdvEdit21;       // the line's remark
    QPushButton* SpeedButton8;  // "确定"
    QPushButton* SpeedButton9;  // "取消"
    QCheckBox* CheckBox2;       // "保存后打印单据"
    QPushButton* Button1;       // "保存(F5)"
    QPushButton* Button2;       // "退出(Esc)"

    // The form at its designed size, centred in its tab (shrunk to the tab when that is smaller).
    QWidget* body() const { return m_body; }
    static QSize designSize() { return {820, 560}; }

    QString number() const { return m_number; }
    int lineCount() const;
    // The document as the form holds it (lines from the work rows, in the order added).
    StockDocument document() const;

    QString GetDocumentId(const QDate& date) const;
    void LoadLines();
    void NewDocument();
    void save(); // F5
    void addLines(); // F8
    void modifyLine(); // F9
    void deleteLine(); // F10
    void confirmPanel();
    void hidePanel();
    // A cell of the shown row typed over: "数量" or "备注", stored at once, the lines reloaded.
    void lineTyped(int row, const QString& field, const QString& text);
    void printSheet();
    void design();
    void dateChanged();

protected:
    StockEntry(StockKind kind, QWidget* parent);

    // The save flow's steps.
    QWidget* saveWidget() override { return this; }
    std::unique_ptr<docentry::Sheet> sheet() override;
    void beforeSave() override;
    void refuse(const docentry::Verdict& v) override;
    docentry::Prompt prompt() const override { return docentry::Prompt::None; }
    int runModal(QDialog& dialog) override;
    QString postedKind() const override;
    bool printAfterPost() const override;
    void printPosted(const QString& number) override;
    void nextSheet() override { NewDocument(); }

    void closeEvent(QCloseEvent* e) override;
    // Shown again (its tab chosen), the form shows the number it would post.
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void build();
    void openForm();
    void print(bool direct, const QString& number);
    // The number shown is the one the posting would store now, the work rows following it
    // (docentry::redrawTakenNumber): run when the form is shown again, before a save and before
    // the print before saving.
    void redrawTakenNumber();
    // The work rows and the number shown take fresh (throws db::DbError; then nothing changed).
    void takeNumber(const QString& fresh);
    QWidget* focusOf(docentry::Field f) const;

    StockKind m_kind;
    QWidget* m_body = nullptr;
    QString m_number;
    QDate m_date;
    bool m_filling = false;
    int m_modal = 0;
};

} // namespace inventory

class TF_KC_Change : public inventory::StockEntry {
    Q_OBJECT
public:
    explicit TF_KC_Change(QWidget* parent = nullptr);
};

class TF_Bsd : public inventory::StockEntry {
    Q_OBJECT
public:
    explicit TF_Bsd(QWidget* parent = nullptr);
};

class TF_Byd : public inventory::StockEntry {
    Q_OBJECT
public:
    explicit TF_Byd(QWidget* parent = nullptr);
};
