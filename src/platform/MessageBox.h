#pragma once
// Every message box of the program goes through here. Tests install an answerer; with the
// environment variable DREVOLA_MESSAGES=stderr the boxes are printed and take their default.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace msg {

inline const QString kInfoCaption = QStringLiteral("系统信息");
inline const QString kQuestionCaption = QStringLiteral("系统提示");
inline const QString kSaveFailedCaption = QStringLiteral("保存失败");

struct Request {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
};

using Answerer = std::function<QMessageBox::StandardButton(const Request&)>;

// Replaces the real boxes (nullptr restores them). Returns the previous answerer.
Answerer setAnswerer(Answerer answerer);

QMessageBox::StandardButton show(const Request& request, QWidget* parent = nullptr);
// How many boxes were shown (or answered) so far: a step that must not run past a message
// compares it before and after.
int shownSoFar();

// Information box, caption "系统信息" unless given.
void info(const QString& text, const QString& caption = kInfoCaption, QWidget* parent = nullptr);
// Yes/No question, caption "系统提示", default No. True on Yes.
bool ask(const QString& text, const QString& caption = kQuestionCaption, QWidget* parent = nullptr);
// A posting that failed, caption "保存失败".
void saveFailed(const QString& text, QWidget* parent = nullptr);

} // namespace msg
