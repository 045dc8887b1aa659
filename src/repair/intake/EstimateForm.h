#pragma once
// TF_wx_Quotations "估价单": one repair customer and vehicle, the labour lines to do and the
// parts to replace with their estimated prices, saved through saveEstimate (RepairSheets.h).
#include "platform/forms/UnsavedWork.h"
#include "repair/intake/RepairSheetParts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class FixedEdit;
}

namespace repairintake {
struct LabourPanel;
struct PartPanel;
}

class TF_wx_Quotations : public QWidget, public formkit::UnsavedWork {
    Q_OBJECT
public:
    explicit TF_wx_Quotations(QWidget* parent = nullptr);
    ~TF_wx_Quotations() override;

    repairintake::CustomerSide* customer; // AdvEdit1 … AdvEdit4, AdvComboBox1, Panel6
    QLineEdit* AdvEdit5;                  // "品牌车型："
    QComboBox* AdvComboBox3;              // "维修类别："
    QToolButton* SpeedButton13;           // "编辑维修类别"
    QDateTimeEdit* AdvDateTimePicker1;    // "进厂时间："
    QDateTimeEdit* AdvDateTimePicker2;    // "预交车时："
    QLineEdit* AdvEdit18;                 // "现存油量："
    QLineEdit* AdvEdit19;                 // "进厂里程："
    QLineEdit* AdvEdit20;                 // "发动机号："
    QLineEdit* AdvEdit21;                 // "车架号："
    QLineEdit* AdvEdit22;                 // "送修人电话："
    QLineEdit* AdvEditBtn1;               // "故障描述："
    QToolButton* AdvEditBtn1Button;       // shows or hides the fault list
    QToolButton* SpeedButton15;           // "编辑故障描述"
    QDateEdit* DateTimePicker2;           // "单据日期："
    QLineEdit* AdvEdit12;                 // "单据号码："
    QLineEdit* AdvEdit7;                  // "配件估价："
    QLineEdit* AdvEdit8;                  // "工时估价："
    widgets::FixedEdit* AdvEdit9;         // "其它费用："
    QLineEdit* AdvEdit10;                 // "合计费用："
    QLineEdit* AdvEdit6;                  // "备注说明："
    QComboBox* AdvComboBox2;              // "经办人："
    QPushButton* Button1;                 // "保存(F5)"
    QPushButton* Button2;                 // "退出(Esc)"
    QPushButton* Button3;                 // "打印估价单"
    QCheckBox* CheckBox2;                 // "保存后打印单据"
    QTabWidget* PageControl1;             // "维修项目", "待换配件"
    // Labour tab.
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton7;
    QLineEdit* AdvEdit24; // "维修代码(F2)："
    grid::DataGrid* DBGridEh2;
    QFrame* Panel1;
    widgets::FixedEdit* AdvEdit16; // hours
    widgets::FixedEdit* AdvEdit17; // fee per hour
    QLineEdit* AdvEdit26;          // labour fee, read only
    widgets::FixedEdit* AdvEdit27; // discount rate
    QPushButton* SpeedButton11;
    QPushButton* SpeedButton12;
    // Parts tab.
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QLineEdit* AdvEdit25; // "配件编码(F2)："
    grid::DataGrid* DBGridEh1;
    QFrame* Panel3;
    widgets::FixedEdit* AdvEdit13; // price
    widgets::FixedEdit* AdvEdit14; // quantity
    QLineEdit* AdvEdit15;          // total, read only
    widgets::FixedEdit* AdvEdit23; // discount rate
    QPushButton* SpeedButton8;
    QPushButton* SpeedButton9;
    QToolButton* SpeedButton10; // "选择其它价格"
    // Fault list.
    QFrame* Panel5;
    QListWidget* CheckListBox1;
    QPushButton* SpeedButton17;
    QPushButton* SpeedButton18;

    money::Money PartsRate = money::Money::fromInt(1);
    money::Money LabourRate = money::Money::fromInt(1);
    QString& CustomerId() const { return customer->CustomerId; }

    const QList<repairintake::EstimatePartLine>& parts() const { return m_parts; }
    const QList<repairintake::LabourLine>& labour() const { return m_labour; }

    QString NextEstimateNumber() const;
    void NewEstimate();
    void FillVehicle(const repairintake::Vehicle& vehicle);
    // "保存(F5)": the checks, the unregistered-plate question, then SaveEstimate.
    void save();
    bool SaveEstimate();
    // "打印估价单": the preview of the form as it stands.
    void printEstimate();
    // The estimate as the form shows it.
    repairintake::EstimateDoc document() const;

    // The plate box was left with a text.
    void plateExit();
    void addLabour();
    void labourByCode();
    void modifyLabour();
    void confirmLabour();
    void deleteLabour();
    void addParts();
    void partByCode();
    void modifyPart();
    void confirmPart();
    void deletePart();
    void otherPrice();
    // Typed over a grid cell (the line's index, the field, the text as typed).
    void labourTyped(int line, const QString& field, const QString& text);
    void partTyped(int line, const QString& field, const QString& text);
    // The price column's "...": another stored price for the line.
    void gridPrice(int line);
    void toggleFaults();
    void confirmFaults();
    void addCategory();
    void addFault();

    QString unsavedQuestion() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    repairintake::LabourPanel labourPanel();
    repairintake::PartPanel partPanel();
    void build();
    void customerTaken(const repairintake::RepairCustomer& c);
    void showParts();
    void showLabour();
    void totals();
    void labourPanelFee();
    void partPanelTotal();
    grid::RowsModel* m_partRows;
    grid::RowsModel* m_labourRows;
    QList<repairintake::EstimatePartLine> m_parts;
    QList<repairintake::LabourLine> m_labour;
    bool m_fromPlate = false; // the plate lookup switches the customer
};
