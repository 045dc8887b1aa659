/*
 * Runs a document save as a chain of early exits: a refusal, a No, a cancelled prompt or a failed
 * write returns before nextSheet(), so the flow does not move the form on. Each entry point takes
 * the edit in progress before it asks the body for a Sheet, then hands that one Sheet to draftOf
 * or postOf. Only save() runs check(false) and the confirmed() calls; saveDraft() writes without a
 * check here, and post() relies on the one in postOf.
 */
#include "docservices/entry/SaveFlow.h"

#include "core/DataModule.h"
#include "docservices/SavePrompt.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/widgets/FixedEdit.h"

#include <QDialog>
#include <QLabel>

namespace docentry::saveflow {

namespace {

bool draftOf(SaveBody& body, const Sheet& sheet)
{
    if (!formkit::guardedSave(body.saveWidget(), [&] { sheet.saveDraft(); }))
        return false;
    body.nextSheet();
    return true;
}

bool postOf(SaveBody& body, const Sheet& sheet)
{
    const Verdict v = sheet.check(true);
    if (!v.ok()) {
        body.refuse(v);
        return false;
    }
    if (!v.question.isEmpty() && !msg::ask(v.question, msg::kQuestionCaption, body.saveWidget()))
        return false;
    for (const QString& q : v.questions)
        if (!msg::ask(q, msg::kQuestionCaption, body.saveWidget()))
            return false;
    QString posted;
    if (!formkit::guardedSave(body.saveWidget(), [&] { posted = sheet.post(); }))
        return false;
    // Sent only once post() has returned its number, and before the print, so a print that throws
    // cannot hold it back.
    DM()->notifyDocumentPosted(body.postedKind(), posted);
    if (body.printAfterPost()) {
        try {
            body.printPosted(posted);
        } catch (...) {
            // A failed print leaves the posting as it is.
        }
    }
    body.nextSheet();
    return true;
}

bool editTaken(SaveBody& body) { return formkit::takeEdit(body.saveWidget(), body.focusAfterEdit()); }

} // namespace

void save(SaveBody& body)
{
    if (!editTaken(body))
        return;
    body.beforeSave();
    // Built after beforeSave(), so it reads the form as that call leaves it.
    const std::unique_ptr<Sheet> sheet = body.sheet();
    const Verdict v = sheet->check(false);
    if (!v.ok()) {
        body.refuse(v);
        return;
    }
    sheet->confirmed(v);
    body.confirmed(v);
    if (body.prompt() == Prompt::None) {
        postOf(body, *sheet);
        return;
    }
    TF_Hint hint(body.saveWidget());
    const QStringList captions = body.promptCaptions();
    QLabel* const labels[] = {hint.AdvEdit1Label, hint.AdvEdit2Label, hint.AdvEdit3Label, hint.AdvEdit4Label};
    // value(i) gives an empty string past the end, so the default empty list blanks all four
    // labels.
    for (int i = 0; i < 4; ++i)
        labels[i]->setText(captions.value(i));
    const Amounts a = sheet->amounts();
    hint.AdvEdit1->setValue(a.due);
    hint.AdvEdit2->setValue(a.paid);
    hint.AdvEdit3->setValue(a.discount);
    hint.AdvEdit4->setValue(a.debt);
    hint.AdvEdit5->setValue(a.deduction);
    if (body.prompt() == Prompt::PostOnly)
        hint.onlyPost();
    else if (!body.mayPost())
        hint.onlyDraft();
    if (body.runModal(hint) != QDialog::Accepted)
        return;
    body.promptAnswered();
    if (hint.draft())
        draftOf(body, *sheet);
    else
        postOf(body, *sheet);
}

// The && keeps sheet() from being called when the edit is not taken; the temporary Sheet lives
// until draftOf returns.
bool saveDraft(SaveBody& body) { return editTaken(body) && draftOf(body, *body.sheet()); }

bool post(SaveBody& body) { return editTaken(body) && postOf(body, *body.sheet()); }

} // namespace docentry::saveflow
