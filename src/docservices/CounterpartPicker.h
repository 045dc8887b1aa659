#pragma once
// What the supplier and customer pickers share: a search box, a result grid and the tools
// "查询", "选中", "新增", "修改" and "退出". OK means a record was chosen: it is the grid's current
// row (value()).
#include "masterdata/RegisterCommon.h"

#include <QDialog>

class QLineEdit;
class QToolButton;
namespace grid {
class DataGrid;
struct Column;
}

namespace docservices {

class CounterpartPicker : public QDialog {
    Q_OBJECT
public:
    QLineEdit* AdvEdit1;       // search text
    QToolButton* SpeedButton6; // "查询"
    QToolButton* SpeedButton1; // "选中" (F8)
    QToolButton* SpeedButton2; // "新增" (F9)
    QToolButton* SpeedButton4; // "修改"
    QToolButton* SpeedButton3; // "退出" (Esc)
    grid::DataGrid* DBGridEh1;

    // Runs the search of the box's text.
    void SpeedButton6Click();
    // Closes with OK on the current row; nothing on an empty list.
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton4Click();

    // A field of the chosen (current) row.
    QVariant value(const QString& field) const;
    int rowOf(const QString& code) const;

protected:
    CounterpartPicker(const QString& objectName, const QString& caption, const QString& searchCaption,
                      const QString& searchHint, const QString& codeField, QWidget* parent);
    void setColumns(const QList<grid::Column>& columns);

    virtual masterdata::SearchQuery searchQuery() const = 0;
    // The editor in add mode, or in modify mode for code; true on OK with the record's code.
    virtual bool addRecord(QString& code) = 0;
    virtual bool modifyRecord(const QString& code) = 0;

    // Opens the list on query (kept as the last statement) with the row of code current when
    // listed, else the first.
    void openList(const masterdata::SearchQuery& query, const QString& code = {});
    // The last statement again.
    void reopen(const QString& code);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchKey();
    QString m_codeField;
    masterdata::SearchQuery m_last;
};

} // namespace docservices
