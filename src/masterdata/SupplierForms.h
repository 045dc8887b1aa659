#pragma once
// The supplier register: the list window "供货商设置" and its editor.
#include "masterdata/RegisterForms.h"

class QCheckBox;
class QLineEdit;

class TF_Set_ProvideAdd : public masterdata::RegisterEditor {
    Q_OBJECT
public:
    explicit TF_Set_ProvideAdd(QWidget* parent = nullptr);

    // AdvEdit1 (code), CheckBox3, Button1, Button2 and OldName come from the base.
    QLineEdit* AdvEdit2; // name
    QLineEdit* AdvEdit3; // contact
    QLineEdit* AdvEdit4; // telephone
    QLineEdit* AdvEdit5; // address
    QLineEdit* AdvEdit6; // opening amount
    QLineEdit* AdvEdit7; // remark
    QCheckBox* CheckBox1; // "禁用该供货商"
    QCheckBox* CheckBox2; // "默认供货商"

    // Modify mode from the row of the list (or picker) grid: fills the boxes, disables the code,
    // locks the amount once the balance has moved, hides "保存后继续添加".
    void fillForModify(const QString& code);

protected:
    bool save() override;
    QString nextCode() const override;
    void clearForNext() override;
};

class TF_Set_Provide : public masterdata::RegisterList {
    Q_OBJECT
public:
    explicit TF_Set_Provide(QWidget* parent = nullptr);

protected:
    masterdata::SearchQuery query(const QString& text, bool showStopped) const override;
    QString codeField() const override { return QStringLiteral("Provide_id"); }
    bool openEditor(int row, QString& code) override;
    bool removeRow(int row) override;
};
