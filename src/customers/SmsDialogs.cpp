/*
 * Implements a password-change dialog and two dialogs that collect phone numbers into an editable
 * memo. A text file is decoded, stripped of unreadable lines and then optionally split by a
 * separator; a workbook is read down one column. Both import dialogs get their common widgets from
 * importParts, and each change of the memo refreshes the count shown below it. Refused lines or
 * rows are gathered during reading and reported after the memo has been filled. The password
 * dialog checks its entries locally, then changes the gateway's password, and only afterwards
 * stores the new one.
 */
#include "customers/SmsDialogs.h"

#include "customers/SmsService.h"

#include "core/DataModule.h"
#include "masterdata/ImportRunner.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/sms/SmsBusy.h"
#include "platform/sms/SmsGateway.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QToolButton>
#include <QVBoxLayout>

namespace customers {

QString phoneFileText(const QByteArray& bytes)
{
    // Stateless makes a multi-byte character cut off at the end of the data an error, where a
    // stateful decoder would wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy result; assigning it to a QString runs the conversion, so hasError()
    // below has something to report.
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    // UTF-8 has to be tried first because its rules are strict: GBK text seldom passes as UTF-8,
    // whereas GBK would turn much UTF-8 text into wrong characters without complaint. Plain digits
    // read the same in both.
    QStringDecoder gbk("GBK");
    return gbk.decode(bytes);
}

int phoneLineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Breaks plus one, less one for a final break: "a\nb\n" has two breaks and gives 2. Blank
    // lines inside the text count too, so "a\n\nb" gives 3.
    int n = int(t.count(QLatin1Char('\n'))) + 1;
    if (t.endsWith(QLatin1Char('\n')))
        --n;
    return n;
}

PhoneColumn readPhoneColumn(const std::function<QString(int, int)>& cell, int column)
{
    PhoneColumn out;
    // Rows are numbered from 1, and a heading in row 1 is taken like any other text. The upper
    // limit ends the loop for a column that never shows an empty cell.
    for (int row = 1; row <= 65535; ++row) {
        const QString value = cell(row, column).trimmed();
        // The first blank cell ends the list, so numbers below a gap are not read. A refused cell
        // is not blank and does not stop the loop.
        if (value.isEmpty())
            break;
        // The missing result is tested first, so each refused row lands in just one of the two
        // lists.
        if (excel::isNoResult(value))
            out.refusedRows << row;
        else if (imports::badCharacterAt(value) >= 0)
            out.badTextRows << row;
        else
            out.numbers << value;
    }
    return out;
}

QString keptPhoneLines(const QString& text, QList<int>* refusedLines)
{
    QString t = text;
    // CR LF must be folded before single CRs. The other way round each CR LF would become two
    // breaks, adding blank lines and shifting the reported line numbers.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    QStringList kept;
    const QStringList lines = t.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (imports::badCharacterAt(lines.at(i)) < 0)
            kept << lines.at(i);
        else if (refusedLines)
            *refusedLines << int(i + 1);
    }
    return kept.join(u'\n');
}

namespace {

// "第3、7行", "第1、2、…、20等25行".
QString rowsNamed(const QList<int>& rows)
{
    constexpr int kNamed = 20;
    QStringList named;
    // Up to 20 rows are all named; from 21 on the first 20 are named and the total follows.
    for (int i = 0; i < rows.size() && i < kNamed; ++i)
        named << QString::number(rows[i]);
    const QString more = rows.size() > kNamed ? QStringLiteral("等%1行").arg(rows.size()) : QStringLiteral("行");
    return QStringLiteral("第") + named.join(QStringLiteral("、")) + more;
}

} // namespace

QString refusedPhoneRowsText(const QList<int>& rows)
{
    if (rows.isEmpty())
        return {};
    return rowsNamed(rows) + QStringLiteral("是没有计算结果的公式，未导入；请在电子表格程序中重新计算并保存后再导入");
}

QString badPhoneRowsText(const QList<int>& rows)
{
    if (rows.isEmpty())
        return {};
    return rowsNamed(rows) + QStringLiteral("的号码含有控制字符或无法识别的字符，未导入");
}

namespace {

QString countText(const QPlainTextEdit* memo)
{
    return QStringLiteral("共有%1个电话").arg(phoneLineCount(memo->toPlainText()));
}

// The parts both import dialogs share: "选择文件" (opens the file dialog with filter, then load),
// the options row, Memo1 with its count Label12, "确定" and "退出".
struct ImportParts {
    QToolButton* chooser;
    QPlainTextEdit* memo;
    QLabel* count;
    QPushButton* ok;
    QPushButton* exit;
};

// Builds the shared widgets and layout inside dialog, which then owns them, the options layout
// included. The caller creates its option widgets beforehand and copies the returned pointers into
// its own members. load runs only on a later click, so it may use those members although they are
// not yet set during this call.
ImportParts importParts(QDialog* dialog, const QString& objectName, QLayout* options, const QString& filter,
                        std::function<void(const QString&)> load)
{
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(QStringLiteral("导入手机号"));
    ImportParts p;
    p.chooser = formkit::toolButton(dialog, QStringLiteral("SpeedButton1"), QStringLiteral("选择文件"));
    p.memo = new QPlainTextEdit(dialog);
    p.memo->setObjectName(QStringLiteral("Memo1"));
    p.memo->setTabChangesFocus(true);
    p.memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    p.count = formkit::label(dialog, QStringLiteral("Label12"), countText(p.memo));
    p.ok = formkit::button(dialog, QStringLiteral("Button1"), formkit::kConfirm);
    p.exit = formkit::exitButton(dialog, QStringLiteral("Button2"), formkit::kExit);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(formkit::row({p.chooser}, {}));
    layout->addLayout(options);
    layout->addWidget(p.memo);
    layout->addLayout(formkit::row({p.count}, {p.ok, p.exit}));
    // p is captured by value because it is a local of this function; the widgets it points to live
    // as long as the dialog. Every setPlainText on the memo also comes through here, so loaders
    // need not update the count.
    QObject::connect(p.memo, &QPlainTextEdit::textChanged, dialog, [p] { p.count->setText(countText(p.memo)); });
    QObject::connect(p.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(p.chooser, &QToolButton::clicked, dialog, [dialog, filter, load] {
        const QString path = files::openFile(dialog, QString(), filter);
        // An empty path means the file choice was cancelled; the current list then stays as it is.
        if (!path.isEmpty())
            load(path);
    });
    return p;
}

} // namespace

} // namespace customers

using namespace customers;

// ---- 修改密码 ----

TF_SMS_Pass::TF_SMS_Pass(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SMS_Pass"));
    setWindowTitle(QStringLiteral("修改密码"));
    formkit::Rows rows(this, formkit::Rows::Nested);
    Edit3 = rows.passwordEdit(QStringLiteral("Edit3"), QStringLiteral("原始密码："));
    Edit4 = rows.passwordEdit(QStringLiteral("Edit4"), QStringLiteral("新 密 码："));
    Edit5 = rows.passwordEdit(QStringLiteral("Edit5"), QStringLiteral("确认密码："));
    rows.across(formkit::label(this, QStringLiteral("Label4"), QStringLiteral("修改密码之前请先确认用户状态为已登录")));
    Button5 = formkit::button(this, QStringLiteral("Button5"), QStringLiteral("确认修改"));
    auto* exit = formkit::exitButton(this, QStringLiteral("Button6"), formkit::kExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows.layout());
    layout->addLayout(formkit::buttonRow({Button5, exit}));
    formkit::enterMovesTo(Edit3, Edit4);
    formkit::enterMovesTo(Edit4, Edit5);
    formkit::enterClicks(Edit5, Button5);
    connect(Button5, &QPushButton::clicked, this, &TF_SMS_Pass::Button5Click);
}

void TF_SMS_Pass::Button5Click()
{
    const QString oldPass = Edit3->text().trimmed();
    const QString newPass = Edit4->text().trimmed();
    const QString again = Edit5->text().trimmed();
    // Shows the reason and puts the cursor into the field to correct. The callers return with it,
    // so the dialog stays open and the gateway is not called.
    const auto refuse = [this](const QString& text, QLineEdit* focus) {
        msg::info(text, msg::kInfoCaption, this);
        focus->setFocus();
    };
    if (oldPass.isEmpty())
        return refuse(QStringLiteral("原始密码不能为空！"), Edit3);
    // Both fields must be empty for this message. If just one is, the comparison that follows
    // catches it as a mismatch.
    if (newPass.isEmpty() && again.isEmpty())
        return refuse(QStringLiteral("新密码不能为空，请重新输入！"), Edit4);
    if (newPass != again)
        return refuse(QStringLiteral("两次输入的密码不相同，请重新输入！"), Edit4);
    // The old password is compared with the one held in the login state, so a wrong entry is
    // turned down without a gateway call.
    if (oldPass != loginState().SmsPassword)
        return refuse(QStringLiteral("原始密码不能正确，请重新输入！"), Edit3);

    // The gateway goes first: if it refuses, neither the database nor the login state has been
    // touched.
    const int code = sms::busyCall(this, [&] { return sms::gateway()->SkModifyPwd(newPass); });
    if (code == sms::kOk) {
        // The gateway has the new password now: a failure to store it is reported as such.
        try {
            // The database receives the sealed form, the login state the plain one. The login
            // state is updated second, so it changes only when the write did not throw.
            customers::writeSmsPassword(DM()->ADOConnection1(), TDM::sealSmsPassword(newPass));
            loginState().SmsPassword = newPass;
            msg::info(QStringLiteral("修改密码成功！请保管好您的帐号和密码，以免被盗用或丢失！"), msg::kInfoCaption, this);
        } catch (const std::exception& e) {
            msg::saveFailed(formkit::errorText(e), this);
        }
    } else if (code == sms::kNotLoggedIn) {
        msg::info(QStringLiteral("用户还未登录，请先登录！"), msg::kInfoCaption, this);
    } else {
        msg::info(QStringLiteral("出现异常！请查询网络！"), msg::kInfoCaption, this);
    }
    // Reached after every gateway outcome, failures included, so an accepted result does not tell
    // the caller that the password was changed.
    accept();
}

// ---- 导入手机号: text file ----

TF_SMS_Txt::TF_SMS_Txt(QWidget* parent) : QDialog(parent)
{
    const auto radio = [this](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("回车"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("逗号(,)"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("分号(;)"));
    RadioButton4 = radio("RadioButton4", QStringLiteral("空格( )"));
    RadioButton5 = radio("RadioButton5", QStringLiteral("其它"));
    RadioButton1->setChecked(true);
    Edit1 = formkit::edit(this, QStringLiteral("Edit1"));
    // The radio buttons and Edit1 must exist by now, since the options row is built from them.
    const ImportParts p = importParts(this, QStringLiteral("F_SMS_Txt"),
                                      formkit::row({RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, Edit1}, {}),
                                      QStringLiteral("*.txt"), [this](const QString& path) { loadFile(path); });
    SpeedButton1 = p.chooser;
    Memo1 = p.memo;
    Label12 = p.count;
    Button1 = p.ok;
    Button2 = p.exit;

    connect(RadioButton1, &QRadioButton::clicked, this, [this] { split({}); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { split(QStringLiteral(",")); });
    connect(RadioButton3, &QRadioButton::clicked, this, [this] { split(QStringLiteral(";")); });
    connect(RadioButton4, &QRadioButton::clicked, this, [this] { split(QStringLiteral(" ")); });
    // Choosing the free separator only moves the cursor to its box; the split follows when the box
    // loses focus, in eventFilter.
    connect(RadioButton5, &QRadioButton::clicked, this, [this] { Edit1->setFocus(); });
    // Installed last because the filter ends in split, which writes to Memo1.
    Edit1->installEventFilter(this);
}

bool TF_SMS_Txt::loadFile(const QString& path)
{
    QFile file(path);
    // On failure the memo and m_loaded keep what an earlier file left there.
    if (!file.open(QIODevice::ReadOnly)) {
        msg::info(file.errorString(), msg::kInfoCaption, this);
        return false;
    }
    QList<int> refused;
    const QString text = keptPhoneLines(phoneFileText(file.readAll()), &refused);
    Memo1->setPlainText(text);
    // Kept unsplit, so that each choice of separator starts from the file's content and not from
    // the result of the previous choice.
    m_loaded = text.trimmed();
    if (!refused.isEmpty())
        msg::info(badPhoneRowsText(refused), msg::kInfoCaption, this);
    return true;
}

void TF_SMS_Txt::split(const QString& separator)
{
    // Starts from the loaded text, which discards edits made in the memo. For "138,139" a comma
    // gives two lines; a semicolon chosen next gives the single line "138,139" again.
    QString text = m_loaded;
    // Replacing an empty string would insert a break around every character, so an empty separator
    // just shows the loaded text again.
    if (!separator.isEmpty())
        text.replace(separator, QStringLiteral("\n"));
    Memo1->setPlainText(text);
}

bool TF_SMS_Txt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut)
        split(Edit1->text());
    // The event is passed on, so the line edit still does its own focus handling.
    return QDialog::eventFilter(watched, event);
}

// ---- 导入手机号: workbook ----

TF_SMS_Excel::TF_SMS_Excel(QWidget* parent) : QDialog(parent)
{
    AdvEdit1 = formkit::edit(this, QStringLiteral("AdvEdit1"));
    // 0 passes the validator but readNumbers ignores it, leaving the memo unchanged.
    AdvEdit1->setValidator(new QIntValidator(0, 16384, AdvEdit1));
    AdvEdit1->setText(QStringLiteral("1"));
    const ImportParts p = importParts(this, QStringLiteral("F_SMS_Excel"),
                                      formkit::row({formkit::label(this, QStringLiteral("Label1"), QStringLiteral("选择的EXCEL文件中第")), AdvEdit1,
                                                    formkit::label(this, QStringLiteral("Label2"), QStringLiteral("列为要导入的手机号"))},
                                                   {}),
                                      QStringLiteral("*.xls;*.xlsx (*.xls *.xlsx)"), [this](const QString& path) { loadFile(path); });
    SpeedButton1 = p.chooser;
    Memo1 = p.memo;
    Label12 = p.count;
    Button1 = p.ok;
    Button2 = p.exit;
    // Read once the column is chosen (Enter, or leaving the box), not at every key typed.
    connect(AdvEdit1, &QLineEdit::editingFinished, this, &TF_SMS_Excel::readNumbers);

    // Workbooks are read through an external program. A constructor cannot return a refusal, so
    // the result is kept in m_available, and exec answers Rejected without showing the dialog.
    const QFileInfo reader(excel::Workbook::readerProgram());
    if (!reader.isFile() || !reader.isExecutable()) {
        m_available = false;
        msg::info(QStringLiteral("您没有安装Excell,不能进行导入操作"), msg::kQuestionCaption, this);
    }
}

int TF_SMS_Excel::exec()
{
    return m_available ? QDialog::exec() : QDialog::Rejected;
}

bool TF_SMS_Excel::loadFile(const QString& path)
{
    bool ok = false;
    formkit::waiting([&] { ok = m_book.open(path); }, [](const QString&) {});
    if (!ok) {
        // The failure text is fetched before close(), while the workbook object still holds the
        // failed attempt. Once closed, later column changes do nothing and the memo keeps its
        // former list.
        msg::show({msg::kQuestionCaption, m_book.failureText(excel::kOpenFailed), QMessageBox::Critical}, this);
        m_book.close();
        return false;
    }
    // The return value tells only that the workbook opened; the column may still yield no numbers.
    readNumbers();
    return true;
}

void TF_SMS_Excel::readNumbers()
{
    // Leaving the column box also calls this, possibly before a file was chosen.
    if (!m_book.isOpen())
        return;
    // toInt gives 0 for an empty box, so the check below covers both an empty entry and a typed 0.
    const int column = AdvEdit1->text().trimmed().toInt();
    if (column <= 0)
        return;
    const PhoneColumn read = readPhoneColumn([this](int r, int c) { return m_book.cell(r, c); }, column);
    // The new column replaces the whole list, manual edits included. Cells "138", a formula
    // without a result, "139" and a blank give two lines and one refused row, 2.
    Memo1->setPlainText(read.numbers.join(QLatin1Char('\n')));
    QStringList refusals;
    // Both kinds of refusal are joined into one message, so the operator has a single box to
    // close.
    for (const QString& t : {refusedPhoneRowsText(read.refusedRows), badPhoneRowsText(read.badTextRows)})
        if (!t.isEmpty())
            refusals << t;
    if (!refusals.isEmpty())
        msg::info(refusals.join(u'\n'), msg::kInfoCaption, this);
}
