/*
 * Builds two modal dialogs: a confirmation that shows which order is meant, and a five-page guide
 * that can be opened from it. The confirmation changes no data; it only reports the choice through
 * its dialog result, and its three values stay blank until fill is called. In the guide each page
 * carries its own buttons, wired to fixed neighbouring pages. Their object names, numbered from 1,
 * are what forward, back and quit search by, while page indexes count from 0.
 */
#include "repair/posting/ReverseSettlementForms.h"

#include "platform/forms/FormKit.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace formkit;

TF_wx_fjz::TF_wx_fjz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_wx_fjz"));
    setWindowTitle(QStringLiteral("维修单反结账"));
    setModal(true);

    auto* info = new QGroupBox(QStringLiteral("单据信息"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    // Created empty, since the order isn't known to the constructor; fill sets the texts.
    Label4 = label(info, QStringLiteral("Label4"), QString());
    Label5 = label(info, QStringLiteral("Label5"), QString());
    Label6 = label(info, QStringLiteral("Label6"), QString());
    Rows rows(info);
    rows.add(label(info, QStringLiteral("Label1"), QStringLiteral("单据号码：")), Label4)
        .add(label(info, QStringLiteral("Label2"), QStringLiteral("单据日期：")), Label5)
        .add(label(info, QStringLiteral("Label3"), QStringLiteral("客户名称：")), Label6);

    auto* hint = new QGroupBox(QStringLiteral("反结账提示"), this);
    hint->setObjectName(QStringLiteral("GroupBox2"));
    (new QVBoxLayout(hint))
        ->addWidget(label(hint, QStringLiteral("Label7"),
                          QStringLiteral("反结账可以把已结过帐的维修单修改成未结账时的状态，用户可以到“费用结算”窗口中\n"
                                         "点击“打开”按钮，在打开的窗口中选择反结账记录，重新结账即可。")));

    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查看反结账流程"));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("反结账"));
    Button3 = button(this, QStringLiteral("Button3"), QStringLiteral("退出"));
    // exec blocks until the guide closes and its result is ignored, so finishing or quitting the
    // guide both lead back to the confirmation, still unanswered.
    connect(Button1, &QPushButton::clicked, this, [this] {
        TF_fjzlc guide(this);
        guide.exec();
    });
    // Accepting is only the "yes": whoever ran the dialog has to act on the result.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(hint);
    v->addLayout(row({Button1}, {Button2, Button3}));
}

// Shows the three texts as given, without formatting the date or checking the number. A later call
// replaces them.
void TF_wx_fjz::fill(const QString& number, const QString& date, const QString& customer)
{
    Label4->setText(number);
    Label5->setText(date);
    Label6->setText(customer);
}

namespace {

// One caption for each page, in the same order as kWhere in StepPicture; a new step needs an entry
// in both and a higher page count in TF_fjzlc. The literals are narrow strings, hence the fromUtf8
// where they are used.
const char* const kSteps[] = {"第一步 反结账", "第二步 打开费用结算窗口", "第三步 打开选择反结账单据窗口", "第四步 选择反结账单据",
                              "第五步 对结算单的内容进行修改并保存"};

// The step's picture: the window the operator works in, its place marked.
class StepPicture : public QWidget {
public:
    // step counts from 0 and indexes kWhere unchecked, so it must be 0 to 4. The minimum size
    // leaves room for the mark inside the frame.
    StepPicture(int step, QWidget* parent) : QWidget(parent), m_step(step) { setMinimumSize(480, 260); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xf4, 0xf8, 0xfd));
        // Worked out from the current size at each paint, so the picture follows the window. At
        // the minimum of 480 by 260 the frame is 440 by 220.
        const QRectF frame = QRectF(rect()).adjusted(20, 20, -20, -20);
        p.setPen(QPen(QColor(0x5b, 0x7f, 0xb5), 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(frame, 6, 6);
        static const char* const kWhere[] = {"维修查询 → 反结账", "维修管理 → 费用结算", "费用结算 → 打开(F4)",
                                             "打开单据 → 反结账单据", "费用结算 → 结账(F5)"};
        // A 220 by 44 box around the frame's centre: with the centre at (240, 130) it starts at
        // (130, 108).
        const QRectF mark(frame.center().x() - 110, frame.center().y() - 22, 220, 44);
        p.setBrush(QColor(0xdc, 0xe7, 0xf4));
        p.drawRoundedRect(mark, 10, 10);
        p.setPen(QColor(0x20, 0x3a, 0x60));
        p.drawText(mark, Qt::AlignCenter, QString::fromUtf8(kWhere[m_step]));
    }

private:
    int m_step;
};

} // namespace

TF_fjzlc::TF_fjzlc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_fjzlc"));
    setWindowTitle(QStringLiteral("反结账流程"));
    setModal(true);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    // i is the page's index in the stack and i + 1 the number in the names, so i = 2 gives Page3,
    // Next3, Quit3 and Back3.
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(Notebook1);
        page->setObjectName(QStringLiteral("Page%1").arg(i + 1));
        auto* caption = new QFrame(page);
        caption->setFrameShape(QFrame::StyledPanel);
        (new QVBoxLayout(caption))->addWidget(label(caption, QStringLiteral("Caption%1").arg(i + 1), QString::fromUtf8(kSteps[i])));
        // The last page's button reads "完成" but is still named Next5, so forward(4) finds it too.
        QPushButton* next = button(page, QStringLiteral("Next%1").arg(i + 1), i < 4 ? QStringLiteral("下一步") : QStringLiteral("完成"));
        QPushButton* quit = button(page, QStringLiteral("Quit%1").arg(i + 1), QStringLiteral("退出"));
        auto* v = new QVBoxLayout(page);
        v->addWidget(caption);
        v->addWidget(new StepPicture(i, page), 1);
        // The first page gets no Back button, as there is nothing before it.
        if (i > 0) {
            QPushButton* prev = button(page, QStringLiteral("Back%1").arg(i + 1), QStringLiteral("上一步"));
            connect(prev, &QPushButton::clicked, this, [this, i] { Notebook1->setCurrentIndex(i - 1); });
            v->addLayout(buttonRow({prev, next, quit}));
        } else {
            v->addLayout(buttonRow({next, quit}));
        }
        // i is captured by value, so each button keeps its own target after the loop has moved on.
        // On the last page the same button accepts the dialog instead.
        if (i < 4)
            connect(next, &QPushButton::clicked, this, [this, i] { Notebook1->setCurrentIndex(i + 1); });
        else
            connect(next, &QPushButton::clicked, this, &QDialog::accept);
        connect(quit, &QPushButton::clicked, this, &QDialog::reject);
        // Pages are added in loop order, which makes the stack index equal to i; the buttons'
        // targets i - 1 and i + 1 rely on that.
        Notebook1->addWidget(page);
    }
    (new QVBoxLayout(this))->addWidget(Notebook1);
    Notebook1->setCurrentIndex(0);
}

int TF_fjzlc::page() const { return Notebook1->currentIndex(); }

// page must be 0 to 4: for any other index widget() returns null, and the result is used at once.
QPushButton* TF_fjzlc::forward(int page) const
{
    return Notebook1->widget(page)->findChild<QPushButton*>(QStringLiteral("Next%1").arg(page + 1));
}

// Returns null for page 0, which has no such button, so callers must check before using it.
QPushButton* TF_fjzlc::back(int page) const
{
    return Notebook1->widget(page)->findChild<QPushButton*>(QStringLiteral("Back%1").arg(page + 1));
}

// Closes the guide with a rejected result from whichever page it sits on, unlike the last page's
// forward button.
QPushButton* TF_fjzlc::quit(int page) const
{
    return Notebook1->widget(page)->findChild<QPushButton*>(QStringLiteral("Quit%1").arg(page + 1));
}
