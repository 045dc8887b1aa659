/*
 * Lets the operator pick a workbook, match its columns to database fields and import its rows,
 * with a progress box that can cancel. loadWorkbook fills the dialog's book, its titles preset the
 * map, and the grid edits that same map by reference. startImport then asks canMap, the key field
 * and canStart in this order, runs the derived class's row importer and shows the log on the
 * second page. Both progress callbacks process events, which is how a click on cancel is noticed
 * while the work is running.
 */
#include "masterdata/ImportForms.h"

#include "core/DataModule.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace formkit;

namespace imports {

namespace {

std::unique_ptr<QProgressDialog> progressBox(QWidget* parent, const QString& text)
{
    // A range of 0 to 0 shows a busy bar until the caller knows a maximum.
    auto box = std::make_unique<QProgressDialog>(text, QStringLiteral("取消"), 0, 0, parent);
    box->setObjectName(QStringLiteral("ImportProgress"));
    box->setWindowTitle(QStringLiteral("系统提示"));
    box->setWindowModality(Qt::WindowModal);
    // The box waits 400 ms before it appears, so short work passes without it flashing up.
    box->setMinimumDuration(400);
    // Without these two settings the box would reset and hide itself once the value reached the
    // maximum; the callers close it themselves.
    box->setAutoClose(false);
    box->setAutoReset(false);
    return box;
}

} // namespace

QString workbookFilter() { return QStringLiteral("*.xls;*.xlsx (*.xls *.xlsx)"); }

QString chooseWorkbook(QWidget* parent)
{
    return files::openFile(parent, QStringLiteral("打开"), workbookFilter());
}

Cells cellsOf(const excel::Workbook& book)
{
    return [&book](int row, int col) { return book.cell(row, col); };
}

Load loadWorkbook(excel::Workbook& book, const QString& path, QWidget* parent)
{
    auto box = progressBox(parent, QStringLiteral("正在读取Excel文件……"));
    bool cancelled = false;
    book.setProgress([&](qint64 done, qint64 total) {
        if (total > 0) {
            // Cells, scaled so that the range fits an int.
            const int scale = total > 1000000 ? int(total / 1000000) + 1 : 1;
            // A total of 2500000 gives scale 3 and maximum 833333, and 1250000 cells done show as
            // 416666. done is capped at total so that the value cannot pass the maximum.
            box->setMaximum(int(total / scale));
            box->setValue(int(std::min(done, total) / scale));
        } else {
            box->setValue(0);
        }
        QApplication::processEvents();
        cancelled = box->wasCanceled();
        return !cancelled;
    });
    const bool opened = book.open(path);
    // The callback refers to box and cancelled, which end with this function while the book lives
    // on, so it has to be taken off before returning.
    book.setProgress({});
    box->close();
    // A book that opened counts as Opened even if cancel was clicked meanwhile; the flag only
    // tells cancelling from failing once open has returned false.
    if (opened)
        return Load::Opened;
    return cancelled ? Load::Cancelled : Load::Failed;
}

bool readerAvailable(const QString& text, QWidget* parent)
{
    const QFileInfo reader(excel::Workbook::readerProgram());
    if (reader.isFile() && reader.isExecutable())
        return true;
    msg::show({msg::kQuestionCaption, text, QMessageBox::Information}, parent);
    return false;
}

Summary runWithProgress(QWidget* parent, const Cells& cells, const ColumnMap& map, int keyField, const RowImport& import)
{
    auto box = progressBox(parent, {});
    WaitCursor wait;
    Summary s = runImport(cells, map, keyField, import, [&](int done, int total) {
        // At least 1, because a maximum of 0 would turn the bar into a busy indicator when there
        // are no rows.
        box->setMaximum(std::max(total, 1));
        box->setLabelText(QStringLiteral("正在导入：%1 / %2").arg(done).arg(total));
        box->setValue(done);
        QApplication::processEvents();
        // False stops runImport before the next row; a row already being imported is finished
        // first.
        return !box->wasCanceled();
    });
    box->close();
    // Also reached after a cancel, since rows before it may have been imported.
    keepStatisticsAfter(DM()->ADOConnection1(), s);
    return s;
}

QString logLine(const QString& prefix, const LogEntry& e)
{
    return e.ok ? prefix + e.name + QStringLiteral("成功") : prefix + e.name + QStringLiteral("失败，失败原因：") + e.reason;
}

// ------------------------------------------------------------------------------ mapping grid

MappingGrid::MappingGrid(ColumnMap& map, QWidget* parent) : QTableWidget(parent), m_map(map)
{
    setObjectName(QStringLiteral("AdvStringGrid2"));
    setColumnCount(2);
    setHorizontalHeaderLabels({QStringLiteral("数据库中的字段"), QStringLiteral("Excel中的字段")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRowCount(m_map.fieldCount());
    for (int f = 0; f < m_map.fieldCount(); ++f) {
        auto* item = new QTableWidgetItem(m_map.fields().at(f));
        item->setFlags(Qt::ItemIsEnabled);
        setItem(f, 0, item);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("Field%1").arg(f + 1));
        setCellWidget(f, 1, box);
        // activated is sent for the operator's picks, not for setCurrentIndex, so code that wants
        // the same effect has to call choose.
        connect(box, &QComboBox::activated, this, [this, f](int k) { choose(f, k); });
    }
    refresh();
}

void MappingGrid::refresh()
{
    // "无" takes index 0, which puts title k at index k. The index is therefore the map's column
    // number, with 0 for an unmapped field.
    const QStringList choices = QStringList{QStringLiteral("无")} + m_map.titles();
    for (int f = 0; f < m_map.fieldCount(); ++f) {
        auto* box = static_cast<QComboBox*>(cellWidget(f, 1));
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(choices);
        box->setCurrentIndex(m_map.column(f));
    }
}

void MappingGrid::choose(int field, int choice)
{
    // The map turns a choice outside its titles into 0, so the box is set from the map afterwards
    // and not from choice: with 5 titles, choice 9 ends up showing "无".
    m_map.map(field, choice);
    auto* box = static_cast<QComboBox*>(cellWidget(field, 1));
    if (box) {
        const QSignalBlocker block(box);
        box->setCurrentIndex(m_map.column(field));
    }
    emit fieldMapped(field);
}

int MappingGrid::choice(int field) const { return m_map.column(field); }

// ------------------------------------------------------------------------------ dialog

MappedImportDialog::MappedImportDialog(const Texts& texts, const QStringList& fields, int keyField, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_keyField(keyField), m_map(fields)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);
    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("1"));
    Edit1 = formkit::edit(page1, QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = toolButton(page1, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    // The grid keeps a reference to m_map, so a pick in it is what isMapped and runWithProgress
    // see later, with nothing to copy back.
    AdvStringGrid2 = new MappingGrid(m_map, page1);
    SpeedButton2 = toolButton(page1, QStringLiteral("SpeedButton2"), QStringLiteral("导入"));
    SpeedButton3 = toolButton(page1, QStringLiteral("SpeedButton3"), kExit);
    auto* v1 = new QVBoxLayout(page1);
    v1->addWidget(label(page1, QStringLiteral("Label1"), QStringLiteral("第一步：选择要导入的Excel文件")));
    if (texts.fileCaption.isEmpty())
        v1->addLayout(row({Edit1, SpeedButton1}, {}));
    else
        v1->addLayout(row({label(page1, QStringLiteral("Label5"), texts.fileCaption), Edit1, SpeedButton1}, {}));
    v1->addWidget(label(page1, QStringLiteral("Label2"), QStringLiteral("第二步：选择Excel文件中的字段与数据库中对应的字段")));
    v1->addWidget(AdvStringGrid2, 1);
    m_extra = new QHBoxLayout;
    v1->addLayout(m_extra);
    v1->addLayout(buttonRow({SpeedButton2, SpeedButton3}));
    Edit1->setMinimumWidth(360);

    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("2"));
    Memo1 = new QPlainTextEdit(page2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    SpeedButton4 = toolButton(page2, QStringLiteral("SpeedButton4"), QStringLiteral("完成"));
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(label(page2, QStringLiteral("Label3"), QStringLiteral("第三步：导入完成")));
    v2->addWidget(label(page2, QStringLiteral("Label4"), QStringLiteral("导入信息")));
    v2->addWidget(Memo1, 1);
    v2->addLayout(buttonRow({SpeedButton4}));

    PageControl1->addWidget(page1);
    PageControl1->addWidget(page2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(PageControl1);
    resize(520, 560);

    // An empty path means the open dialog was cancelled; the file and mapping loaded before then
    // stay as they are.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString path = chooseWorkbook(this);
        if (!path.isEmpty())
            openFile(path);
    });
    connect(AdvStringGrid2, &MappingGrid::fieldMapped, this, [this](int f) { mappingChanged(f); });
    connect(SpeedButton2, &QToolButton::clicked, this, &MappedImportDialog::startImport);
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::accept);
}

int MappedImportDialog::exec()
{
    // The message belongs to the parent window, as this dialog is not shown yet.
    if (!readerAvailable(m_texts.noReader, parentWidget()))
        return Rejected;
    return QDialog::exec();
}

bool MappedImportDialog::openFile(const QString& path)
{
    Edit1->setText(path);
    switch (loadWorkbook(m_book, path, this)) {
    case Load::Opened:
        break;
    case Load::Cancelled:
        return false;
    case Load::Failed:
        msg::show({msg::kQuestionCaption, m_book.failureText(excel::kOpenFailed), QMessageBox::Critical}, this);
        SpeedButton2->setEnabled(false);
        return false;
    }
    // Matches the fields against the new titles from scratch; columns the operator picked for an
    // earlier file are dropped.
    m_map.setTitles(readTitles(cellsOf(m_book)));
    AdvStringGrid2->refresh();
    // refresh sends no fieldMapped, so the derived class is told here about each field's new
    // column.
    for (int f = 0; f < m_map.fieldCount(); ++f)
        mappingChanged(f);
    return true;
}

void MappedImportDialog::startImport()
{
    // startImport is public and can be called without the button, so the button's disabled state
    // has to be tested here too.
    if (!SpeedButton2->isEnabled())
        return;
    if (!canMap())
        return;
    // Without a key column dataRows finds no rows, and the import would end with nothing done and
    // no explanation.
    if (!m_map.isMapped(m_keyField)) {
        msg::info(m_texts.keyMissing, msg::kInfoCaption, this);
        return;
    }
    if (!canStart())
        return;
    Memo1->clear();
    appendLog(QStringLiteral("开始导入数据"));
    // rowImport is asked for at each start and after canStart, so the importer can be built from
    // choices that have passed the checks.
    m_summary = runWithProgress(this, cellsOf(m_book), m_map, m_keyField, rowImport());
    for (const LogEntry& e : m_summary.log)
        appendLog(logLine(m_texts.logPrefix, e));
    // The log has one entry per row handled and row 1 holds the titles: after 3 entries, for rows
    // 2 to 4, the first row left out is 3 + 2 = 5.
    if (m_summary.cancelled)
        appendLog(QStringLiteral("导入已取消，第%1行及以后的数据没有导入").arg(m_summary.log.size() + 2));
    // Called for a cancelled import as well, and before the page changes, so that its lines are
    // already in the log when page 2 appears.
    importFinished(m_summary);
    PageControl1->setCurrentIndex(1);
}

void MappedImportDialog::appendLog(const QString& line) { Memo1->appendPlainText(line); }

} // namespace imports
