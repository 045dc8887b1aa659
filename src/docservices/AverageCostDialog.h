#pragma once
// "调整均价": a new moving-average cost for one part in one warehouse. The dialog shows the part
// and takes the cost; adjustAverageCostWith runs it and stores the cost through the service.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
namespace widgets {
class MoneyEdit;
}

class TF_ChangeCB : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangeCB(QWidget* parent = nullptr);

    QGroupBox* RzGroupBox1; // "配件信息"
    QLabel* Label2;         // part code
    QLabel* Label4;         // part name
    QLabel* Label6;         // warehouse
    QLabel* Label8;         // current cost with "元"
    widgets::MoneyEdit* AdvEdit1; // the new cost, "0.00"
    QPushButton* Button1;   // "确定"
    QPushButton* Button2;   // "取消"

    // Fills the labels and the box with the part's current cost.
    void setPart(const QString& code, const QString& name, const QString& warehouse, money::Money cost);
    // OK unless the cost is refused (the focus then stays in the box). Enter in the box too.
    void Button1Click();
    money::Money cost() const;
    // The cost as the operator typed it (the box shows it reformatted), else as the box shows it.
    QString typedText() const { return m_typed; }
    // True when the box no longer holds the cost it was given.
    bool changed() const;

private:
    money::Money m_shown;
    QString m_typed;
};

namespace docservices {

// Shows the dialog for the part; on OK with a changed cost stores it in one transaction.
// A failure shows "保存失败" with its text. True when a new cost was stored.
bool adjustAverageCostWith(QWidget* parent, const ledger::Context& ctx, const QString& code, const QString& name,
                           const QString& warehouse, money::Money cost);

} // namespace docservices
