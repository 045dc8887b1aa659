/*
 * Shows price options in a two-column grid and gives back the price of the row chosen. choose()
 * runs the whole path: it builds the dialog, fills it with setOptions(), waits for the answer and
 * turns selectedRow() into an index of the caller's list.
 */
#include "docservices/PricePicker.h"

#include "platform/forms/FormKit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TF_SelectPrice::TF_SelectPrice(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SelectPrice"));
    setWindowTitle(QStringLiteral("选择价格"));
    AdvStringGrid1 = formkit::listGrid(this, QStringLiteral("AdvStringGrid1"), {QStringLiteral("价格类型"), QStringLiteral("价格")});
    AdvStringGrid1->setColumnWidth(0, 118);
    AdvStringGrid1->setColumnWidth(1, 105);
    AdvStringGrid1->setRowCount(3);
    SpeedButton1 = formkit::button(this, QStringLiteral("SpeedButton1"), formkit::kConfirm);
    SpeedButton2 = formkit::button(this, QStringLiteral("SpeedButton2"), QStringLiteral("取消"));
    auto* box = new QVBoxLayout(this);
    box->addWidget(AdvStringGrid1);
    box->addLayout(formkit::buttonRow({SpeedButton1, SpeedButton2}));
    resize(260, 200);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    formkit::enterClicks(AdvStringGrid1, SpeedButton1);
}

void TF_SelectPrice::setOptions(const QList<docservices::PriceOption>& options)
{
    m_options = options;
    AdvStringGrid1->setRowCount(int(options.size()));
    for (int r = 0; r < options.size(); ++r) {
        AdvStringGrid1->setItem(r, 0, new QTableWidgetItem(options.at(r).name));
        auto* price = new QTableWidgetItem(money::moneyText(options.at(r).price));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        AdvStringGrid1->setItem(r, 1, price);
    }
    // With the first row current, confirming at once takes the first price. An empty list has no
    // current row, so selectedRow() gives 0.
    if (!options.isEmpty())
        AdvStringGrid1->setCurrentCell(0, 0);
}

// Qt reports -1 when no cell is current; that becomes 0, and grid row 0 becomes 1.
int TF_SelectPrice::selectedRow() const
{
    const int r = AdvStringGrid1->currentRow();
    return r < 0 ? 0 : r + 1;
}

std::optional<money::Money> TF_SelectPrice::choose(QWidget* parent, const QList<docservices::PriceOption>& options)
{
    TF_SelectPrice dialog(parent);
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const int row = dialog.selectedRow();
    if (row < 1 || row > options.size())
        return std::nullopt;
    // Row 2 gives options.at(1). The price comes from the list and not from the cell text, so
    // decimals the grid doesn't show are kept.
    return options.at(row - 1).price;
}
