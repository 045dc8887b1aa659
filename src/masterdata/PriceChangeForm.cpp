/*
 * Lets the user choose, for each of the nine price columns, a source column and a percentage, then
 * applies the choice to the parts in PartIds. The caller must fill PartIds before the confirm
 * button is used. The controls are kept in arrays by row, from which rules() builds what
 * changePrices expects.
 */
#include "masterdata/PriceChangeForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

TF_SetPrice::TF_SetPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SetPrice"));
    setWindowTitle(QStringLiteral("批量调价"));
    auto* group = new QGroupBox(QStringLiteral("本功能可以把查询出的商品按百分比调整"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* grid = new QGridLayout(group);
    // The blank first entry makes the list index equal to the price column's number: index 0
    // leaves the row unchanged, index 7 is the retail price.
    QStringList sources{QString()};
    for (int k = 1; k <= kPriceColumns; ++k)
        sources << priceCaption(k);
    for (int i = 0; i < kPriceColumns; ++i) {
        QComboBox* source = combo(group, QStringLiteral("AdvComboBox%1").arg(i + 1));
        source->addItems(sources);
        source->setCurrentIndex(0);
        auto* percent = new QSpinBox(group);
        percent->setObjectName(QStringLiteral("AdvSpinEdit%1").arg(i + 1));
        percent->setRange(0, 99999);
        percent->setValue(100);
        AdvComboBox[i] = source;
        AdvSpinEdit[i] = percent;
        grid->addWidget(new QLabel(priceCaption(i + 1) + QStringLiteral("："), group), i, 0);
        grid->addWidget(new QLabel(QStringLiteral("="), group), i, 1);
        grid->addWidget(source, i, 2);
        grid->addWidget(new QLabel(QStringLiteral("X"), group), i, 3);
        grid->addWidget(percent, i, 4);
        grid->addWidget(new QLabel(QStringLiteral("%"), group), i, 5);
    }
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), kConfirm);
    SpeedButton2 = exitButton(this, QStringLiteral("SpeedButton2"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(buttonRow({SpeedButton1, SpeedButton2}));
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_SetPrice::SpeedButton1Click);
    setFixedSize(sizeHint());
}

std::array<PriceRule, kPriceColumns> TF_SetPrice::rules() const
{
    std::array<PriceRule, kPriceColumns> r;
    for (int i = 0; i < kPriceColumns; ++i) {
        // A box with no selection reports -1, which is turned into 0 here.
        r[i].source = AdvComboBox[i]->currentIndex() > 0 ? AdvComboBox[i]->currentIndex() : 0;
        // The box's text as shown: an emptied box counts 0 and logs as empty.
        r[i].percent = AdvSpinEdit[i]->cleanText().trimmed();
    }
    return r;
}

void TF_SetPrice::SpeedButton1Click()
{
    // The question names the number of parts, not of prices; declining leaves the dialog open with
    // its settings.
    if (!msg::ask(QStringLiteral("您确定要对当前选中的%1个商品进行调价吗？").arg(PartIds.size()), msg::kQuestionCaption, this))
        return;
    ledger::Context ctx;
    ctx.db = DM()->ADOConnection1();
    ctx.operatorName = loginState().UserName;
    ctx.operatorCode = loginState().UserId;
    // The controls are read once, before the work starts.
    const auto rows = rules();
    // On a database error the message is shown and the dialog stays open; since changePrices then
    // keeps nothing, the user can confirm again without applying a percentage twice.
    const bool done = waiting<db::DbError>([&] { changePrices(ctx, PartIds, rows); }, [this](const QString& error) {
        msg::show({QStringLiteral("调价失败"), error, QMessageBox::Critical}, this);
    });
    if (done)
        accept();
}
