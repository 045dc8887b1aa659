#pragma once
// The purchasing panel "商品进货" (TF_Purchase, placed in the main window as F_Purchase1): the
// function buttons of the purchasing frame, shortcuts to the registers and the stock query, and
// text links to the purchase reports and the business history.
#include "core/Panels.h"

#include <QLabel>

class QToolButton;

namespace purchasing {

// A text link: a label that reports a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& name, const QString& text, QWidget* parent);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

} // namespace purchasing

class TF_Purchase : public TF_FunctionFrame {
    Q_OBJECT
public:
    explicit TF_Purchase(QWidget* parent = nullptr);
};
