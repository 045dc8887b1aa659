#pragma once
// "仓库设置": the warehouses, added, renamed and deleted through a small inline panel.
#include "masterdata/RegisterForms.h"

// SpeedButton1 to 4 "添加仓库", "修改仓库", "删除仓库", "退出"; AdvEdit1 "仓库名称：", Enter saves.
class TF_Set_WareHouse : public masterdata::PanelRegister {
    Q_OBJECT
public:
    explicit TF_Set_WareHouse(QWidget* parent = nullptr);

    bool renaming() const { return modifying(); }

    // Reloads the operator's warehouses before the window goes.
    void done(int result) override;

protected:
    void fillForModify() override;
    masterdata::Outcome saveEntry() override;

private:
    QString m_id; // rename: the warehouse being renamed
};
