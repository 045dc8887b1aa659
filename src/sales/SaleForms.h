#pragma once
// The sale "配件销售" (TF_S_XS) and the sales return "销售退货" (TF_S_XSTH): one entry form on the
// shared entry body, the return stating its differences. The lines live in the form's own line
// set until a draft save or the posting; the money box follows sales::applyMoneyBox.
#include "docservices/CounterpartCards.h"
#include "docservices/entry/EntryForm.h"
#include "sales/SalePosting.h"

class QGroupBox;

namespace grid {
class RowsModel;
}

namespace sales {

// One line of the line set: the document line and what the grid shows of its part.
struct EntryLine {
    SaleLine line;
    QString unit;  // P_Unit
    bool imported = false; // P_Import
    QString type;  // P_Type
};

class SaleEntry : public docentry::EntryForm {
    Q_OBJECT
public:
    ~SaleEntry() override;
    DocKind kind() const { return m_kind; }

    QString CustomerId;
    money::Money CustomerRate = money::Money::fromInt(1);

    // The sale only: the repayment date and the prepayment deduction.
    QCheckBox* CheckBox3 = nullptr;      // "还款日期"
    QDateEdit* DateTimePicker1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;      // "扣除预付款："
    QLineEdit* AdvEdit5 = nullptr;       // the deduction
    // Customer details.
    QToolButton* SpeedButton11;          // "显示详细信息"
    QMenu* CustomerMenu;                 // "客户详细信息", "客户账务信息"
    QGroupBox* RzGroupBox6;              // the details box
    QLineEdit* AdvEdit16;                // customer type
    QLineEdit* AdvEdit18;                // customer remark
    QLineEdit* AdvEdit19;                // salesman
    QPushButton* SpeedButton6;           // "单据设置"

    void SelectKH(const QString& code);
    QString nextDocNumber() const;
    bool saveDraftDoc() { return draftSave(); }
    bool postDoc() { return postSave(); }
    void nextDoc() { nextSheet(); }

    void addLines() override;
    // Lines as a picker hands them over.
    void appendLines(const QList<EntryLine>& lines);
    const QList<EntryLine>& lines() const { return m_lines; }
    void tickDeduction(bool on);
    void customerAccounts(); // "客户账务信息"

    SaleDoc document() const;
    const MoneyBox& box() const { return m_box; }

protected:
    SaleEntry(DocKind kind, QWidget* parent);

    QString nextNumber(const QDate& date) const override;
    QString numberToPost(const QDate& date, const QString& shown) const override;
    void refreshLines() override;
    void storeLine(int row, money::Money price, money::Qty qty, money::Money rate, const QString& remark) override;
    void removeLine(int row) override;
    void moneyTyped() override;
    std::unique_ptr<docentry::Sheet> sheet() override;
    bool mayPost() const override;
    QString counterpartId() const override { return CustomerId; }
    void loadCounterpart(const QString& code) override { SelectKH(code); }
    void dropCounterpart() override;
    std::unique_ptr<docservices::CounterpartPicker> counterpartPicker() override;
    QString pickerKey() const override { return QStringLiteral("C_ID"); }
    QString postedKind() const override;
    void resetSheet() override;
    QList<QPair<QString, QString>> printVariables(const QString& number) const override;
    QList<docservices::PriceOption> priceOptions(const QString& partId) const override;
    void takeOverSheet(const QString& id, bool posted) override;

private:
    void buildOwn();
    // The customer's boxes, balance, rate and deduction box from its card; none: no customer
    // (typed: the name box keeps the name typed over the one taken).
    void showCustomer(const std::optional<docservices::CustomerCard>& card, bool typed);
    void apply(BoxEvent event);
    void showBox();
    QList<EntryLine> openedLines(const QString& id) const;

    DocKind m_kind;
    QList<EntryLine> m_lines;
    grid::RowsModel* m_model;
    MoneyBox m_box;
    QString m_fromSale;
    bool m_showing = false;
};

} // namespace sales

class TF_S_XS : public sales::SaleEntry {
    Q_OBJECT
public:
    explicit TF_S_XS(QWidget* parent = nullptr);
    QString GetXsid() const { return nextDocNumber(); }
    bool SaveTempXS() { return saveDraftDoc(); }
    bool SaveXS() { return postDoc(); }
    void NextXS() { nextDoc(); }
};

class TF_S_XSTH : public sales::SaleEntry {
    Q_OBJECT
public:
    explicit TF_S_XSTH(QWidget* parent = nullptr);
    QString GetXthid() const { return nextDocNumber(); }
    bool SaveTempXSTH() { return saveDraftDoc(); }
    bool SaveXSTH() { return postDoc(); }
    void NextXSTH() { nextDoc(); }
};
