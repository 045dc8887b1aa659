#pragma once
// The pieces inside a DataGrid: the sort/filter model, the title row with its filter row,
// the footer row and the find dialog.
#include "platform/grid/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QSortFilterProxyModel>

class QLineEdit;
class QTableView;

namespace grid {

// Filters by the filter row (the text shown contains the typed text, ignoring case), sorts
// by several columns, and shows the values as the columns want them.
class GridProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    struct ColumnInfo {
        QString title;
        int decimals = -1;
        bool checkBox = false;
        Qt::Alignment alignment;
    };
    struct Key {
        int sourceColumn = 0;
        Qt::SortOrder order = Qt::AscendingOrder;
    };

    explicit GridProxy(QObject* parent = nullptr);
    void setColumnInfo(QHash<int, ColumnInfo> info);
    void setFilter(int sourceColumn, const QString& text);
    void setFilters(QHash<int, QString> filters);
    void setKeys(QList<Key> keys);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString textFor(int sourceColumn, const QVariant& v) const;
    QHash<int, ColumnInfo> m_info;
    QHash<int, QString> m_filters;
    QList<Key> m_keys;
};

// Column titles with the sort markers, and the filter row under them.
class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    GridHeader(DataGrid* grid, QTableView* view);
    QSize sizeHint() const override;
    void setFilterVisible(bool visible);
    bool filterVisible() const { return m_filterVisible; }
    int filterHeight() const;
    void rebuildEditors();
    QLineEdit* editor(int logical) const;
    void positionEditors();
    Qt::KeyboardModifiers pressModifiers() const { return m_pressModifiers; }

Q_SIGNALS:
    void filterEdited(int logical, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    DataGrid* m_grid;
    bool m_filterVisible = false;
    int m_filterHeight = 0;
    QHash<int, QLineEdit*> m_editors;
    Qt::KeyboardModifiers m_pressModifiers;
};

// The footer row, drawn under the columns it belongs to.
class FooterBar : public QWidget {
    Q_OBJECT
public:
    explicit FooterBar(DataGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DataGrid* m_grid;
};

class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(DataGrid* grid);
    void refreshColumns();
    void findNext();

private:
    DataGrid* m_grid;
    QLineEdit* m_text = nullptr;
    QComboBox* m_column = nullptr;
    QComboBox* m_match = nullptr;
    QCheckBox* m_case = nullptr;
};

} // namespace grid
