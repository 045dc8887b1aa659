#pragma once
// The purchase receipt "配件入库单" (TF_P_Purchase) and the purchase return "配件退货" (TF_P_TH):
// one entry form on the shared entry body, the return stating its differences. The lines being
// edited are work rows (T_Table) under the document number; posting goes through purchasing::post.
#include "docservices/entry/EntryForm.h"
#include "purchasing/PurchasePosting.h"

namespace purchasing {

// The print and design hooks are the entry forms' own.
using docentry::PrintHook;
using docentry::PrintJob;
using docentry::DesignHook;
inline void setPrintHook(PrintHook hook) { docentry::setPrintHook(std::move(hook)); }
inline PrintHook printHook() { return docentry::printHook(); }
inline void setDesignHook(DesignHook hook) { docentry::setDesignHook(std::move(hook)); }

class PurchaseEntry : public docentry::EntryForm {
    Q_OBJECT
public:
    ~PurchaseEntry() override;
    DocKind kind() const { return m_kind; }

    QString SupplierId;

    void SelectGhs(const QString& code);
    QString GetJhid() const;
    void OpenPJ();
    bool SaveTempRK() { return draftSave(); }
    bool SaveRK() { return postSave(); }
    void NextSheet() { nextSheet(); }
    void chooseSupplier() { chooseCounterpart(); }

    void addLines() override;

    // The document as the form holds it (lines from the work rows).
    PurchaseDoc document() const;
    money::Money due() const { return m_due; }

protected:
    PurchaseEntry(DocKind kind, QWidget* parent);

    QString nextNumber(const QDate& date) const override;
    QString numberToPost(const QDate& date, const QString& shown) const override;
    void refreshLines() override { OpenPJ(); }
    void storeLine(int row, money::Money price, money::Qty qty, money::Money rate, const QString& remark) override;
    void removeLine(int row) override;
    void moveLines(const QString& from, const QString& to) override;
    void discardLines() override;
    void moneyTyped() override;
    std::unique_ptr<docentry::Sheet> sheet() override;
    bool mayPost() const override;
    QString counterpartId() const override { return SupplierId; }
    void loadCounterpart(const QString& code) override { SelectGhs(code); }
    void dropCounterpart() override
    {
        SupplierId.clear();
        clearCounterpart(true);
    }
    std::unique_ptr<docservices::CounterpartPicker> counterpartPicker() override;
    QString pickerKey() const override { return QStringLiteral("Provide_id"); }
    QString postedKind() const override;
    void resetSheet() override { SelectGhs({}); }
    QList<QPair<QString, QString>> printVariables(const QString& number) const override;
    QList<docservices::PriceOption> priceOptions(const QString& partId) const override;
    void takeOverSheet(const QString& id, bool posted) override;

private:
    DocKind m_kind;
    money::Money m_due;
};

} // namespace purchasing

class TF_P_Purchase : public purchasing::PurchaseEntry {
    Q_OBJECT
public:
    explicit TF_P_Purchase(QWidget* parent = nullptr);
};

class TF_P_TH : public purchasing::PurchaseEntry {
    Q_OBJECT
public:
    explicit TF_P_TH(QWidget* parent = nullptr);
};
