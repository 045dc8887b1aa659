#pragma once
// The SMS window "短信群发": the gateway account and the event templates, the customers to send
// to, the custom mass send and the SMS log. Gateway calls run off the GUI thread while the window
// shows that it is busy.
#include "customers/SmsService.h"

#include <QDialog>
#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace sms {
class SmsGateway;
}

class TF_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS(QWidget* parent = nullptr);
    ~TF_SMS() override;

    enum Page { Settings, Customers, CustomSend, Log };

    QTabWidget* PageControl1;

    // "短信设置"
    QLineEdit* AdvEdit1;   // user
    QLineEdit* AdvEdit2;   // password
    QComboBox* ComboBox1;  // "网通用户", "电信用户"
    QPushButton* BitBtn1;  // "登录"
    QPushButton* BitBtn2;  // "显示余额"
    QPushButton* BitBtn10; // "修改密码"
    QLabel* Label18;       // messages left
    QLabel* LabelPlain;    // kPlainWarning, while the gateway is reached over plain http
    QCheckBox* CheckBox5;  // "软件启动时自动登录"
    QLineEdit* AdvEdit3;   // test number
    QLineEdit* AdvEdit4;   // test text
    QPushButton* BitBtn3;  // "发送"
    QLabel* Label4;        // result of the test send
    struct TemplateSet {
        customers::SmsTemplate kind;
        QCheckBox* check = nullptr;
        QPlainTextEdit* memo = nullptr;
        QPushButton* save = nullptr;
        QPushButton* clear = nullptr;
        QLabel* left = nullptr;  // characters left
        bool strict = false;     // refuses # % & [ ]
    };
    // CheckBox1/Memo1/BitBtn4/BitBtn5 (hysr), CheckBox2/Memo2/BitBtn6/BitBtn7 (hyjf),
    // CheckBox3/Memo3/BitBtn8/BitBtn9 (hyxf), CheckBox4/Memo8/BitBtn11/BitBtn12 (dhjf),
    // CheckBox6/Memo9/BitBtn13/BitBtn14 (khxf).
    std::array<TemplateSet, 5> templates;
    QPlainTextEdit* Memo4; // the placeholders

    // "客户短信群发"
    QComboBox* AdvComboBox2; // customer type
    QLineEdit* Edit3;
    QPushButton* Button10;   // "查询"
    QPushButton* Button12;   // "群发短信"
    grid::DataGrid* DBGridEh1;
    QAction* MenuItem7;      // "只显示有电话的客户"
    QAction* MenuItem4;      // "给当前选中的客户发短信"
    QAction* MenuItem5;      // "给当前查到的所有客户发短信"

    // "自定义短信群发"
    QPlainTextEdit* Memo5;   // numbers
    QLabel* Label12;         // "共有" N "个电话"
    QToolButton* SpeedButton1; // "导入文本文件"
    QToolButton* SpeedButton2; // "导入EXCEL文件"
    QPushButton* Label24;    // "检查手机号"
    QStackedWidget* Notebook1; // page "1" the text, page "2" the result
    QPlainTextEdit* Memo6;   // text
    QLabel* Label22;         // characters left of the text
    QPushButton* Button8;    // "内容检查"
    QPushButton* Button4;    // "发送"
    QPushButton* Button5;    // "退出"
    QPlainTextEdit* Memo7;   // result
    QToolButton* SpeedButton3; // "返回"

    // "短信发送查询"
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QLineEdit* Edit2;
    QPushButton* Button6;      // "查询"
    QToolButton* SpeedButton17; // ranges
    QPushButton* Button7;      // "导出"
    QPushButton* Button9;      // "清除"
    grid::DataGrid* DBGridEh2;

    // Opens on the custom send with these numbers, one per line.
    void showCustomSend(const QStringList& numbers);

    void BitBtn1Click(); // login
    void BitBtn2Click(); // balance
    void BitBtn3Click(); // test send
    void saveTemplate(int index);
    void queryCustomers();
    void takeCurrentNumber();
    void takeAllNumbers();
    void checkNumbers();
    // The content check of the custom text; true when the gateway accepts it.
    bool Get_Str(bool quiet);
    void Button4Click(); // mass send
    void queryLog();
    void setLogRange(customers::LogRange range);

    // True while a gateway call runs.
    bool busy() const { return m_busy; }

    // The server list of a network type (0 "网通用户", 1 "电信用户").
    static std::function<QString(int net)>& serverList();
    // "the connection is not encrypted", under the account while a server is plain http.
    static const QString kPlainWarning;

    // Where the window reports the gateway status ("短信用户登录成功;剩余条数:" N "条").
    static std::function<void(const QString&)>& statusSink();

    // Refused while a gateway call runs.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs call on a worker thread under the busy indicator.
    int callGateway(const std::function<int(sms::SmsGateway&)>& call);
    void selectInMemo(QPlainTextEdit* memo, int from, int length);
    void loadSettings();
    void updateNumberCount();
    void showPlainWarning();

    bool m_busy = false;
    QDate m_today;
};
