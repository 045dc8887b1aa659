#include "core/admin/LogForm.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/Rights.h"
#include "core/admin/LogService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDateEdit* dateEdit(const QString& name, QWidget* parent)
{
    auto* e = new QDateEdit(QDate::currentDate(), parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

TF_Log::TF_Log(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Log"));
    setWindowTitle(QStringLiteral("查看日志"));
    DateTimePicker1 = dateEdit(QStringLiteral("DateTimePicker1"), this);
    DateTimePicker2 = dateEdit(QStringLiteral("DateTimePicker2"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    SpeedButton8 = new QPushButton(QStringLiteral("删除日志"), this);
    SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
    SpeedButton13 = new QPushButton(QStringLiteral("退出"), this);
    SpeedButton13->setObjectName(QStringLiteral("SpeedButton13"));
    for (QPushButton* b : {BitBtn1, SpeedButton8, SpeedButton13})
        b->setAutoDefault(false);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("Date_Time"), QStringLiteral("操作时间")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("U_Name"), QStringLiteral("操作员")).withWidth(90).footerCount(),
                           grid::Column(QStringLiteral("Content"), QStringLiteral("操作内容")).withWidth(360)});

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("查询时间："), this));
    top->addWidget(DateTimePicker1);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(DateTimePicker2);
    top->addWidget(new QLabel(QStringLiteral("操作员："), this));
    top->addWidget(ComboBox1);
    top->addWidget(BitBtn1);
    top->addStretch();
    top->addWidget(SpeedButton8);
    top->addWidget(SpeedButton13);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 1);
    resize(760, 480);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_Log::BitBtn1Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Log::SpeedButton8Click);
    connect(SpeedButton13, &QPushButton::clicked, this, &QDialog::reject);

    ComboBox1->addItems(adminlog::operatorChoices(DM()->ADOConnection1()));
    ComboBox1->setCurrentIndex(0);
    BitBtn1Click();
}

void TF_Log::BitBtn1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlQuery q = adminlog::queryLog(DM()->ADOConnection1(), DateTimePicker1->date(), DateTimePicker2->date(),
                                     ComboBox1->currentText());
    DBGridEh1->setQuery(q);
    QApplication::restoreOverrideCursor();
}

void TF_Log::SpeedButton8Click()
{
    if (!rights::check(rights::U_Setup, 22, this))
        return;
    if (!msg::ask(QStringLiteral("是否要删除所有日志吗?"), msg::kQuestionCaption, this))
        return;
    try {
        adminlog::purgeLog(*DM());
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
        return;
    }
    BitBtn1Click();
}
