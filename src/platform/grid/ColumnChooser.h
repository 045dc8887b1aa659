#pragma once
// The column chooser "设置显示列": the column titles with a tick for each visible column.
#include <QDialog>
#include <QList>
#include <QStringList>

class QListWidget;

namespace grid {

class TF_SeTtitle : public QDialog {
    Q_OBJECT
public:
    TF_SeTtitle(const QStringList& titles, const QList<bool>& visible, QWidget* parent = nullptr);
    // The ticks in the order of the titles.
    QList<bool> ticks() const;
    QListWidget* CheckListBox1() const { return m_list; }

private:
    QListWidget* m_list = nullptr;
};

} // namespace grid
