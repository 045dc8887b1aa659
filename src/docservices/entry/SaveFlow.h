#pragma once
// The save flow of a document entry form, apart from how the form holds its document: the
// service's check, the save prompt (draft or post), the posting's check and question, the post,
// the notice of the posting, the print after it and the next sheet. The one-grid goods forms
// (EntryForm) drive it, and so can a form with two grids and a vehicle header or a stock document
// with neither counterpart nor money: the form builds its document once per save as a Sheet and
// states the rest as a SaveBody.
#include "platform/Money.h"

#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QWidget;

namespace docentry {

// The box a refusal puts the focus on; each body maps it to its own widget.
enum class Field { None, Lines, Counterpart, Warehouse, Handler, Settlement, Paid, Discount };

// What a form's posting service says of the document before a save.
struct Verdict {
    QString refusal;          // shown under "系统信息"; empty: nothing refused
    Field focus = Field::None;
    QString counterpartName;  // the counterpart's stored name, put back into its box
    QString question;         // posting only: asked under "系统提示", default No
    QStringList questions;    // posting only: asked in turn after question; a No to any stops
    bool ok() const { return refusal.isEmpty(); }
};

// The amounts the save prompt shows.
struct Amounts {
    money::Money due, paid, discount, debt, deduction;
};

// One document as the form held it when the save started: built once, read by every step.
class Sheet {
public:
    virtual ~Sheet() = default;
    virtual Verdict check(bool posting) const = 0;
    // The first check passed: the document takes what it confirmed (the counterpart's stored name).
    virtual void confirmed(const Verdict&) {}
    virtual Amounts amounts() const = 0;
    // One transaction each; throw db::DbError (rolled back).
    virtual void saveDraft() const = 0;
    virtual QString post() const = 0; // the posted number
};

// What the save prompt offers: the draft or the posting; the posting only (a document never
// kept as a draft); no prompt at all (the posting straight after the check).
enum class Prompt { DraftOrPost, PostOnly, None };

// What the flow asks of the form it saves.
class SaveBody {
public:
    virtual ~SaveBody() = default;
    virtual QWidget* saveWidget() = 0; // the parent of the flow's boxes
    // Where the focus goes once the edit in progress is taken (null: it stays where it was).
    virtual QWidget* focusAfterEdit() { return nullptr; }
    virtual std::unique_ptr<Sheet> sheet() = 0;
    // Before the first check (a line panel hidden).
    virtual void beforeSave() {}
    virtual void refuse(const Verdict& v) = 0;
    // The first check passed: the form shows what it confirmed.
    virtual void confirmed(const Verdict&) {}
    virtual Prompt prompt() const { return Prompt::DraftOrPost; }
    // The save prompt's captions of the due, paid, discount and debt amounts.
    virtual QStringList promptCaptions() const { return {}; }
    // Without the right to post the prompt offers only the draft (DraftOrPost only).
    virtual bool mayPost() const { return true; }
    // The prompt was answered (the counterpart remembered for the next opening).
    virtual void promptAnswered() {}
    // Runs a modal box of the flow (the form counts it, so its keys wait meanwhile).
    virtual int runModal(QDialog& dialog) = 0;
    // The code DM()->documentPosted reports.
    virtual QString postedKind() const = 0;
    // After a posting: whether to print it, and the print; a failed print leaves the posting.
    virtual bool printAfterPost() const { return false; }
    virtual void printPosted(const QString&) {}
    virtual void nextSheet() = 0;
};

namespace saveflow {

// F5: the edit in progress taken (formkit::takeEdit), the check, the prompt (as the body's
// prompt() says), then the draft or the posting.
void save(SaveBody& body);
// The draft save and the posting without the prompt, with the edit in progress taken first, their
// refusals and "保存失败"; true when committed (the next sheet then stands in the form).
bool saveDraft(SaveBody& body);
bool post(SaveBody& body);

} // namespace saveflow

} // namespace docentry
