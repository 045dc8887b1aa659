/*
 * Shows the operation log in a grid and lets it be purged. The constructor fills the operator box
 * and runs the first query itself; after that BitBtn1Click reads the dates and the operator afresh
 * for each query. SpeedButton8Click checks the right, asks, purges through adminlog and queries
 * again.
 */
#include "core/admin/LogForm.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/Rights.h"
#include "core/admin/LogService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formkit;

TF_Log::TF_Log(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    DateTimePicker1 = dateEdit(this, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = dateEdit(this, QStringLiteral("DateTimePicker2"));
    ComboBox1 = combo(this, QStringLiteral("ComboBox1"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton8 = button(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除日志"));
    SpeedButton13 = exitButton(this, QStringLiteral("SpeedButton13"), kExit);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    // The footer label under the first column and the count under the second read together as one
    // total.
    DBGridEh1->setColumns({grid::Column(QStringLiteral("Date_Time"), QStringLiteral("操作时间")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("U_Name"), QStringLiteral("操作员")).withWidth(90).footerCount(),
                           grid::Column(QStringLiteral("Content"), QStringLiteral("操作内容")).withWidth(360)});

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({new QLabel(QStringLiteral("查询时间："), this), DateTimePicker1, new QLabel(QStringLiteral("至"), this),
                      DateTimePicker2, new QLabel(QStringLiteral("操作员："), this), ComboBox1, BitBtn1},
                     {SpeedButton8, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);
    resize(760, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_Log::BitBtn1Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Log::SpeedButton8Click);

    // Entry 0 is the one for everyone, and BitBtn1Click goes by that position; sorting the box or
    // putting an entry ahead of it would change what the query returns.
    ComboBox1->addItems(adminlog::operatorChoices(DM()->ADOConnection1()));
    ComboBox1->setCurrentIndex(0);
    BitBtn1Click();
}

void TF_Log::BitBtn1Click()
{
    WaitCursor wait;
    // The first entry is everyone; an operator's name is taken as it is, whatever it reads.
    const std::optional<QString> who = ComboBox1->currentIndex() > 0 ? std::optional<QString>(ComboBox1->currentText()) : std::nullopt;
    adminlog::queryLog(*DBGridEh1, DM()->ADOConnection1(), DateTimePicker1->date(), DateTimePicker2->date(), who);
}

void TF_Log::SpeedButton8Click()
{
    // The right is checked before the question, so an operator without it is never asked.
    if (!rights::check(rights::U_Setup, 22, this))
        return;
    if (!msg::ask(QStringLiteral("是否要删除所有日志吗?"), msg::kQuestionCaption, this))
        return;
    try {
        adminlog::purgeLog(*DM());
    } catch (const db::DbError& e) {
        // A failed purge ends here, with the grid still showing the earlier result.
        showUnexpectedError(e.text());
        return;
    }
    // The purge writes a line of its own, which the new query shows if the chosen dates and
    // operator cover it.
    BitBtn1Click();
}
