#pragma once
// The parts catalogue: the docked window "配件信息" with the vehicle-model tree, and the part
// editor, which later entry forms and goods pickers open to add a part.
#include "masterdata/PartService.h"
#include "masterdata/RegisterForms.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

class TF_PartBasic : public masterdata::RegisterEditor {
    Q_OBJECT
public:
    explicit TF_PartBasic(QWidget* parent = nullptr);

    int Tag = 0; // 0: opened by the catalogue, 1: by a goods picker

    // AdvEdit1 (code), CheckBox3, Button1 and Button2 come from the base.
    QLineEdit* AdvEdit2;       // name
    QComboBox* AdvComboBox1;   // unit
    QLineEdit* AdvEditBtn1;    // model name; its button opens Panel1
    QAction* AdvEditBtn1Button;
    QString ModelCode;         // Child_Num of the chosen model
    QComboBox* AdvComboBox4;   // type
    QComboBox* AdvComboBox3;   // brand
    QComboBox* AdvComboBox7;   // shelf place
    QLineEdit* AdvEdit3;       // place of production
    QCheckBox* CheckBox1;      // "是否进口配件"
    QCheckBox* CheckBox2;      // "是否禁用"
    QLineEdit* AdvEdit4;       // purchase prices 1 to 3
    QLineEdit* AdvEdit5;
    QLineEdit* AdvEdit6;
    QLineEdit* AdvEdit7;       // wholesale prices 1 to 3
    QLineEdit* AdvEdit8;
    QLineEdit* AdvEdit9;
    QLineEdit* AdvEdit10;      // retail
    QLineEdit* AdvEdit11;      // lowest selling price
    QLineEdit* AdvEdit12;      // pack quantity
    QLineEdit* AdvEdit13;      // weight
    QLineEdit* AdvEdit14;      // manual
    QLineEdit* AdvEdit15;      // page
    QLineEdit* AdvEdit16;      // serial number
    QLineEdit* AdvEdit17;      // upper stock limit
    QLineEdit* AdvEdit18;      // lower stock limit
    QLineEdit* AdvEdit21;      // remark
    QGroupBox* GroupBox1;      // "库存信息", adding only
    QLineEdit* AdvEdit19;      // opening quantity
    QLineEdit* AdvEdit20;      // unit cost
    QComboBox* AdvComboBox2;   // warehouse
    QFrame* Panel1;            // the model tree panel
    QTreeWidget* RzTreeView1;
    QPushButton* SpeedButton1; // "确定"
    QPushButton* SpeedButton2; // "取消"
    QToolButton* SpeedButton6; // "编辑": drops down PopupMenu2
    QMenu* PopupMenu2;         // "增加子类型" (Insert), "修改类型" (F2), "删除类型" (Delete)
    QToolButton* SpeedButton4;  // lookup lists: units
    QToolButton* SpeedButton11; // types
    QToolButton* SpeedButton3;  // brands
    QToolButton* SpeedButton5;  // shelf places

    // Modify mode for the part of code: every box filled, the stock group and
    // "保存后继续添加" hidden, the code disabled.
    void fillForModify(const QString& code);

    // The model field's button: shows the tree on the node named in the field.
    void AdvEditBtn1Click();
    // Takes the selected node as the model, unless none is selected or it is the root.
    void takeModel();
    // Hides the tree; the focus goes back to the model field.
    void hideModels();
    // The model is what the field shows: the chosen node while the text still names it, else the
    // first node (root aside) of that name; none when the text names no model. True when one is.
    bool resolveModel();
    // The model tree's editing: a child "新类型" of the selected node named in place at once,
    // renaming in place, deleting (refused for the root, a node with children or one parts use).
    void addModel();
    void renameModel();
    void deleteModel();
    // Whether the model tree was changed while the editor was open.
    bool treeEdited() const { return m_treeEdited; }
    // "编辑信息" on page (0 units, 1 types, 2 brands, 3 shelf places).
    void editLists(int page);

    void done(int result) override;

protected:
    bool save() override;
    QString nextCode() const override;
    void clearForNext() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Digits only, with at most decimals places after a point.
    QLineEdit* numberBox(const QString& name, int decimals);
    // The tree panel over the boxes, below the model field.
    void placeModels();
    bool m_treeEdited = false;
};

class TF_Part : public QWidget {
    Q_OBJECT
public:
    explicit TF_Part(QWidget* parent = nullptr);

    QTreeWidget* RzTreeView1;
    QWidget* Panel2;           // the tree panel
    QLineEdit* AdvEdit1;       // search text
    QCheckBox* CheckBox1;      // "显示禁用配件"
    QPushButton* BitBtn1;      // "查询"
    grid::DataGrid* DBGridEh1; // parts
    grid::DataGrid* DBGridEh2; // stock of the current part, hidden until asked for
    QToolButton* SpeedButton4; // "隐藏车型" / "显示车型"
    QToolButton* SpeedButton5; // add
    QToolButton* SpeedButton7; // modify
    QToolButton* SpeedButton8; // delete
    QToolButton* SpeedButton9; // "批量调价"
    QToolButton* SpeedButton10; // export
    QToolButton* SpeedButton11; // "导入配件"
    QToolButton* SpeedButton12; // print
    QToolButton* SpeedButton13; // "退出"
    QAction* N18;              // "显示库存明细"
    QAction* N7;               // "设置显示列" of DBGridEh1
    QAction* N19;              // "设置显示列" of DBGridEh2
    QToolButton* SpeedButton1; // tree: "增加"
    QToolButton* SpeedButton2; // tree: "修改"
    QToolButton* SpeedButton3; // tree: "删除"
    QMenu* PopupMenu2;         // the tree's menu

    // The search over all models; the current row goes to code when listed.
    void search(const QString& code = {});
    // The parts of the selected model and every model below it.
    void listModel();
    // Runs the last list query again, positioned on code when listed.
    void reopen(const QString& code = {});
    int rowOf(const QString& code) const;

    void add();
    void modify();
    void remove();
    void importParts();
    void toggleTree();
    void toggleStock();
    void setPrices();

    // The model tree: a child "新类型" of the selected node, named in place at once; renaming
    // the selected node in place; deleting it (refused for the root, a node with children or
    // one that parts use). The table changes with the view.
    void addModel();
    void renameModel();
    void deleteModel();
    // The tree read again after the part editor changed it.
    void reloadTree();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load(const masterdata::SearchQuery& query, const QString& code);
    void showStock();
    masterdata::SearchQuery m_last;
    bool m_treeEdited = false; // the master tree reloads when the window closes
};
