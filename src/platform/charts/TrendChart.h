#pragma once
// "价格走势图": the modal line chart that the analysis windows fill. A caller creates it, sets
// the title, adds the points in order (value, label on the horizontal axis, colour), shows it
// with exec() and frees it. Points whose labels repeat (two receipts on one day) keep their
// own places. Drawn by the chart module's trend view ("Chart3").
#include <QDialog>
#include <QList>
#include <QString>

namespace charts {
class TrendView;
}

class TF_p_jjfx_tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_p_jjfx_tb(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void addPoint(double value, const QString& label, const QColor& color);

    int pointCount() const { return int(m_labels.size()); }
    double pointValue(int index) const;
    QString pointLabel(int index) const { return m_labels.value(index); }
    QColor pointColor(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    charts::TrendView* m_view = nullptr; // null without the module
    QString m_title;
    QStringList m_labels;
    QList<double> m_values;
    QList<QColor> m_colors;
};
