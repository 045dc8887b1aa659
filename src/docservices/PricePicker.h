#pragma once
// "选择价格": a small list of price types and prices; the caller fills it and reads the row chosen.
#include "docservices/PriceOptions.h"

#include <QDialog>
#include <optional>

class QPushButton;
class QTableWidget;

class TF_SelectPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectPrice(QWidget* parent = nullptr);

    QTableWidget* AdvStringGrid1; // the price rows; titles "价格类型" / "价格"
    QPushButton* SpeedButton1;    // "确定"
    QPushButton* SpeedButton2;    // "取消"

    // One row per option, the price shown "0.00"; the first row selected.
    void setOptions(const QList<docservices::PriceOption>& options);
    // The chosen row: 1 for the first price row, 2 for the second, ...; 0 when none.
    int selectedRow() const;

    // Shows the options modally; on OK the chosen option's stored price, else nothing.
    static std::optional<money::Money> choose(QWidget* parent, const QList<docservices::PriceOption>& options);

private:
    QList<docservices::PriceOption> m_options;
};
