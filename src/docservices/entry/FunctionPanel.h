#pragma once
// A subsystem's function panel: the frame's own buttons (with their hints), shortcut buttons to
// other frames' functions, and a box of text links that run functions of the registry.
#include "core/Panels.h"

#include <QLabel>

namespace docentry {

// A text link: a label that reports a click, or Space or Enter while it has the focus.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& name, const QString& text, QWidget* parent);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

struct PanelSetup {
    struct Hint {
        const char* button;
        const char* hint;
    };
    // A button or a link running (frame, sender) of the function registry.
    struct Target {
        const char* name;
        const char* text;
        const char* hint; // buttons only
        const char* frame;
        const char* sender;
    };
    const char* frame;
    const char* title;
    const char* objectName;
    const char* styleName; // the class name the background style applies to
    QList<Hint> hints;
    QList<Target> shortcuts;
    QList<Target> links;
};

class FunctionPanel : public TF_FunctionFrame {
    Q_OBJECT
protected:
    FunctionPanel(const PanelSetup& setup, QWidget* parent);
};

} // namespace docentry
