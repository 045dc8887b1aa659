/*
 * Puts a dialog in front of the silent test in granted(), so that a caller can guard an action
 * with one call and simply return on false.
 */
#include "core/Rights.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace rights {

bool check(int slot, int position, QWidget* parent)
{
    if (granted(slot, position))
        return true;
    // exec() blocks until the operator closes the dialog; closing it in whatever way still ends in
    // false.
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
    // Must come after the layout is filled, because sizeHint() is computed from the widgets in it.
    setFixedSize(sizeHint());
}
