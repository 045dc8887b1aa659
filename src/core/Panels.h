#pragma once
// The function frames of the home tab and the settings panel "其它设置".
#include <QDialog>
#include <QWidget>

// A frame of function buttons, one per function of the frame, named after its component.
class QGridLayout;

class TF_FunctionFrame : public QWidget {
    Q_OBJECT
public:
    TF_FunctionFrame(const QString& frame, const QString& title, QWidget* parent = nullptr);
    const QString& frame() const { return m_frame; }
    // Clicks the component of that name, as the operator would.
    bool clickComponent(const QString& name);

protected:
    // Hides the button of that name; the others close up in their order, four a row.
    void hideButton(const QString& name);
    // Hides it so and deletes it.
    void removeButton(const QString& name);

private:
    QGridLayout* m_grid = nullptr;
    QString m_frame;
};

// The master-data panel.
class TF_Setup : public TF_FunctionFrame {
    Q_OBJECT
public:
    explicit TF_Setup(QWidget* parent = nullptr);
};

// The settings panel "其它设置".
class TF_Set_Other : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Other(QWidget* parent = nullptr);
};

namespace functions {
class Registry;
}

// Registers the forms and actions of the core; throws functions::DuplicateRegistration when
// called twice on the same registry.
void registerCore(functions::Registry& r);
