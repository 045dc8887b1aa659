#pragma once
// The repair panel "维修管理" (TF_wx, placed in the main window as F_wx1): eleven picture
// buttons laid out as the flow of a repair job over a connector picture; each opens its
// function through the function registry (right, recent operation, docked tab or dialog).
#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

namespace repairintake {

// A button whose face is a picture: normal, hot (under the mouse) and pressed, each drawn here
// with an icon mark and the function's name.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Tone { Blue, Green };
    PictureButton(const QString& name, const QString& face, Tone tone, QWidget* parent);
    QSize sizeHint() const override { return {143, 49}; }
    const QString& face() const { return m_face; }
    // Face 0 normal, 1 hot, 2 pressed.
    const QPixmap& picture(int face) const { return m_pictures[face]; }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    QString m_face;
    QPixmap m_pictures[3];
    bool m_hot = false;
};

} // namespace repairintake

class TF_wx : public QWidget {
    Q_OBJECT
public:
    explicit TF_wx(QWidget* parent = nullptr);
    // The connector picture under the buttons.
    QWidget* Image1;

protected:
    void paintEvent(QPaintEvent*) override;
};
