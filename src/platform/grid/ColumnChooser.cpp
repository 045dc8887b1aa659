/*
 * Shows one checkable row per column title and gives the ticks back in the same order. Nothing is
 * stored or hidden here: the buttons only close the dialog, and ticks() reads the rows as they
 * then stand.
 */
#include "platform/grid/ColumnChooser.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace grid {

TF_SeTtitle::TF_SeTtitle(const QStringList& titles, const QList<bool>& visible, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SeTtitle"));
    setWindowTitle(QStringLiteral("设置显示列"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* box = new QGroupBox(QStringLiteral("设置下列要显示的列"), this);
    m_list = new QListWidget(box);
    m_list->setObjectName(QStringLiteral("CheckListBox1"));
    for (int i = 0; i < titles.size(); ++i) {
        auto* item = new QListWidgetItem(titles[i], m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // A visible list shorter than titles leaves the remaining columns ticked: three titles
        // with {true, false} give ticked, unticked, ticked.
        item->setCheckState(visible.value(i, true) ? Qt::Checked : Qt::Unchecked);
    }
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_list);

    auto* note = new QLabel(QStringLiteral("把要显示的列选\n中，系统每次进\n入的时候会自动\n隐藏掉未选中的\n列。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    auto* save = new QPushButton(QStringLiteral("保存"), this);
    save->setObjectName(QStringLiteral("SpeedButton1"));
    auto* quit = new QPushButton(QStringLiteral("退出"), this);
    quit->setObjectName(QStringLiteral("SpeedButton2"));
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // Rejecting does not undo changed ticks, so the dialog's result alone tells whether they were
    // saved.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto* side = new QVBoxLayout;
    side->addWidget(note);
    side->addStretch();
    side->addWidget(save);
    side->addWidget(quit);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(box, 1);
    layout->addLayout(side);
    resize(320, 360);
    // The larger of hint and minimum in each direction: a hint of 300 by 400 fixes the dialog at
    // 320 by 400.
    setFixedSize(sizeHint().expandedTo(QSize(320, 360)));
}

QList<bool> TF_SeTtitle::ticks() const
{
    QList<bool> out;
    // Row i stands for titles[i], so the rows must keep the order they were added in.
    for (int i = 0; i < m_list->count(); ++i)
        out << (m_list->item(i)->checkState() == Qt::Checked);
    return out;
}

} // namespace grid
