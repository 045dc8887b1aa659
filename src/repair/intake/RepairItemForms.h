#pragma once
// The repair items register: the docked list "维修项目" (TF_SetItems) with its rights per tool
// and the import, and the editor "添加维修项目" / "修改维修项目" (TF_SetItemsAdd).
#include "masterdata/RegisterForms.h"

class QLineEdit;
class QToolButton;
namespace widgets {
class FixedEdit;
}

class TF_SetItemsAdd : public masterdata::RegisterEditor {
    Q_OBJECT
public:
    explicit TF_SetItemsAdd(QWidget* parent = nullptr);

    // AdvEdit1 (code), CheckBox3, Button1 and Button2 come from the base.
    QLineEdit* AdvEdit2;          // name
    QLineEdit* AdvEdit3;          // standard hours, whole numbers
    widgets::FixedEdit* AdvEdit4; // fee per hour
    widgets::FixedEdit* AdvEdit5; // commission
    QLineEdit* AdvEdit6;          // remark
    QLineEdit* AdvEdit7;          // hours × fee, read only

    // Modify mode for the item of code.
    void fillForModify(const QString& code);

protected:
    bool save() override;
    QString nextCode() const override;
    void clearForNext() override;

private:
    void showTotal();
};

class TF_SetItems : public masterdata::RegisterList {
    Q_OBJECT
public:
    explicit TF_SetItems(QWidget* parent = nullptr);
    // The base's tools carry the names of this window: SpeedButton5 add, SpeedButton7 modify,
    // SpeedButton8 delete, SpeedButton10 export, SpeedButton12 print, SpeedButton13 exit.
    QToolButton* SpeedButton11; // "导入项目"

    // The tools behind their rights (U_Setup 8, 9, 10, 11, 11, 8).
    void addItem();
    void modifyItem();
    void deleteItem();
    void exportItems();
    void printItems();
    void importItems();

protected:
    bool openEditor(int row, QString& code) override;
};
