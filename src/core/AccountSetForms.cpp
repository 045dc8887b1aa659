/*
 * Runs the dialogs that choose, create, edit and delete account sets, reconnect the database and
 * rerun its upgrade. Both list dialogs, TF_Account and TF_Set_Account, read and change the
 * registry through DM()->ADObasicDB(), create sets with the TF_AccountAdd wizard and delete them
 * through deleteChosenSet. A dialog's result is read after exec() returns: the wizard leaves a row
 * in created(), the chooser its current row. switchFromUi puts the chosen path and name into
 * loginState() before it has DM() switch to them, while installStartupUi hands the same pair back
 * to the data module.
 */
#include "core/AccountSetForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/forms/FormKit.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

using namespace formkit;

namespace {

// The chosen set's deletion after the last-set check: the set in use is refused, the operator is
// asked, then the registry row and the files go. None when it stopped before deleting, else the
// deletion's refusal (shown; empty when the set went). Throws what the deletion throws.
std::optional<QString> deleteChosenSet(QWidget* parent, const QString& path)
{
    // An empty path means the login state holds no open set, so there is nothing to compare with
    // and the in-use check is skipped. The same value is passed on to deleteSet.
    const QString open = loginState().AccountDbPath;
    if (!open.isEmpty() && accountsets::samePath(path, open)) {
        msg::info(QStringLiteral("该账套正在使用中，不能被删除！"), msg::kInfoCaption, parent);
        return std::nullopt;
    }
    if (!msg::ask(QStringLiteral("确认要删除该账套吗?"), msg::kQuestionCaption, parent))
        return std::nullopt;
    const QString refusal = accountsets::deleteSet(DM()->ADObasicDB(), path, open);
    if (!refusal.isEmpty())
        msg::info(refusal, msg::kInfoCaption, parent);
    return refusal;
}

// The figure of the wizard's help: the foot of the main window, its status bar with the set in
// use and, marked, the link that switches the set.
QPixmap statusBarFigure(const QFont& font, qreal ratio)
{
    const QFontMetrics fm(font);
    const QStringList panes{QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("当前操作员：admin"), QStringLiteral("当前账套：默认账套")};
    const QString linkText = QStringLiteral("点击更换账套");
    // The sum mirrors the drawing below: 6 of margin at each side of the window, 5 before the
    // first pane, at least 40 between the panes and the link, and 10 right of the link. Change an
    // offset below and this must follow, or the link runs into the panes.
    int wide = 6 + 5 + 40 + fm.horizontalAdvance(linkText) + 10 + 6;
    // A pane takes its text plus 12, and the next one starts 3 after it, so 16 leaves a pixel to
    // spare: text 100 wide gives a pane of 112 and moves x by 115, with 116 reserved.
    for (const QString& text : panes)
        wide += fm.horizontalAdvance(text) + 16;
    const QSize size(wide, 118);
    // The pixmap is allocated in device pixels but painted in logical ones: at a ratio of 2 the
    // height of 118 becomes 236 pixels, and once the ratio is set every coordinate below still
    // counts to 118. Without it the figure would come out at the wrong scale on a scaled screen.
    QPixmap figure(size * ratio);
    figure.setDevicePixelRatio(ratio);
    figure.fill(Qt::white);
    QPainter p(&figure);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);

    // The window's lower part: its work area over the status bar.
    const QRect window(6, 4, size.width() - 12, size.height() - 10);
    p.setPen(QColor(0x9a, 0x9a, 0x9a));
    p.setBrush(QColor(0xf4, 0xf6, 0xf9));
    p.drawRect(window);
    p.setPen(QColor(0xb8, 0xbd, 0xc4));
    // The lower 26 are left out so that the caption is centred in the work area alone, not in the
    // area and the 24 high bar together.
    p.drawText(window.adjusted(0, 0, 0, -26), Qt::AlignCenter, QStringLiteral("主界面"));
    // With the height of 118 the window covers y 4 to 111, so the bar starts at 87. It begins one
    // pixel inside the window's left edge so that its fill, drawn without a pen, leaves the
    // outline visible.
    const QRect bar(window.left() + 1, window.bottom() - 24, window.width() - 1, 24);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe6, 0xe6, 0xe6));
    p.drawRect(bar);

    // Its panes, as the main window lays them out, and the link at the right.
    int x = bar.left() + 4;
    for (const QString& text : panes) {
        const QRect pane(x, bar.top() + 3, fm.horizontalAdvance(text) + 12, bar.height() - 6);
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(pane);
        p.setPen(Qt::black);
        p.drawText(pane, Qt::AlignCenter, text);
        // QRect::right() is left + width - 1, so adding 4 leaves a gap of 3 between panes.
        x = pane.right() + 4;
    }
    const int linkWidth = fm.horizontalAdvance(linkText);
    // The link is placed from the right edge, independent of where the panes ended; the 10 kept
    // free there is what gives the ring below room to stay inside the bar.
    const QRect link(bar.right() - linkWidth - 10, bar.top(), linkWidth, bar.height());
    QFont underlined = font;
    underlined.setUnderline(true);
    p.setFont(underlined);
    p.setPen(Qt::blue);
    p.drawText(link, Qt::AlignCenter, linkText);
    p.setFont(font);

    // The mark: a red ring round the link and an arrow pointing at it.
    QPen red(QColor(0xd0, 0x20, 0x20), 2);
    p.setPen(red);
    p.setBrush(Qt::NoBrush);
    // Widened by 6 at each side and by 1 above and below. Since the link ends 10 short of the
    // bar's right edge, 4 remain between ring and edge. The conversion to QRectF comes first so
    // that right() and center() are exact instead of a pixel short.
    const QRectF ring = QRectF(link).adjusted(-6, -1, 6, 1);
    p.drawRoundedRect(ring, 6, 6);
    // The tip stops 2 above the ring so the arrow does not touch it. With the bar at 87 the ring's
    // top is 86 and the tip 84; the tail is 70 to the left at y 18, in the work area.
    const QPointF tip(ring.center().x() - 10, ring.top() - 2);
    const QPointF tail(tip.x() - 70, window.top() + 14);
    p.drawLine(tail, tip);
    // The head: two sides 25 degrees off the shaft, pointing back along it from the tip.
    const qreal back = QLineF(tip, tail).angle();
    // angle() and fromPolar() both count degrees counter-clockwise, so the shaft's angle can be
    // used as it is. From the tip to the tail is 70 left and 66 up, about 137 degrees, which puts
    // the two sides of the head at about 162 and 112, each 11 long.
    const QPolygonF arrow{tip, tip + QLineF::fromPolar(11, back + 25).p2(), tip + QLineF::fromPolar(11, back - 25).p2()};
    p.setBrush(red.color());
    p.drawPolygon(arrow);
    return figure;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TF_Account::TF_Account(QWidget* parent) : QDialog(parent)
{
    // The buttons only start the slots; the grid is filled by the caller through fill() before
    // exec(), because which sets are offered and from which connection depends on where the
    // chooser is opened.
    setObjectName(QStringLiteral("F_Account"));
    setWindowTitle(QStringLiteral("选择账套"));
    auto* Label1 = label(this, QStringLiteral("Label1"),
                         QStringLiteral("请在账套列表中用光标选择您要管理的账套，如果您没有选择，\r\n系统默认为选择第一套。在此窗口中，您可创建新的账套或删除\r\n不再需要的账套。"));
    AdvStringGrid1 = listGrid(this, QStringLiteral("AdvStringGrid1"),
                          {QStringLiteral("账套名称"), QStringLiteral("创建时间"), QStringLiteral("所在路径")});
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("确定(F5)"));
    Button2 = exitButton(this, QStringLiteral("Button2"));
    Button3 = button(this, QStringLiteral("Button3"), QStringLiteral("新增"));
    Button4 = button(this, QStringLiteral("Button4"), QStringLiteral("删除"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(AdvStringGrid1);
    layout->addLayout(row({Button3, Button4}, {Button1, Button2}));
    resize(560, 360);

    connect(Button1, &QPushButton::clicked, this, &TF_Account::confirm);
    connect(Button3, &QPushButton::clicked, this, &TF_Account::addSet);
    connect(Button4, &QPushButton::clicked, this, &TF_Account::deleteSet);
    // The clicked row and column are dropped: confirm() goes by the grid's current row, which the
    // press of the double click has already set.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &TF_Account::confirm);
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    enterClicks(AdvStringGrid1, Button1);
}

void TF_Account::keyPressEvent(QKeyEvent* event)
{
    // Esc ends the program, whatever the tag.
    if (event->key() == Qt::Key_Escape) {
        // Set before reject(), because the result code alone cannot tell Esc from an ordinary
        // close, and switchFromUi lets an ordinary close pass when the tag is 1.
        m_endProgram = true;
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Fixes the column order that chosenName() and chosenPath() read back: name in 0, creation time in
// 1, path in 2. The grid is the chooser's only store of the sets, so moving a column here means
// changing both readers.
void TF_Account::appendRow(const QString& name, const QString& rq, const QString& path)
{
    const int r = AdvStringGrid1->rowCount();
    AdvStringGrid1->insertRow(r);
    AdvStringGrid1->setItem(r, 0, new QTableWidgetItem(name));
    AdvStringGrid1->setItem(r, 1, new QTableWidgetItem(rq));
    AdvStringGrid1->setItem(r, 2, new QTableWidgetItem(path));
}

// Replaces the whole list, and setRowCount(0) leaves the column headers in place. The first row is
// made current so that confirming without a choice takes the first set, as the label promises;
// with no rows there is no current one.
void TF_Account::fill(const QList<accountsets::SetRow>& rows)
{
    AdvStringGrid1->setRowCount(0);
    for (const auto& r : rows)
        appendRow(r.name, r.rq, r.path);
    if (!rows.isEmpty())
        AdvStringGrid1->setCurrentCell(0, 0);
}

// Gives an empty string when no row is current, as currentRow() is then -1. It reads the grid as
// it stands, so it can still be called after exec() has closed the chooser.
QString TF_Account::chosenPath() const
{
    const int r = AdvStringGrid1->currentRow();
    return r >= 0 && AdvStringGrid1->item(r, 2) ? AdvStringGrid1->item(r, 2)->text() : QString();
}

QString TF_Account::chosenName() const
{
    const int r = AdvStringGrid1->currentRow();
    return r >= 0 && AdvStringGrid1->item(r, 0) ? AdvStringGrid1->item(r, 0)->text() : QString();
}

// Leaves the chooser open when the list is empty, so an accepted chooser has a row to read. If no
// row is current, the first is made current before accept(), since the callers ask for the path
// and name only afterwards.
void TF_Account::confirm()
{
    if (AdvStringGrid1->rowCount() == 0) {
        msg::info(QStringLiteral("没有可供选择的账套！"), msg::kInfoCaption, this);
        return;
    }
    if (AdvStringGrid1->currentRow() < 0)
        AdvStringGrid1->setCurrentCell(0, 0);
    accept();
}

void TF_Account::addSet()
{
    TF_AccountAdd wizard(this);
    wizard.setTag(0);
    if (wizard.exec() == QDialog::Accepted) {
        // The new set is added at the end without rereading the registry, and the current row
        // stays where it was, so the operator still has to pick the new set to use it.
        const auto& row = wizard.created();
        appendRow(row.name, row.rq, row.path);
    }
}

// Needs at least two rows, then lets deleteChosenSet decide. An exception from the deletion closes
// the chooser with the end-program flag set, whereas a refusal or a cancelled question leaves it
// open and unchanged.
void TF_Account::deleteSet()
{
    const int rows = AdvStringGrid1->rowCount();
    if (rows == 0) {
        msg::info(QStringLiteral("没有账套可以删除！"), msg::kInfoCaption, this);
        return;
    }
    if (rows == 1) {
        msg::info(QStringLiteral("剩余最后一部账套，不能被删除！"), msg::kInfoCaption, this);
        return;
    }
    if (AdvStringGrid1->currentRow() < 0)
        AdvStringGrid1->setCurrentCell(0, 0);
    try {
        const auto refusal = deleteChosenSet(this, chosenPath());
        // Three outcomes are kept apart: no value means it stopped before deleting, a text is a
        // refusal already shown, and an empty text means the set went. The row may leave the grid
        // only in the last case.
        if (refusal && refusal->isEmpty())
            AdvStringGrid1->removeRow(AdvStringGrid1->currentRow());
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("删除账套失败：") + errorText(e), msg::kInfoCaption, this);
        m_endProgram = true;
        reject();
    }
}

// ---------------------------------------------------------------------------------------------

TF_AccountAdd::TF_AccountAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_AccountAdd"));
    setWindowTitle(QStringLiteral("新增账套"));
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    // Page "1": names and folder.
    auto* page1 = new QWidget;
    page1->setObjectName(QStringLiteral("1"));
    Rows rows1(page1);
    AdvEdit1 = rows1.edit(QStringLiteral("AdvEdit1"), QStringLiteral("账套名称："));
    AdvEdit2 = rows1.edit(QStringLiteral("AdvEdit2"), QStringLiteral("数据库名称："));
    AdvEdit3 = edit(page1, QStringLiteral("AdvEdit3"));
    // Shown with the platform's separators; finish() turns them back before the folder is handed
    // on, so the two conversions belong together.
    AdvEdit3->setText(QDir::toNativeSeparators(apphome::path(QStringLiteral("data"))));
    auto* SpeedButton1 = toolButton(page1, QStringLiteral("SpeedButton1"), QStringLiteral("..."));
    rows1.add(QStringLiteral("数据库保存路径："), AdvEdit3, SpeedButton1);
    CheckBox8 = check(page1, QStringLiteral("CheckBox8"), QStringLiteral("默认账套"));
    auto* SpeedButton2 = toolButton(page1, QStringLiteral("SpeedButton2"), QStringLiteral("?"));
    rows1.under(CheckBox8, SpeedButton2);
    Panel7 = new QWidget(page1);
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* panelText = label(Panel7, QStringLiteral("Label12"),
                            QStringLiteral("默认账套是指系统登录时自动使用该账套，如果要编辑账套信息可以到\r\n“系统设置”--->“其它设置”--->“账套管理”中编辑。要切换账套\r\n可以在主界面下边的状态栏中切换。具体位置如下图所示"));
    auto* Image1 = new QLabel(Panel7);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Drawn once, with the font and pixel ratio the wizard has at construction.
    const QPixmap figure = statusBarFigure(font(), devicePixelRatioF());
    Image1->setPixmap(figure);
    // Logical size, not the pixmap's device pixels: the minimum keeps the layout from squeezing
    // the label and cutting the figure, which is also what makes the wizard grow when the panel is
    // shown.
    Image1->setMinimumSize(figure.deviceIndependentSize().toSize());
    auto* SpeedButton3 = toolButton(Panel7, QStringLiteral("SpeedButton3"), QStringLiteral("关闭"));
    auto* panelLayout = new QVBoxLayout(Panel7);
    panelLayout->addWidget(panelText);
    panelLayout->addWidget(Image1, 0, Qt::AlignHCenter);
    panelLayout->addWidget(SpeedButton3, 0, Qt::AlignRight);
    Panel7->hide();
    rows1.across(label(page1, QStringLiteral("Label2"),
                       QStringLiteral("数据库名称必须以字母开头，并且不能使用汉字或其它特殊字符。\r\n如果不选择数据库，系统则自动保存在安装目录中的data目录中。")));
    rows1.across(Panel7);
    Button1 = button(page1, QStringLiteral("Button1"), QStringLiteral("下一步"));
    auto* Button2 = exitButton(this, QStringLiteral("Button2"), kExit, page1);
    rows1.across(buttonRow({Button1, Button2}));

    // Page "2": first parameters of the set.
    auto* page2 = new QWidget;
    page2->setObjectName(QStringLiteral("2"));
    Rows rows2(page2);
    AdvEdit4 = rows2.edit(QStringLiteral("AdvEdit4"), QStringLiteral("车牌号码默认："));
    CheckBox1 = check(page2, QStringLiteral("CheckBox1"), QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit5 = edit(page2, QStringLiteral("AdvEdit5"));
    AdvEdit5->setText(QStringLiteral("0.00"));
    rows2.add(CheckBox1, AdvEdit5, new QLabel(QStringLiteral("元时弹出提示")));
    CheckBox2 = check(page2, QStringLiteral("CheckBox2"), QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = check(page2, QStringLiteral("CheckBox4"), QStringLiteral("库存为零时允许出库"));
    CheckBox5 = check(page2, QStringLiteral("CheckBox5"), QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    for (QCheckBox* c : {CheckBox2, CheckBox4, CheckBox5})
        rows2.across(c);
    rows2.across(new QLabel(QStringLiteral("该参数在程序中的“系统设置”-->“其它设置”-->“参数设置”中也可以进行设置")));
    Button5 = button(page2, QStringLiteral("Button5"), QStringLiteral("上一步"));
    Button3 = button(page2, QStringLiteral("Button3"), QStringLiteral("下一步"));
    auto* Button4 = exitButton(this, QStringLiteral("Button4"), kExit, page2);
    rows2.across(buttonRow({Button5, Button3, Button4}));

    // Page "3": confirmation.
    auto* page3 = new QWidget;
    page3->setObjectName(QStringLiteral("3"));
    Rows rows3(page3);
    Label8 = label(page3, QStringLiteral("Label8"), {});
    Label9 = label(page3, QStringLiteral("Label9"), {});
    Label11 = label(page3, QStringLiteral("Label11"), {});
    rows3.across(new QLabel(QStringLiteral("第三步：创建账套完成")));
    rows3.across(new QLabel(QStringLiteral("请确认本账套信息：")));
    rows3.add(QStringLiteral("账套名称："), Label8);
    rows3.add(QStringLiteral("数据库名称："), Label9);
    rows3.add(QStringLiteral("数据库保存路径："), Label11);
    Button6 = button(page3, QStringLiteral("Button6"), QStringLiteral("完成"));
    auto* Button7 = exitButton(this, QStringLiteral("Button7"), kExit, page3);
    rows3.across(buttonRow({Button6, Button7}));

    Notebook1->addWidget(page1);
    Notebook1->addWidget(page2);
    Notebook1->addWidget(page3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1);
    resize(520, 340);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString dir = files::folder(this, QStringLiteral("选择数据库保存的路径"), AdvEdit3->text());
        if (!dir.isEmpty())
            AdvEdit3->setText(QDir::toNativeSeparators(dir));
    });
    // The help grows the wizard as it needs; "关闭" gives back the size it had before.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        // A second click while the help is open would store the grown size as the size to return
        // to, and closing the help would no longer shrink the wizard.
        if (Panel7->isVisible())
            return;
        m_sizeWithoutHelp = size();
        Panel7->show();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        Panel7->hide();
        // The layouts from the panel's page up take its going now, so the wizard's least size
        // has shrunk before it is resized.
        for (QWidget* w = Panel7->parentWidget(); w; w = w->parentWidget()) {
            if (w->layout())
                w->layout()->activate();
            // The walk goes from the page through the notebook to the wizard and stops there,
            // after the wizard's own layout has been activated, so the windows behind it are not
            // laid out again.
            if (w == this)
                break;
        }
        // The stored size is raised to the present minimum in either direction where it falls
        // below it: a stored 520 by 340 with a minimum height of 360 gives 520 by 360.
        resize(m_sizeWithoutHelp.expandedTo(minimumSize()));
    });
    enterClicks(AdvEdit3, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_AccountAdd::nextFromFirst);
    // Going back only changes the page. The widgets of the pages live as long as the wizard, so
    // what was typed on either page is kept.
    connect(Button5, &QPushButton::clicked, this, [this] { Notebook1->setCurrentIndex(0); });
    connect(Button3, &QPushButton::clicked, this, &TF_AccountAdd::nextFromSecond);
    connect(Button6, &QPushButton::clicked, this, &TF_AccountAdd::finish);
}

// Lets the wizard past page 1 only with both names filled in. Trimming serves the test alone: a
// name of blanks is refused, but finish() passes on the text as it was typed.
void TF_AccountAdd::nextFromFirst()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("账套名称不能为空！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        return;
    }
    if (AdvEdit2->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("数据库名称不能为空！"), msg::kInfoCaption, this);
        AdvEdit2->setFocus();
        return;
    }
    Notebook1->setCurrentIndex(1);
}

// Copies page 1 into the confirmation at the moment of the change. Page 3 has no way back, so the
// labels cannot fall behind the fields that finish() reads.
void TF_AccountAdd::nextFromSecond()
{
    Label8->setText(AdvEdit1->text());
    Label9->setText(AdvEdit2->text());
    Label11->setText(AdvEdit3->text());
    Notebook1->setCurrentIndex(2);
}

// Collects the fields of pages 1 and 2, which are written nowhere before this, and creates the
// set. If that fails the error is shown and the wizard stays on page 3, where "完成" can be pressed
// again.
void TF_AccountAdd::finish()
{
    accountsets::NewSet set;
    set.name = AdvEdit1->text();
    set.dbName = AdvEdit2->text();
    set.folder = QDir::fromNativeSeparators(AdvEdit3->text());
    set.isDefault = CheckBox8->isChecked();
    set.carId = AdvEdit4->text();
    set.purchasePriceTs = AdvEdit5->text();
    set.minimumPriceTs = CheckBox2->isChecked();
    set.allowShortStock = CheckBox4->isChecked();
    set.askShortStock = CheckBox5->isChecked();
    const bool created = waiting(
        [&] {
            const QString path = accountsets::createSet(DM()->ADObasicDB(), apphome::path(schema::kTemplateFile), set);
            // The id is 0 because the registry's id is not fetched here. Callers must not look the
            // set up by it: the chooser uses name, time and path, and the management window
            // rereads the list. The creation time is asked for with the path createSet returned,
            // so it has to come second.
            m_created = {0, set.name, path,
                         accountsets::createdOn(DM()->ADObasicDB(), path),
                         set.isDefault};
        },
        [this](const QString& error) { msg::info(error, QStringLiteral("增加账套失败"), this); });
    // Accepted only on success, so a caller that sees Accepted can rely on created() having been
    // filled.
    if (created)
        accept();
}

// ---------------------------------------------------------------------------------------------

TF_Set_Account::TF_Set_Account(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Account"));
    setWindowTitle(QStringLiteral("账套管理"));
    DBGridEh3 = listGrid(this, QStringLiteral("DBGridEh3"),
                     {QStringLiteral("账套名称"), QStringLiteral("添加日期"), QStringLiteral("默认账套"), QStringLiteral("数据库路径")});
    auto* SpeedButton5 = button(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加"));
    auto* SpeedButton7 = button(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改"));
    auto* SpeedButton8 = button(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除"));
    auto* SpeedButton1 = exitButton(this, QStringLiteral("SpeedButton1"), kExit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row({SpeedButton5, SpeedButton7, SpeedButton8}, {SpeedButton1}));
    layout->addWidget(DBGridEh3);
    resize(640, 360);
    connect(SpeedButton5, &QPushButton::clicked, this, &TF_Set_Account::addSet);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_Set_Account::editSet);
    connect(DBGridEh3, &QTableWidget::cellDoubleClicked, this, &TF_Set_Account::editSet);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Set_Account::deleteSet);
    // Last, as it fills the grid built above.
    reload();
}

// Rereads the registry and rebuilds the grid so that row i shows m_rows[i]; editSet() and
// deleteSet() index m_rows with the grid's row and depend on this. The row whose id is selectId
// becomes current, the first row if none matches, and none if the list is empty.
void TF_Set_Account::reload(int selectId)
{
    m_rows = accountsets::listSets(DM()->ADObasicDB());
    DBGridEh3->setRowCount(0);
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const auto& r = m_rows[i];
        DBGridEh3->insertRow(i);
        DBGridEh3->setItem(i, 0, new QTableWidgetItem(r.name));
        DBGridEh3->setItem(i, 1, new QTableWidgetItem(r.rq));
        auto* flag = new QTableWidgetItem;
        // Enabled alone, without the user-checkable flag, so the box displays the default set but
        // a click cannot change it; the change goes through editSet().
        flag->setFlags(Qt::ItemIsEnabled);
        flag->setCheckState(r.isDefault ? Qt::Checked : Qt::Unchecked);
        DBGridEh3->setItem(i, 2, flag);
        DBGridEh3->setItem(i, 3, new QTableWidgetItem(r.path));
        // With -2 the condition holds in each pass, so current ends on the last row: three sets
        // take it through 0, 1 and 2.
        if (selectId == -2 || r.id == selectId)
            current = i;
    }
    if (current >= 0)
        DBGridEh3->setCurrentCell(current, 0);
}

void TF_Set_Account::addSet()
{
    TF_AccountAdd wizard(this);
    wizard.setTag(1);
    // The wizard's row carries no registry id to select by, hence the last row instead.
    if (wizard.exec() == QDialog::Accepted)
        reload(-2); // last row
}

// Works on a copy: the dialog gets the row through load() before it is shown and writes to the
// registry itself, so the list is reread only when it was accepted. The id is kept for that, since
// a row number need not point to the same set after rereading.
void TF_Set_Account::editSet()
{
    const int r = DBGridEh3->currentRow();
    if (m_rows.isEmpty() || r < 0)
        return;
    TF_Set_Account_Access dlg(this);
    dlg.load(m_rows[r]);
    const int id = m_rows[r].id;
    if (dlg.exec() == QDialog::Accepted)
        reload(id);
}

// Same rules as in the chooser, but here a failed deletion only shows its message and the window
// stays open.
void TF_Set_Account::deleteSet()
{
    const int r = DBGridEh3->currentRow();
    if (m_rows.isEmpty() || r < 0)
        return;
    if (m_rows.size() == 1) {
        msg::info(QStringLiteral("剩余最后一部账套，不能被删除！"), msg::kInfoCaption, this);
        return;
    }
    try {
        // This tests only whether there is a value, so the list is reread after a refusal too, not
        // just after a deletion. When the operator said no or the set is in use, nothing was
        // attempted and the list stays.
        if (deleteChosenSet(this, m_rows[r].path))
            reload();
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("删除账套失败：") + errorText(e), msg::kInfoCaption, this);
    }
}

// ---------------------------------------------------------------------------------------------

TF_Set_Account_Access::TF_Set_Account_Access(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Account_Access"));
    setWindowTitle(QStringLiteral("修改账套信息"));
    Rows rows(this);
    Label4 = label(this, QStringLiteral("Label4"), {});
    rows.add(label(this, QStringLiteral("Label3"), QStringLiteral("添加日期：")), Label4);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("账套名称："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("数据库路径："));
    // The path is for display; save() passes on only the name and the default flag.
    AdvEdit2->setReadOnly(true);
    CheckBox8 = check(this, QStringLiteral("CheckBox8"), QStringLiteral("默认账套"));
    rows.under(CheckBox8);
    auto* Button1 = button(this, QStringLiteral("Button1"), kSave);
    auto* Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    rows.across(buttonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Account_Access::save);
    enterClicks(AdvEdit2, Button1);
}

// Must run before the dialog is shown: it also keeps the row's id in m_tag, by which save() finds
// the set to update.
void TF_Set_Account_Access::load(const accountsets::SetRow& row)
{
    Label4->setText(row.rq);
    AdvEdit1->setText(row.name);
    AdvEdit2->setText(row.path);
    CheckBox8->setChecked(row.isDefault);
    m_tag = row.id;
}

// Closes the dialog only once the update has gone through. On a blank name or a database error it
// stays open with the entries as typed, and the caller, seeing no Accepted, does not reload.
void TF_Set_Account_Access::save()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("账套名称不能为空！"), msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        return;
    }
    try {
        accountsets::updateSet(DM()->ADObasicDB(), m_tag, AdvEdit1->text(), CheckBox8->isChecked());
        accept();
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, this);
    }
}

// ---------------------------------------------------------------------------------------------

TF_LinkData::TF_LinkData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_LinkData"));
    setWindowTitle(QStringLiteral("连接数据库"));
    auto* Label1 = label(this, QStringLiteral("Label1"),
                         QStringLiteral("当网络出现故障，导致程序连不上SQL数据库时，系统会提示“连接失败”\r\n或连接数据库出错的提示。当网络连通后，用户可以使用该功能重新\r\n连接数据库。"));
    auto* Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("连接"));
    auto* Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttonRow({Button1, Button2}));
    connect(Button1, &QPushButton::clicked, this, &TF_LinkData::connectAgain);
}

// Success is reported only if reconnect() returned without throwing. The dialog stays open either
// way, so the operator can try again while the network is still down.
void TF_LinkData::connectAgain()
{
    try {
        DM()->reconnect();
        msg::info(QStringLiteral("连接数据库成功！"), msg::kInfoCaption, this);
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("连接数据库失败：") + e.text(), msg::kInfoCaption, this);
    }
}

// ---------------------------------------------------------------------------------------------

TF_SET_UpdateDB::TF_SET_UpdateDB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_SET_UpdateDB"));
    setWindowTitle(QStringLiteral("升级数据库"));
    auto* Label1 = label(this, QStringLiteral("Label1"),
                         QStringLiteral("提示：在程序的使用当中如果遇到缺少某个字段，\r\n\r\n或者其它的导常错误，可以使用该功能。在升级\r\n\r\n数据库时可能需要较长时间，请耐心等待。"));
    auto* Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("开始升级数据库"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &TF_SET_UpdateDB::runUpgrade);
}

// waiting() returns false after a failure, which its second function has by then shown, so the
// method leaves without the completion message.
void TF_SET_UpdateDB::runUpgrade()
{
    if (!waiting([] { upgrade::rerunAll(DM()->ADOConnection1()); },
                 [this](const QString& error) { msg::info(error, msg::kInfoCaption, this); }))
        return;
    msg::info(QStringLiteral("升级数据库完成！"), msg::kInfoCaption, this);
}

// ---------------------------------------------------------------------------------------------

namespace accountsets {

// Offers the sets, stores the choice and switches to it; a failure in either half is shown and
// ends the program. From the status bar all sets are listed and the tag is 1, otherwise the tag is
// 0 and the default set is filtered out.
void switchFromUi(SwitchFrom from, QWidget* parent)
{
    LoginState& ls = loginState();
    try {
        DM()->openRegistry();
        TF_Account chooser(parent);
        chooser.setTag(from == SwitchFrom::StatusBar ? 1 : 0);
        chooser.fill(listSets(DM()->ADObasicDB(), from == SwitchFrom::StatusBar ? Filter::All : Filter::NotDefault));
        const int r = chooser.exec();
        // With tag 0 a set has to be chosen, so closing the chooser ends the program. With tag 1 a
        // plain close goes on with the set in use, but Esc or a failed deletion still ends it
        // through the flag.
        if (chooser.mustEndProgram() || (r != QDialog::Accepted && chooser.tag() == 0))
            program::end(0);
        if (r == QDialog::Accepted) {
            ls.AccountDbPath = chooser.chosenPath();
            ls.AccountName = chooser.chosenName();
        }
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("打开系统错误：") + e.text(), msg::kInfoCaption, parent);
        program::end(0);
    }
    try {
        // Also reached after a plain close from the status bar; the login state is then unchanged,
        // and the call gets the path and name it already held.
        DM()->switchAccountSet(ls.AccountDbPath, ls.AccountName);
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("打开数据库错误：") + errorText(e), msg::kInfoCaption, parent);
        program::end(0);
    }
}

// Hands the data module two functions, one to show a message and one to choose a set, so that it
// can ask the operator without knowing these dialogs.
void installStartupUi(TDM& dm)
{
    dm.setStartupUi({[](const QString& text) { msg::info(text); },
                     [](const QSqlDatabase& registry) -> std::optional<std::pair<QString, QString>> {
                         TF_Account chooser;
                         chooser.setTag(0);
                         // The list comes from the connection passed in, but adding and deleting
                         // inside the chooser go through DM()->ADObasicDB(), so that one has to be
                         // usable as well while this runs.
                         chooser.fill(listSets(registry));
                         // Exit, Esc and a failed deletion all come back as no choice; the
                         // end-program flag is not looked at here, and what follows is up to the
                         // data module.
                         if (chooser.exec() != QDialog::Accepted)
                             return std::nullopt;
                         // Path first, then name. Both are strings, so swapping them would still
                         // compile.
                         return std::pair{chooser.chosenPath(), chooser.chosenName()};
                     }});
}

} // namespace accountsets
