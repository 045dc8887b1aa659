#pragma once
// The shortcut panel (shortcuts and recent operations, table Often) and its editor.
#include <QDialog>
#include <QTreeWidget>
#include <QWidget>

class QGroupBox;
class QLabel;

class TF_Often : public QWidget {
    Q_OBJECT
public:
    explicit TF_Often(QWidget* parent = nullptr);

    void LoadRecentButtons();
    void LoadShortcutButtons();
    // Frees the panel buttons of that kind: 1 shortcuts, 2 recent operations.
    void ClearOftenButtons(int tag);
    void editShortcuts();   // Label1 "自定义快捷键..."
    void clearRecent();     // Label2 "清除所有操作"

    QGroupBox* AdvPanel1;
    QGroupBox* AdvPanel2;

private:
    void addButton(QGroupBox* panel, int tag, const QString& name, const QString& caption, const QString& frame,
                   const QString& sender, const QRect& geometry);
};

// A list of functions (caption, frame, component) that accepts rows dragged from another list.
class OftenList : public QTreeWidget {
    Q_OBJECT
public:
    explicit OftenList(QWidget* parent = nullptr);
Q_SIGNALS:
    void droppedFrom(QTreeWidget* source);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

// "自定义快捷键": at most 15 shortcuts chosen from the catalogue.
class TF_Often_Custom : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxShortcuts = 15;
    explicit TF_Often_Custom(QWidget* parent = nullptr);

    void addSelected();    // SpeedButton1
    void removeSelected(); // SpeedButton2
    void save();           // Button1

    OftenList* ListView1;
    OftenList* ListView2;
};
