#pragma once
// The small dialogs of the SMS window: "修改密码" (the gateway account's password) and the two
// "导入手机号" dialogs (phone numbers from a text file, or from one column of an Excel sheet).
// Each is created by its button in the SMS window, shown modally and freed. On OK the caller
// takes Memo1's text, trimmed, as the number list.
#include "platform/excel/ExcelReader.h"

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace customers {

// The text of a phone-number file: valid UTF-8 (a byte-order mark dropped) as UTF-8, anything
// else as GBK.
QString phoneFileText(const QByteArray& bytes);
// The lines of a phone-number file's text (line breaks CR LF, LF or CR) without those that hold
// a control character or U+FFFD (imports::badCharacterAt), joined by LF; their numbers (from 1)
// in refusedLines.
QString keptPhoneLines(const QString& text, QList<int>* refusedLines);
// The lines of a number list as the memo counts them: 0 for an empty text, a last line break
// starts no line.
int phoneLineCount(const QString& text);

// One column of a sheet read as a number list: rows from 1 to the first empty cell (at most
// 65,535), each cell trimmed. A formula cell without a result is no number, nor is a cell holding
// a control character or U+FFFD: its row is refused and the reading goes on.
struct PhoneColumn {
    QStringList numbers;
    QList<int> refusedRows; // formulas without a result
    QList<int> badTextRows; // control characters
};
PhoneColumn readPhoneColumn(const std::function<QString(int row, int col)>& cell, int column);
// What the operator is told of the refused rows; empty when none was refused.
QString refusedPhoneRowsText(const QList<int>& rows);
// The same for rows (lines of a text file) refused for a control character.
QString badPhoneRowsText(const QList<int>& rows);

} // namespace customers

// "修改密码": the new password goes to the gateway (SkModifyPwd) and, when the gateway took it,
// sealed into SMS_SYS.SMS_Pass and into the login state. Closes after any outcome but a refused entry.
class TF_SMS_Pass : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Pass(QWidget* parent = nullptr);

    QLineEdit* Edit3; // old password
    QLineEdit* Edit4; // new password
    QLineEdit* Edit5; // repeated
    QPushButton* Button5; // "确认修改"

    void Button5Click();
};

// "导入手机号" from a text file.
class TF_SMS_Txt : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Txt(QWidget* parent = nullptr);

    QToolButton* SpeedButton1; // "选择文件"
    QRadioButton* RadioButton1; // "回车"
    QRadioButton* RadioButton2; // "逗号(,)"
    QRadioButton* RadioButton3; // "分号(;)"
    QRadioButton* RadioButton4; // "空格( )"
    QRadioButton* RadioButton5; // "其它"
    QLineEdit* Edit1;           // the other separator
    QPlainTextEdit* Memo1;
    QLabel* Label12;            // "共有N个电话"
    QPushButton* Button1;       // "确定"
    QPushButton* Button2;       // "退出"

    // What "选择文件" does once a file is chosen. False, with a message, when it cannot be read.
    bool loadFile(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void split(const QString& separator);
    QString m_loaded; // trimmed content of the file
};

// "导入手机号" from one column of the first sheet of a workbook.
class TF_SMS_Excel : public QDialog {
    Q_OBJECT
public:
    explicit TF_SMS_Excel(QWidget* parent = nullptr);

    QToolButton* SpeedButton1; // "选择文件"
    QLineEdit* AdvEdit1;       // column number, default "1"
    QPlainTextEdit* Memo1;
    QLabel* Label12;           // "共有N个电话"
    QPushButton* Button1;      // "确定"
    QPushButton* Button2;      // "退出"

    // What "选择文件" does once a file is chosen: opens the workbook and reads the column.
    bool loadFile(const QString& path);
    // Reads the column of AdvEdit1 from the open workbook; nothing when none is open, or when the
    // column is empty or 0. Runs when a workbook is opened and when the column is chosen (Enter in
    // AdvEdit1, or leaving it changed), not while it is typed.
    void readNumbers();
    // Without the workbook reader the dialog does not open.
    int exec() override;

private:
    excel::Workbook m_book;
    bool m_available = true;
};
