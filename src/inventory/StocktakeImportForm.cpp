/*
 * Lets the user import counts into the current stocktake sheet, or into a new one for a chosen
 * warehouse. canMap requires a warehouse, canStart settles m_sheet, and rowImport binds the row
 * importer to that sheet, so it depends on canStart having succeeded.
 */
#include "inventory/StocktakeImportForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "inventory/StocktakeImport.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QBoxLayout>
#include <QComboBox>

#include <memory>

namespace st = inventory::stocktake;

TF_KcPd_in::TF_KcPd_in(const st::Sheet& sheet, QWidget* parent)
    : MappedImportDialog({QStringLiteral("F_KcPd_in"), QStringLiteral("导入配件"), QStringLiteral("您没有安装Excell,不能导入配件"),
                          QStringLiteral("请选配件编码对应字段！"), QStringLiteral("导入配件："), QStringLiteral("选择导入文件：")},
                         st::countImportFieldTitles(), st::CCode, parent)
{
    AdvComboBox1 = formkit::combo(this, QStringLiteral("AdvComboBox1"));
    extraRow()->addWidget(formkit::label(this, QStringLiteral("Label1"), QStringLiteral("选择盘点仓库：")));
    extraRow()->addWidget(AdvComboBox1, 1);
    // A current sheet fixes the warehouse, so the box is locked to it. Otherwise nothing is
    // preselected, which makes canMap insist on a deliberate choice.
    const bool current = !sheet.warehouse.isEmpty() && !sheet.number.isEmpty();
    if (current) {
        AdvComboBox1->addItem(sheet.warehouse);
        AdvComboBox1->setCurrentIndex(0);
        AdvComboBox1->setEnabled(false);
        m_sheet = sheet;
    } else {
        AdvComboBox1->addItems(loginState().UserWarehouses);
        AdvComboBox1->setCurrentIndex(-1);
    }
}

bool TF_KcPd_in::canMap()
{
    if (!AdvComboBox1->currentText().isEmpty())
        return true;
    msg::info(QStringLiteral("请选择盘点仓库！"), msg::kInfoCaption, this);
    if (AdvComboBox1->isEnabled())
        AdvComboBox1->setFocus(Qt::OtherFocusReason);
    return false;
}

bool TF_KcPd_in::canStart()
{
    // Checked before startEmpty, so a missing count mapping does not leave an empty sheet behind.
    if (!columnMap().isMapped(st::CCount)) {
        msg::info(QStringLiteral("请选择盘点数量对应字段！"), msg::kInfoCaption, this);
        return false;
    }
    // No number means no sheet yet. The one started is kept in m_sheet, while an existing sheet is
    // asked again whether it still takes lines.
    if (m_sheet.number.isEmpty())
        m_sheet = st::startEmpty(DM()->ledgerContext(), AdvComboBox1->currentText());
    else if (const QString refusal = st::addRefusal(DM()->ADOConnection1(), m_sheet); !refusal.isEmpty()) {
        msg::info(refusal, msg::kInfoCaption, this);
        return false;
    }
    return true;
}

imports::RowImport TF_KcPd_in::rowImport()
{
    // Shared ownership keeps the target alive after this method returns, and copies of the
    // function work on the same openLines, so later rows see lines added by earlier ones.
    auto target = std::make_shared<st::ImportTarget>(st::importTarget(DM()->ADOConnection1(), m_sheet));
    return [ctx = DM()->ledgerContext(), target](const imports::Row& row) { return st::importCountRow(ctx, *target, row); };
}

void TF_KcPd_in::importFinished(const imports::Summary& s) { appendLog(st::countImportTotals(s)); }
