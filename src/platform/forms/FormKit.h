#pragma once
// The pieces every window of the system is built from: widgets carrying their component names,
// the system's button captions, caption/box rows, button rows, keys, the wait cursor and the
// guarded save.
#include <QGridLayout>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <initializer_list>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QHBoxLayout;
class QKeySequence;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace formkit {

// Button captions of the system.
inline const QString kSaveF5 = QStringLiteral("保存(F5)");
inline const QString kConfirmF5 = QStringLiteral("确定(F5)");
inline const QString kExitEsc = QStringLiteral("退出(Esc)");
inline const QString kSave = QStringLiteral("保存");
inline const QString kConfirm = QStringLiteral("确定");
inline const QString kExit = QStringLiteral("退出");

// A push button that is never a default button: Enter in a box clicks nothing by itself; Enter
// with the focus on the button clicks it.
QPushButton* button(QWidget* parent, const QString& name, const QString& caption);
// "退出(Esc)" or "退出": closes dialog as Esc does. It sits on parent (a page), else on dialog.
QPushButton* exitButton(QDialog* dialog, const QString& name, const QString& caption = kExitEsc, QWidget* parent = nullptr);
QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text);
QLabel* label(QWidget* parent, const QString& name, const QString& text);
QLineEdit* edit(QWidget* parent, const QString& name);
// Shows "*" for each character.
QLineEdit* passwordEdit(QWidget* parent, const QString& name);
QCheckBox* check(QWidget* parent, const QString& name, const QString& caption);
// A pick-only list that never gets narrower than its widest entry (up to kWidestComboText
// pixels of text): a layout short of room squeezes its neighbours, not the list to its arrow.
QComboBox* combo(QWidget* parent, const QString& name);
inline constexpr int kWidestComboText = 220;
// The same for a list made elsewhere; it follows its entries as they change.
void fitToItems(QComboBox* box);
// Today, shown "yyyy-MM-dd", with a calendar drop-down.
QDateEdit* dateEdit(QWidget* parent, const QString& name);
// A read-only list: whole rows, one at a time, the last column stretched.
QTableWidget* listGrid(QWidget* parent, const QString& name, const QStringList& titles);
// Sizes the list's columns to their titles and the texts they hold (a long text is cut at 240
// pixels, never a title), and the list to show every column, as far as maxWidth.
void fitListToTitles(QTableWidget* grid, int maxWidth);

// Every dialog shown from now on is at least as wide as its title bar needs to show its title
// whole (the title, the program's name the desktop adds after it, the icon and the buttons), as
// far as the screen allows. Installed once, by the program at start.
void keepTitlesWhole();
// The width a window needs for its title bar (the estimate keepTitlesWhole uses).
int titleBarWidth(const QWidget* window);

// Widgets side by side: the left ones, a stretch, the right ones.
QHBoxLayout* row(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);
// Buttons at the right end of a row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> right);

// Caption/box rows: the caption in the first column, the box in the second, and an optional
// widget after the box (a "…" button, a unit) in the third; the box spans both when there is none.
class Rows {
public:
    // The boxes Rows makes belong to owner. OnOwner sets the grid on owner; Nested leaves it to
    // the caller to place layout() inside another layout.
    enum Place { OnOwner, Nested };
    explicit Rows(QWidget* owner, Place place = OnOwner);
    QGridLayout* layout() const { return m_grid; }

    Rows& add(const QString& caption, QWidget* box, QWidget* after = nullptr);
    Rows& add(QWidget* caption, QWidget* box, QWidget* after = nullptr);
    // A box under the boxes (a check box), with an optional widget after it.
    Rows& under(QWidget* box, QWidget* after = nullptr);
    Rows& under(QLayout* boxes);
    // Across every column.
    Rows& across(QWidget* w);
    Rows& across(QLayout* l);

    // A named edit with its caption.
    QLineEdit* edit(const QString& name, const QString& caption);
    QLineEdit* passwordEdit(const QString& name, const QString& caption);

private:
    QGridLayout* m_grid;
    QWidget* m_owner;
    int m_next = 0;
};

// key clicks target while its window is active (F5 on "保存(F5)"), or runs action.
void onKey(QWidget* window, const QKeySequence& key, QAbstractButton* target);
void onKey(QWidget* window, const QKeySequence& key, std::function<void()> action);
// Takes the edit in progress in form before a save, post or print reads it, however the command
// came (function key, toolbar, button, menu): the open cell editors of the window's grids hand
// over what was typed, and the box of form that holds the focus finishes its edit as when the
// operator leaves it (its own handlers run: a money box recomputes what follows from it). The
// focus then goes to then, else back to the box. False when the box refused its text (a message
// was shown meanwhile, or its handler put the focus back on it): the box keeps the focus and the
// command does not run.
bool takeEdit(QWidget* form, QWidget* then = nullptr);

// Enter (either key) in from moves the focus to to; with no to, to the next box of the tab order.
void enterMovesTo(QWidget* from, QWidget* to = nullptr);
// Gives to the focus as a key of the keyboard does (Enter, F5): to shows its focus as after Tab,
// a button its focus frame.
void focusByKey(QWidget* to);

// A panel over a form (a line editor) hides when the focus goes to another control of its
// window; a dialog shown over it leaves it as it is.
void hideWhenFocusLeaves(QWidget* panel);

// Esc without modifiers closes the window; true when it did (the key is then used up).
bool closedOnEscape(QWidget* window, QKeyEvent* event);
// Enter (either key) in from clicks target.
void enterClicks(QWidget* from, QAbstractButton* target);

// The wait cursor for the scope's life, or until done().
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor() { done(); }
    void done();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_on = true;
};

// The text for the operator: the driver's text of a database error, money::OutOfRange's text of a
// figure beyond Fixed4, else what().
QString errorText(const std::exception& e);

// Runs work under the wait cursor. An E it throws is caught and its text handed to failed after
// the cursor is gone, so no message box shows under a wait cursor. True when work finished.
template <class E = std::exception, class Work, class Failed>
bool waiting(Work&& work, Failed&& failed)
{
    try {
        WaitCursor wait;
        work();
    } catch (const E& e) {
        failed(errorText(e));
        return false;
    }
    return true;
}

// A save: work under the wait cursor; a failure shows "保存失败" with the driver's text and
// returns false, the window and its entry left as they were for the operator to correct.
bool guardedSave(QWidget* parent, const std::function<void()>& work);

} // namespace formkit
