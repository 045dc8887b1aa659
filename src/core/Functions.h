#pragma once
// Every function the operator can open: its place (the frame and component that hold it), its
// right, the recent operation it records and how it opens. Subsystems register the forms they
// build; a function whose form is not registered opens a placeholder tab.
#include "core/Rights.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

class QWidget;

namespace functions {

enum class Open { Docked, Modal, Action };

struct Function {
    QString frame;       // "Purchase", "Sale", "WX", "KC", "Money1", "Form1", "Setup", "Other" or "Menu"
    QString sender;      // the component (or menu item) that opens it
    QString caption;     // the text it is offered with
    rights::Right right; // tested before it opens
    bool records = false; // records (frame, sender, caption) as a recent operation
    Open open = Open::Docked;
    QString formClass;   // the form it opens (registry key)
    QString objectName;  // the docked tab's name
    QString formCaption; // the form's caption (tab text)
    bool waitCursor = true;
};

// Creates a form. Docked forms are plain widgets; modal ones are QDialogs.
using FormFactory = std::function<QWidget*(QWidget* parent)>;
// Runs an action function.
using Action = std::function<void(QWidget* parent)>;

// Thrown when a form class or an action is registered a second time.
class DuplicateRegistration : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class Registry {
public:
    // The registry of the process; app/main.cpp fills it through each subsystem's registerXxx.
    static Registry& instance();
    Registry();

    // Throw DuplicateRegistration when the name is taken.
    void registerForm(const QString& formClass, FormFactory factory);
    FormFactory form(const QString& formClass) const;
    void registerAction(const QString& frame, const QString& sender, Action action);
    Action action(const QString& frame, const QString& sender) const;

    // True when the function opens something: a registered action, or a form (registered, or
    // its placeholder tab when the form is not built yet).
    bool resolves(const Function& f) const;

    // The whole table of functions.
    const QList<Function>& all() const;
    // The function at that place; a component's former name finds the function it stood for.
    const Function* find(const QString& frame, const QString& sender) const;
    QList<const Function*> ofFrame(const QString& frame) const;

private:
    QList<Function> m_functions;
    QHash<QString, FormFactory> m_forms;
    QHash<QString, Action> m_actions;
};

// Where docked forms go (the main window implements it).
class DockHost {
public:
    virtual ~DockHost() = default;
    // Activates the tab of objectName when open; otherwise creates the form and docks it. Null
    // when asked again while that form is still being made (it reads while it opens).
    virtual QWidget* dock(const QString& objectName, const QString& caption, const std::function<QWidget*()>& create) = 0;
};
void setDockHost(DockHost* host);
DockHost* dockHost();

// Opens a function by the pattern: right, cursor, recent operation, form.
void run(const Function& f, QWidget* parent = nullptr);
// Looks the function up by its place; false when there is none.
bool run(const QString& frame, const QString& sender, QWidget* parent = nullptr);

// A tab that says the function is not built yet.
QWidget* placeholder(const Function& f);

} // namespace functions
