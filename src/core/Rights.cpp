#include "core/Rights.h"

#include "core/LoginState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace rights {

const char* columnName(int slot)
{
    static const char* names[] = {"U_Setup", "U_Purchase", "U_Sale", "U_Wx", "U_Kc", "U_Money", "U_Other"};
    return slot >= 1 && slot <= 7 ? names[slot - 1] : "";
}

int slotLength(int slot)
{
    static const int lengths[] = {26, 17, 23, 14, 13, 10, 10};
    return slot >= 1 && slot <= 7 ? lengths[slot - 1] : 0;
}

bool granted(int slot, int position)
{
    if (slot < 1 || slot > 7 || position < 1)
        return false;
    const QString& s = loginState().UserRights[size_t(slot - 1)];
    return position <= s.size() && s.at(position - 1) == u'1';
}

bool check(int slot, int position, QWidget* parent)
{
    if (granted(slot, position))
        return true;
    TF_Popedom dlg(parent);
    dlg.exec();
    return false;
}

} // namespace rights

TF_Popedom::TF_Popedom(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Popedom"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("您没有权限操作该功能！"), this);
    text->setObjectName(QStringLiteral("Label1"));
    auto* BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(BitBtn1, 0, Qt::AlignCenter);
    setFixedSize(sizeHint());
}
