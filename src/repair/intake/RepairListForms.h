#pragma once
// The repair categories and fault descriptions: each a modal list (TF_wx_wxlb "维修类别",
// TF_wx_gzms "故障描述") and a modal editor (TF_wx_wxlb_add, TF_wx_gzms_add) that the repair
// forms also open from beside their category box and fault list.
#include "repair/intake/RepairLists.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

namespace repairintake {

// The editor of one entry: Tag 0 adds, 1 changes OldName.
class LookupEditor : public QDialog {
    Q_OBJECT
public:
    int Tag = 0;
    QString OldName;
    QLineEdit* AdvEdit1;
    QPushButton* Button1; // "保存", also Enter in the box
    QPushButton* Button2; // "退出", also Esc
    // The text stored by the last save (trimmed).
    const QString& saved() const { return m_saved; }
    void Button1Click();

protected:
    LookupEditor(LookupKind kind, const QString& objectName, const QString& caption, QWidget* parent);

private:
    LookupKind m_kind;
    QString m_saved;
};

// The list of one lookup table.
class LookupList : public QDialog {
    Q_OBJECT
public:
    QPushButton* SpeedButton5;  // "添加"
    QPushButton* SpeedButton7;  // "修改"
    QPushButton* SpeedButton8;  // "删除"
    QPushButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh1;

    void SpeedButton5Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    // Reopens the list; the last row becomes current.
    void list();

protected:
    LookupList(LookupKind kind, const QString& objectName, const QString& caption, QWidget* parent);
    virtual LookupEditor* makeEditor() = 0;
    QString changeCaption() const;

private:
    LookupKind m_kind;
};

// The repair categories in a pick list (维修类别), nothing chosen. Where the window lists an empty
// first entry it shows but cannot be picked, so Enter in the opened list picks the first
// category, never an entry the save refuses.
void fillCategories(QComboBox* box, const QStringList& categories, bool emptyFirst);
// Nothing chosen: the box shows no category.
void noCategory(QComboBox* box);

} // namespace repairintake

class TF_wx_wxlb_add : public repairintake::LookupEditor {
    Q_OBJECT
public:
    explicit TF_wx_wxlb_add(QWidget* parent = nullptr);
};

class TF_wx_gzms_add : public repairintake::LookupEditor {
    Q_OBJECT
public:
    explicit TF_wx_gzms_add(QWidget* parent = nullptr);
};

class TF_wx_wxlb : public repairintake::LookupList {
    Q_OBJECT
public:
    explicit TF_wx_wxlb(QWidget* parent = nullptr);

protected:
    repairintake::LookupEditor* makeEditor() override { return new TF_wx_wxlb_add(this); }
};

class TF_wx_gzms : public repairintake::LookupList {
    Q_OBJECT
public:
    explicit TF_wx_gzms(QWidget* parent = nullptr);

protected:
    repairintake::LookupEditor* makeEditor() override { return new TF_wx_gzms_add(this); }
};
