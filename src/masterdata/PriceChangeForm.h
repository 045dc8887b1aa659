#pragma once
// The batch price change dialog "批量调价": each price of the catalogue's listed parts set to a
// percentage of one of their prices.
#include "masterdata/PriceChange.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QComboBox;
class QPushButton;
class QSpinBox;

class TF_SetPrice : public QDialog {
    Q_OBJECT
public:
    explicit TF_SetPrice(QWidget* parent = nullptr);

    // The codes of the parts the catalogue lists, in list order; the caller sets them.
    QStringList PartIds;

    // Rows 1 to 9 (index 0 to 8): source list and percentage box.
    std::array<QComboBox*, masterdata::kPriceColumns> AdvComboBox{};
    std::array<QSpinBox*, masterdata::kPriceColumns> AdvSpinEdit{};
    QPushButton* SpeedButton1; // "确定"
    QPushButton* SpeedButton2; // "退出"

    // The rules as the rows read now.
    std::array<masterdata::PriceRule, masterdata::kPriceColumns> rules() const;

    // "确定": the question, then the change in one transaction; closes with Accepted on success,
    // stays open with the entry on No or a failure.
    void SpeedButton1Click();
};
