#pragma once
// The quick repair order "快修单" (TF_wx_wxd, F_wx_wxd) on the repair entry body: the plate
// lookup (the newest open estimate, else the vehicle), the save through the save flow into
// RepairPosting (its refusals, the vehicle question, the shortfall questions in turn), the
// draft, the open command (draft, estimate, reverse-settled record), the estimate query's hand-over
// and the preview. The print and the repair-finished SMS after a posting are the body's.
#include "docservices/print/PrintData.h"
#include "repair/intake/EstimateHandOver.h"
#include "repair/posting/RepairEntryForm.h"

namespace functions {
class Registry;
}

class TF_wx_wxd : public repair::RepairEntryForm, public repairintake::EstimateTaker {
    Q_OBJECT
public:
    explicit TF_wx_wxd(QWidget* parent = nullptr);

    // No effect; called after creation, after opening a document and after a date change.
    void EmptyHook() {}

    QString NextOrderNumber() const;
    void save() override;
    void openSheet() override;
    // The form ready for the next order.
    void ResetOrder();

    // What the open command loads by the opener's page.
    void loadDraft(const QString& id);
    void loadEstimate(const QString& id);
    void loadReverseEntry(const QString& id);

    docprint::PrintData previewData() const override;

    // The hand-over of the estimate query's "生成维修单".
    void takeEstimate(const repairintake::EstimateHead& estimate) override;
    void showModally(QWidget* parent) override { execModal(this, parent); }

protected:
    QString nextNumber(const QDate& date) const override;
    void plateLeft() override;
    void dateChanged() override;
    std::unique_ptr<docentry::Sheet> sheet() override;
    QString postedKind() const override { return QStringLiteral("WX"); }
    void resetSheet() override { ResetOrder(); }

private:
    // The vehicle question before the save: false when the save stops.
    bool vehicleRegistered();
    void fillFromEstimate(const repair::EstimateHead& e);
    void takeCustomerById(const QString& id);
};

