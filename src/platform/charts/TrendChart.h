#pragma once
// "价格走势图": the modal line chart that the analysis windows fill. A caller creates it, sets
// the title, adds the points in order (value, label on the horizontal axis, colour), shows it
// with exec() and frees it. Points whose labels repeat (two receipts on one day) keep their
// own places.
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

class QBarCategoryAxis;
class QChart;
class QChartView;
class QLineSeries;
class QValueAxis;

class TF_p_jjfx_tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_p_jjfx_tb(QWidget* parent = nullptr);

    QChartView* view;
    QChart* Chart3;
    QLineSeries* BarSeries2; // red, values as marks, no symbols

    void setTitle(const QString& title);
    void addPoint(double value, const QString& label, const QColor& color);

    int pointCount() const;
    double pointValue(int index) const;
    QString pointLabel(int index) const;
    QColor pointColor(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
    QStringList m_labels;
    QSet<QString> m_categories;
    QList<QColor> m_colors;
    double m_low = 0;
    double m_high = 0;
};
