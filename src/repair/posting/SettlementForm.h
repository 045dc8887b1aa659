#pragma once
// The settlement "费用结算单" (TF_wx_fyjs, F_wx_fyjs) on the repair entry body: a plate's open
// dispatch and parts-issue rows loaded as lines that remember their rows, the plate lookup (the
// newest open estimate, else the vehicle, the pending reverse-settled record), the "免费" mark,
// the open command (dispatch sheet, parts-issue sheet, reverse-settled record), the save through
// the prompt that only posts into SettlementPosting (with every row the sheet was loaded from)
// and the preview. The print and the repair-finished SMS after a posting
// are the body's.
#include "docservices/print/PrintData.h"
#include "repair/posting/RepairEntryForm.h"


class TF_wx_fyjs : public repair::RepairEntryForm {
    Q_OBJECT
public:
    explicit TF_wx_fyjs(QWidget* parent = nullptr);

    QString NextSettlementNumber() const;
    void openSheet() override;
    // Both lists refilled from the plate's open rows.
    void LoadOpenLines();
    // The vehicle of a reopened sheet and its customer (the sheet's when the vehicle has none).
    void LoadVehicle(const QString& plate, const QString& sheetCustomerId);
    // The form ready for the next settlement.
    void ResetSettlement();

    // What the open command loads by the opener's page.
    // An open dispatch sheet, or a parts-issue sheet (issue): its plate's open lines on its page.
    void loadOpenSheet(const QString& id, bool issue);
    void loadReverseEntry(const QString& id);

    docprint::PrintData previewData() const override;

protected:
    QString nextNumber(const QDate& date) const override;
    void plateLeft() override;
    void dateChanged() override;
    // The work rows follow the number.
    void numberRedrawn(const QString& old) override;
    void freeChanged(int row, bool on) override;
    std::unique_ptr<docentry::Sheet> sheet() override;
    // The save prompt with "直接保存" only: OK posts, Cancel does nothing.
    docentry::Prompt prompt() const override { return docentry::Prompt::PostOnly; }
    // The posting and the open command first send the focus to 其它费用.
    QWidget* focusAfterEdit() override;
    QString postedKind() const override { return QStringLiteral("WX"); }
    void resetSheet() override { ResetSettlement(); }
    // 客户名称 becomes the name on record, empty for a customer typed by hand.
    void confirmed(const docentry::Verdict& v) override;
    // The sender's phone, and only while 联系人 names someone.
    QString finishedSmsPhone() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeCustomerById(const QString& id);
    // The open rows the lines were last loaded from (a line removed since still names its row).
    QList<qint64> m_loadedDispatch, m_loadedIssue;
};
