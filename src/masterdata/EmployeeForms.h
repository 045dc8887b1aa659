#pragma once
// The employee register: the list window "员工设置" and its editor.
#include "masterdata/RegisterForms.h"

class QCheckBox;
class QLineEdit;

class TF_Set_PersonnelAdd : public masterdata::RegisterEditor {
    Q_OBJECT
public:
    explicit TF_Set_PersonnelAdd(QWidget* parent = nullptr);

    // AdvEdit1 (code), CheckBox3, Button1, Button2 and OldName come from the base. Entry forms
    // hide CheckBox3 (the customer editor also clears it) and read the new name from AdvEdit2.
    QLineEdit* AdvEdit2; // name
    QLineEdit* AdvEdit3; // department
    QLineEdit* AdvEdit4; // work group, enabled with CheckBox2
    QLineEdit* AdvEdit5; // remark
    QCheckBox* CheckBox1; // "是否禁用该员工"
    QCheckBox* CheckBox2; // "该员工是否维修人员"

    // Modify mode for the employee of code.
    void fillForModify(const QString& code);

protected:
    bool save() override;
    QString nextCode() const override;
    void clearForNext() override;
};

class TF_Set_Personnel : public masterdata::RegisterList {
    Q_OBJECT
public:
    explicit TF_Set_Personnel(QWidget* parent = nullptr);

protected:
    masterdata::SearchQuery query(const QString& text, bool showStopped) const override;
    QString codeField() const override { return QStringLiteral("Personnel_id"); }
    bool openEditor(int row, QString& code) override;
    bool removeRow(int row) override;
};
