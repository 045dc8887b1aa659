/*
 * Lets the user edit one report template in a window and write it back to its file. Buttons, list
 * entries and property cells call DesignModel, whose signals bring the tree, the property table
 * and the status line up to date. The opened template can come from the target file, a fallback
 * file or a generated blank, but saving goes to m_path whichever it was. Added pictures stay at
 * their source, listed in m_pendingImages, until save() copies them next to the template, so
 * drawing and preview look files up through imagePath(). m_shown ties table rows to property keys,
 * and m_filling keeps the table's own filling from being taken for edits.
 */
#include "docservices/designer/ReportDesigner.h"

#include "docservices/designer/DesignCanvas.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/report/DataSet.h"
#include "platform/report/Report.h"
#include "platform/ScreenFit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace designer {

namespace {

using report::BandType;

// Data roles on the tree's leaf entries. KindRole holds "var", "field" or "sys" and selects the
// branch in insertFromList(); NameRole holds what gets inserted; DataSetRole is set on fields
// only. Group rows carry none of them, so a double click on one inserts nothing.
enum ListRole { KindRole = Qt::UserRole, NameRole, DataSetRole };

// Compares absolute paths as text, so neither file has to exist. Links are not resolved, and a
// difference in letter case counts as a different file.
bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Reads both files whole. If either cannot be opened the answer is false, which makes
// addImageFile() treat the name as taken and try the next one.
bool sameContent(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    return fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) && fa.readAll() == fb.readAll();
}

// Paper, margins and the template's font.
class PageSetupDialog : public QDialog {
public:
    PageSetupDialog(DesignModel* model, QWidget* parent) : QDialog(parent), m_model(model)
    {
        setObjectName(QStringLiteral("PageSetup"));
        setWindowTitle(QStringLiteral("页面设置"));
        const report::Template& t = model->reportTemplate();
        auto* form = new QFormLayout;
        m_paper = new QComboBox(this);
        m_paper->setObjectName(QStringLiteral("PaperBox"));
        m_paper->addItems({QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("A6"),
                           QStringLiteral("B5"), QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("custom")});
        // Only the shown text changes. From here on the custom entry is known by its position, 7,
        // which paperChanged() and apply() test too, so a paper size added to the list must not
        // shift it.
        m_paper->setItemText(7, QStringLiteral("自定义"));
        // A size that is not in the list gives -1 and falls back to the first entry. "custom" is
        // not found either, since its text was just replaced, and therefore gets its index set
        // separately below.
        m_paper->setCurrentIndex(qMax(0, m_paper->findText(t.page.size)));
        if (t.page.size == QLatin1String("custom"))
            m_paper->setCurrentIndex(7);
        m_width = spin(QStringLiteral("WidthBox"), 10, 2000, t.page.width);
        m_height = spin(QStringLiteral("HeightBox"), 10, 2000, t.page.height);
        m_orientation = new QComboBox(this);
        m_orientation->setObjectName(QStringLiteral("OrientationBox"));
        m_orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
        m_orientation->setCurrentIndex(t.page.landscape ? 1 : 0);
        m_left = spin(QStringLiteral("MarginLeft"), 0, 500, t.page.margins.left());
        m_top = spin(QStringLiteral("MarginTop"), 0, 500, t.page.margins.top());
        m_right = spin(QStringLiteral("MarginRight"), 0, 500, t.page.margins.right());
        m_bottom = spin(QStringLiteral("MarginBottom"), 0, 500, t.page.margins.bottom());
        m_continuous = new QCheckBox(QStringLiteral("连续纸（一页的长度随内容）"), this);
        m_continuous->setObjectName(QStringLiteral("ContinuousBox"));
        m_continuous->setChecked(t.page.continuous);
        m_font = new QFontComboBox(this);
        m_font->setObjectName(QStringLiteral("FontBox"));
        m_font->setCurrentFont(QFont(t.font.family));
        m_fontSize = spin(QStringLiteral("FontSizeBox"), 1, 500, t.font.size);
        form->addRow(QStringLiteral("纸张"), m_paper);
        form->addRow(QStringLiteral("宽(mm)"), m_width);
        form->addRow(QStringLiteral("高(mm)"), m_height);
        form->addRow(QStringLiteral("方向"), m_orientation);
        form->addRow(QStringLiteral("左边距(mm)"), m_left);
        form->addRow(QStringLiteral("上边距(mm)"), m_top);
        form->addRow(QStringLiteral("右边距(mm)"), m_right);
        form->addRow(QStringLiteral("下边距(mm)"), m_bottom);
        form->addRow(QString(), m_continuous);
        form->addRow(QStringLiteral("字体"), m_font);
        form->addRow(QStringLiteral("字号"), m_fontSize);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
        connect(buttons, &QDialogButtonBox::accepted, this, &PageSetupDialog::apply);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChanged);
        // The signal was connected after the index had been set, so the enabled state of the size
        // boxes has to be worked out once by hand.
        paperChanged();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
    }

private:
    // The range has to be set before the value: a new QDoubleSpinBox stops at 99.99, so a width of
    // 210 set first would be cut down to that.
    QDoubleSpinBox* spin(const QString& name, double min, double max, double value)
    {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(name);
        s->setDecimals(1);
        s->setRange(min, max);
        s->setValue(value);
        return s;
    }

    // Width and height can be typed for custom paper only; for a named size apply() takes them
    // from the template reader instead.
    void paperChanged()
    {
        const bool custom = m_paper->currentIndex() == 7;
        m_width->setEnabled(custom);
        m_height->setEnabled(custom);
    }

    // Builds complete page and font settings from the boxes and hands them to the model in one
    // call. If the model refuses them, the reason is shown and the dialog stays open with the
    // entries as typed.
    void apply()
    {
        report::PageSpec page;
        page.size = m_paper->currentIndex() == 7 ? QStringLiteral("custom") : m_paper->currentText();
        // The named sizes are resolved by the template reader; custom takes the boxes.
        page.width = m_width->value();
        page.height = m_height->value();
        QString error;
        // Parsing a tiny template that holds nothing but the size name yields its measurements, so
        // no second table of paper sizes is kept here. For A5 the text is
        // {"page":{"size":"A5"},"bands":[]}. If it does not parse, the values of the boxes stand.
        if (page.size != QLatin1String("custom")) {
            const QByteArray probe = QStringLiteral(R"({"page":{"size":"%1"},"bands":[]})").arg(page.size).toUtf8();
            if (auto t = report::Template::parse(probe, &error)) {
                page.width = t->page.width;
                page.height = t->page.height;
            }
        }
        page.landscape = m_orientation->currentIndex() == 1;
        page.margins = QMarginsF(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
        page.continuous = m_continuous->isChecked();
        report::FontSpec font;
        font.family = m_font->currentFont().family();
        font.size = m_fontSize->value();
        error = m_model->setPage(page, font);
        if (!error.isEmpty()) {
            msg::info(error, msg::kInfoCaption, this);
            return;
        }
        accept();
    }

    DesignModel* m_model;
    QComboBox* m_paper;
    QDoubleSpinBox* m_width;
    QDoubleSpinBox* m_height;
    QComboBox* m_orientation;
    QDoubleSpinBox* m_left;
    QDoubleSpinBox* m_top;
    QDoubleSpinBox* m_right;
    QDoubleSpinBox* m_bottom;
    QCheckBox* m_continuous;
    QFontComboBox* m_font;
    QDoubleSpinBox* m_fontSize;
};

} // namespace

// Builds a starting template from the kind: a page header with a centred title, a column header
// and a detail band for each dataset, then a summary and a page footer. Two datasets give 1 + 2 ×
// 2 + 2 = 7 bands.
report::Template blankTemplate(const KindInfo& kind)
{
    report::Template t;
    t.name = kind.caption;
    // The returned pointer refers into t.bands and may dangle as soon as another band is appended.
    // That is why the title is finished and put into the header before band() is called again.
    auto band = [&t](BandType type, double height, const QString& dataset = {}) {
        report::Band b;
        b.type = type;
        b.height = height;
        b.dataset = dataset;
        t.bands << b;
        return &t.bands.last();
    };
    report::Band* header = band(BandType::PageHeader, 20);
    report::Item title;
    title.text = kind.caption;
    QString error;
    // The expression is compiled here because the title is built in code and does not pass through
    // the template reader. The text and its compiled form must be set together.
    report::compileText(title.text, &title.expr, &error);
    title.x = 0;
    title.y = 4;
    title.w = 190;
    title.h = 9;
    title.font.size = 14;
    title.font.bold = 1;
    title.align = Qt::AlignHCenter | Qt::AlignVCenter;
    header->items << title;
    for (const DataSetFields& d : kind.datasets) {
        band(BandType::ColumnHeader, 7, d.name);
        band(BandType::Detail, 6, d.name);
    }
    band(BandType::Summary, 20);
    band(BandType::PageFooter, 6);
    return t;
}

// Tries path, then fallback, then a blank template, so the caller gets something to edit in every
// case. The field from names the file that was loaded and stays empty for a blank one; message
// collects what the user should be told, and is empty when path loads or when path is absent and
// the fallback loads.
OpenedTemplate openTemplate(const QString& path, const QString& fallback, const KindInfo& kind)
{
    OpenedTemplate o;
    QString error;
    bool ownBroken = false;
    if (QFileInfo(path).isFile()) {
        if (auto t = report::Template::load(path, &error)) {
            o.tpl = *t;
            o.from = path;
            return o;
        }
        o.message = QStringLiteral("模板文件“%1”有误：%2\n").arg(QDir::toNativeSeparators(path), error);
        ownBroken = true;
    }
    // When both paths name the same file, a second attempt would only repeat the failure and
    // report it twice.
    if (!fallback.isEmpty() && !sameFile(fallback, path) && QFileInfo(fallback).isFile()) {
        if (auto t = report::Template::load(fallback, &error)) {
            o.tpl = *t;
            o.from = fallback;
            // A fallback opened because path does not exist needs no message, as the status line
            // already tells it. Only when a broken file would be replaced by saving is the user
            // told here.
            if (ownBroken)
                o.message += QStringLiteral("现在打开的是系统自带的模板，保存后替换该文件。");
            return o;
        }
        o.message += QStringLiteral("系统自带的模板“%1”有误：%2\n").arg(QDir::toNativeSeparators(fallback), error);
    }
    o.tpl = blankTemplate(kind);
    o.message += QStringLiteral("没有可用的“%1”模板，现在打开的是空白模板，保存后写入“%2”。")
                     .arg(kind.caption, QDir::toNativeSeparators(path));
    return o;
}

// Loads the template into the model before the canvas and the lists are built on it, then lays out
// the widgets, connects the signals and fills everything once. A loading problem does not stop the
// dialog from opening.
ReportDesigner::ReportDesigner(const QString& path, const QString& fallback, const KindInfo& kind, QWidget* parent)
    : QDialog(parent), m_path(path), m_kind(kind)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(kind.caption));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    screenfit::resizeWithin(this, QSize(1280, 820));

    const OpenedTemplate opened = openTemplate(path, fallback, kind);
    m_from = opened.from;
    m_model = new DesignModel(this);
    m_model->setTemplate(opened.tpl);

    m_canvas = new DesignCanvas(m_model);
    // The canvas asks the dialog for picture paths because a newly added picture is not beside the
    // template until the first save.
    m_canvas->setImageResolver([this](const QString& file) { return imagePath(file); });
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("CanvasArea"));
    m_scroll->setWidget(m_canvas);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("FieldTree"));
    m_list->setHeaderLabel(QStringLiteral("变量与字段（双击插入）"));
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { insertFromList(item); });

    m_props = new QTableWidget(0, 2);
    m_props->setObjectName(QStringLiteral("PropertyTable"));
    m_props->setHorizontalHeaderLabels({QStringLiteral("属性"), QStringLiteral("值")});
    m_props->verticalHeader()->hide();
    m_props->horizontalHeader()->setStretchLastSection(true);
    m_props->setColumnWidth(0, 120);
    m_props->setSelectionMode(QAbstractItemView::SingleSelection);
    // Filling the table raises itemChanged as well, hence the test of m_filling. Column 0 holds
    // captions and is not an edit.
    connect(m_props, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == 1)
            propertyEdited(item->row(), item->text());
    });

    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("DesignToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a toolbar action and returns it so that a shortcut can be chained on. The object
    // name is what updateActions() searches for. Adding the action to the dialog too keeps its
    // shortcut working even when the toolbar is hidden.
    auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        addAction(a);
        return a;
    };
    add("actSave", QStringLiteral("保存"), [this] { save(); })->setShortcut(QKeySequence::Save);
    add("actPreview", QStringLiteral("预览"), [this] { preview(); });
    add("actPageSetup", QStringLiteral("页面设置"), [this] { pageSetup(); });
    bar->addSeparator();
    add("actUndo", QStringLiteral("撤销"), [this] { m_model->undo(); })->setShortcut(QKeySequence::Undo);
    add("actRedo", QStringLiteral("重做"), [this] { m_model->redo(); })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    bar->addSeparator();
    add("actText", QStringLiteral("文字"), [this] {
        const int b = m_model->targetBand();
        m_model->addText(b, QStringLiteral("文字"), nextPlace(b));
    });
    add("actLine", QStringLiteral("线条"), [this] {
        const int b = m_model->targetBand();
        m_model->addLine(b, nextPlace(b));
    });
    add("actBox", QStringLiteral("方框"), [this] {
        const int b = m_model->targetBand();
        m_model->addBox(b, nextPlace(b));
    });
    add("actImage", QStringLiteral("图片"), [this] {
        const QString file = files::openFile(this, QStringLiteral("选择图片"), QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp)"));
        if (!file.isEmpty())
            addImageFile(file);
    });
    add("actDelete", QStringLiteral("删除"), [this] { m_model->deleteSelection(); });
    bar->addSeparator();
    bar->addWidget(new QLabel(QStringLiteral(" 网格 ")));
    m_grid = new QComboBox;
    m_grid->setObjectName(QStringLiteral("GridBox"));
    for (double mm : {0.5, 1.0, 2.0, 5.0})
        m_grid->addItem(QStringLiteral("%1 mm").arg(mm), mm);
    // Index 1 is 1.0 mm, the step a new DesignModel starts with. The activated signal comes only
    // from a choice by the user, so this line does not reach the model and the two have to agree.
    m_grid->setCurrentIndex(1);
    connect(m_grid, &QComboBox::activated, this, [this](int i) { m_model->setGridStep(m_grid->itemData(i).toDouble()); });
    bar->addWidget(m_grid);
    bar->addWidget(new QLabel(QStringLiteral(" 缩放 ")));
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("ZoomBox"));
    // The text shows the percentage and the item data holds the factor passed to the canvas: 75
    // becomes 0.75.
    for (int pct : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(pct), pct / 100.0);
    m_zoom->setCurrentIndex(2);
    connect(m_zoom, &QComboBox::activated, this, [this](int i) { m_canvas->setZoom(m_zoom->itemData(i).toDouble()); });
    bar->addWidget(m_zoom);
    bar->addSeparator();
    add("actClose", QStringLiteral("退出"), [this] { reject(); });

    auto* side = new QSplitter(Qt::Vertical);
    side->addWidget(m_list);
    side->addWidget(m_props);
    side->setStretchFactor(0, 2);
    side->setStretchFactor(1, 3);
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName(QStringLiteral("DesignSplitter"));
    split->addWidget(m_scroll);
    split->addWidget(side);
    split->setStretchFactor(0, 1);
    split->setSizes({920, 340});

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    m_status->setContentsMargins(6, 2, 6, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(m_status);

    auto refresh = [this] {
        if (m_filling || m_refreshPending)
            return;
        // Later and once, so that a property edit never rebuilds the table inside its own signal
        // and a drag does not rebuild it for every step.
        m_refreshPending = true;
        // The flag is cleared before the work, so a change raised while the table is being filled
        // can be queued again once m_filling is off.
        QTimer::singleShot(0, this, [this] {
            m_refreshPending = false;
            fillProperties();
            updateActions();
        });
    };
    connect(m_model, &DesignModel::changed, this, refresh);
    connect(m_model, &DesignModel::selectionChanged, this, refresh);
    // Unlike refresh, the tree is updated at once on each change. fillList() compares the names
    // first and leaves the tree alone when they are the same, which keeps this cheap to look at
    // during a drag.
    connect(m_model, &DesignModel::changed, this, &ReportDesigner::fillList);
    fillList();
    fillProperties();
    // Must come after the toolbar has been placed in the dialog's layout, since updateActions()
    // finds the actions by searching the dialog's children and uses the result without a test for
    // null.
    updateActions();
    m_canvas->setFocus();

    // Waits for the event loop so that the message does not block the constructor. The text is
    // copied into the lambda because opened is gone by then.
    if (!opened.message.isEmpty())
        QTimer::singleShot(0, this, [this, text = opened.message] { msg::info(text, msg::kInfoCaption, this); });
}

// Rebuilds the tree of names that can be inserted, but only if the names differ from those shown.
// A rebuild opens all groups again and loses the scroll position, which would disturb the user on
// every edit.
void ReportDesigner::fillList()
{
    const KindInfo names = withTemplateNames(m_kind, m_model->reportTemplate());
    const int before = m_list->topLevelItemCount();
    QStringList had;
    for (int i = 0; i < before; ++i)
        for (int k = 0; k < m_list->topLevelItem(i)->childCount(); ++k)
            had << m_list->topLevelItem(i)->child(k)->text(0);
    // This list must follow the order in which the groups are built below: variables, the fields
    // of each dataset, system values. Otherwise the comparison would fail each time and the tree
    // would be rebuilt on every change.
    QStringList now = names.variables;
    for (const DataSetFields& d : names.datasets)
        now << d.fields;
    for (const SystemValue& s : systemValues())
        now << s.caption;
    // An empty tree is always filled, even when there are no names, so that the group rows appear.
    if (before > 0 && had == now)
        return;
    m_list->clear();
    auto group = [this](const QString& caption) {
        auto* g = new QTreeWidgetItem(m_list, {caption});
        g->setExpanded(true);
        return g;
    };
    QTreeWidgetItem* vars = group(QStringLiteral("变量"));
    for (const QString& v : names.variables) {
        auto* e = new QTreeWidgetItem(vars, {v});
        e->setData(0, KindRole, QStringLiteral("var"));
        e->setData(0, NameRole, v);
    }
    for (const DataSetFields& d : names.datasets) {
        QTreeWidgetItem* g = group(QStringLiteral("%1（%2）").arg(d.caption, d.name));
        for (const QString& f : d.fields) {
            auto* e = new QTreeWidgetItem(g, {f});
            e->setData(0, KindRole, QStringLiteral("field"));
            e->setData(0, NameRole, f);
            e->setData(0, DataSetRole, d.name);
        }
    }
    QTreeWidgetItem* sys = group(QStringLiteral("系统"));
    for (const SystemValue& s : systemValues()) {
        auto* e = new QTreeWidgetItem(sys, {s.caption});
        e->setData(0, KindRole, QStringLiteral("sys"));
        // The caption shown and the text inserted differ here: insertFromList() puts s.text into
        // the band as an ordinary text item.
        e->setData(0, NameRole, s.text);
    }
}

// Chooses where a new item goes, in band millimetres: right of the current item if 30 mm are left
// there, else at the left edge below it. In a band 190 wide, an item ending at 60 gives x = 60 on
// the same top; one ending at 170 would need 200, so the next starts at x = 0 under it. With no
// current item in that band the result is (0, 0).
QPointF ReportDesigner::nextPlace(int band) const
{
    const ItemRef cur = m_model->current();
    const report::Item* it = m_model->item(cur);
    if (!it || cur.band != band)
        return {};
    const QRectF r = DesignModel::itemRect(*it);
    if (r.right() + 30 <= m_model->bandWidth())
        return {r.right(), r.top()};
    return {0, r.bottom()};
}

// Inserts the double-clicked name into the target band. The entry's data is copied out before the
// model is called, because a change can make fillList() clear the tree and delete the entry.
void ReportDesigner::insertFromList(QTreeWidgetItem* entry)
{
    if (!entry)
        return;
    const QString kind = entry->data(0, KindRole).toString();
    const QString name = entry->data(0, NameRole).toString();
    int band = m_model->targetBand();
    if (kind == QLatin1String("var")) {
        m_model->addVariable(band, name, nextPlace(band));
    } else if (kind == QLatin1String("field")) {
        const QString dataset = entry->data(0, DataSetRole).toString();
        const report::Band* b = m_model->band(band);
        const bool ofDataset = b && !b->dataset.isEmpty() && b->dataset.compare(dataset, Qt::CaseInsensitive) == 0;
        // A field prefers a detail band of its own dataset. If several match, the last one is
        // taken; if none does, the target band stays, and addField() then writes the name with its
        // dataset in front.
        if (!ofDataset) {
            const auto& bands = m_model->reportTemplate().bands;
            for (int i = 0; i < bands.size(); ++i)
                if (bands[i].type == BandType::Detail && bands[i].dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                    band = i;
        }
        m_model->addField(band, dataset, name, nextPlace(band));
    } else if (kind == QLatin1String("sys")) {
        m_model->addText(band, name, nextPlace(band));
    }
    m_canvas->setFocus();
}

// Shows the current item's properties, else those of the selected band, else nothing. m_shown is
// replaced along with the rows, so that a row number leads propertyEdited() to the right key.
void ReportDesigner::fillProperties()
{
    m_filling = true;
    m_props->clearContents();
    const ItemRef cur = m_model->current();
    if (const report::Item* it = m_model->item(cur))
        m_shown = DesignModel::itemProperties(*it);
    else if (const report::Band* b = m_model->band(m_model->selectedBand()))
        m_shown = DesignModel::bandProperties(*b);
    else
        m_shown.clear();
    m_props->setRowCount(int(m_shown.size()));
    for (int row = 0; row < m_shown.size(); ++row) {
        const Property& p = m_shown[row];
        auto* caption = new QTableWidgetItem(p.caption);
        // Without the editable flag the cell cannot be typed into; the same is done below for
        // values that are read only.
        caption->setFlags(Qt::ItemIsEnabled);
        caption->setData(Qt::UserRole, p.key);
        m_props->setItem(row, 0, caption);
        auto* value = new QTableWidgetItem(p.value);
        if (p.kind == Property::ReadOnly)
            value->setFlags(Qt::ItemIsEnabled);
        m_props->setItem(row, 1, value);
        if (p.kind == Property::Choice || p.kind == Property::Bool) {
            auto* box = new QComboBox;
            box->setObjectName(QStringLiteral("prop_") + p.key);
            box->addItems(p.choices);
            // A value missing from the choices shows the first one. Nothing is written to the
            // model by this, as activated is not raised by setCurrentIndex().
            box->setCurrentIndex(qMax(0, int(p.choices.indexOf(p.value))));
            connect(box, &QComboBox::activated, this, [this, row, box] { propertyEdited(row, box->currentText()); });
            m_props->setCellWidget(row, 1, box);
        }
    }
    m_filling = false;
}

// Passes an edited value to the model under the key of its row. With several items selected only
// the current one, the last in the selection, is changed; with no item the edit goes to the
// selected band.
void ReportDesigner::propertyEdited(int row, const QString& value)
{
    if (row < 0 || row >= m_shown.size())
        return;
    const QString key = m_shown[row].key;
    const ItemRef cur = m_model->current();
    const QString error = cur.valid() ? m_model->setItemProperty(cur, key, value)
                                      : m_model->setBandProperty(m_model->selectedBand(), key, value);
    if (!error.isEmpty()) {
        // A refused value leaves the model as it was, so the cell has to be put back from here. It
        // is done later because this call can come from inside the table's own itemChanged signal.
        // It is queued before the message so that it need not wait for the user's answer.
        QTimer::singleShot(0, this, [this] { fillProperties(); });
        msg::info(error, msg::kInfoCaption, this);
    }
}

// Enables undo, redo and delete to match the model and writes the status line. The names searched
// for must match those given in the constructor.
void ReportDesigner::updateActions()
{
    auto act = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
    act("actUndo")->setEnabled(m_model->canUndo());
    act("actRedo")->setEnabled(m_model->canRedo());
    act("actDelete")->setEnabled(!m_model->selection().isEmpty());
    QString text = QStringLiteral("模板文件：%1").arg(QDir::toNativeSeparators(m_path));
    // An empty m_from means a blank template, and another path than m_path means the fallback was
    // opened. After a save both are equal and the note disappears.
    if (m_from.isEmpty())
        text += QStringLiteral("（新建，保存后写入）");
    else if (!sameFile(m_from, m_path))
        text += QStringLiteral("（打开的是系统自带的模板，保存后写入）");
    if (m_model->isModified())
        text += QStringLiteral("　已修改");
    m_status->setText(text);
}

// Looks for a picture first among the added ones not yet copied, then beside the template to be
// saved, and last in the folder stored in the template. That last path is returned without
// checking that the file exists; with no folder the result is empty.
QString ReportDesigner::imagePath(const QString& file) const
{
    if (m_pendingImages.contains(file))
        return m_pendingImages.value(file);
    const QString beside = QFileInfo(m_path).absolutePath() + u'/' + file;
    if (QFileInfo(beside).isFile())
        return beside;
    const QString folder = m_model->reportTemplate().folder;
    return folder.isEmpty() ? QString() : folder + u'/' + file;
}

// Adds a picture item that stores only a file name. The source is decoded first, so that a file Qt
// cannot read as an image is refused before anything changes. Copying is left to save(), so
// leaving without saving puts no file in the folder.
void ReportDesigner::addImageFile(const QString& source)
{
    const QFileInfo src(source);
    if (!src.isFile() || QImage(source).isNull()) {
        msg::info(QStringLiteral("不能读取图片“%1”。").arg(QDir::toNativeSeparators(source)), msg::kInfoCaption, this);
        return;
    }
    // The copy beside the template keeps its name unless another picture has it.
    const QString folder = QFileInfo(m_path).absolutePath();
    QString name = src.fileName();
    // A name is usable if the folder has no such file or one with the same bytes, and no other
    // source is waiting under it. If logo.png is taken by a different picture, logo_2.png is
    // tried, then logo_3.png. Adding the same picture twice therefore reuses one name.
    for (int n = 2;; ++n) {
        const QString target = folder + u'/' + name;
        const bool free = !QFileInfo(target).exists() || sameContent(target, source);
        const bool pendingOk = !m_pendingImages.contains(name) || sameFile(m_pendingImages.value(name), source);
        if (free && pendingOk)
            break;
        name = QStringLiteral("%1_%2.%3").arg(src.completeBaseName()).arg(n).arg(src.suffix());
    }
    m_pendingImages.insert(name, src.absoluteFilePath());
    const int b = m_model->targetBand();
    m_model->addImage(b, name, nextPlace(b));
}

// Writes pictures first and the template last, so that a failed copy leaves the old template file
// in place. Returns false after telling the user why; reject() relies on this to keep the window
// open.
bool ReportDesigner::save()
{
    const QString error = m_model->check();
    if (!error.isEmpty()) {
        msg::info(QStringLiteral("模板有误，不能保存：\n%1").arg(error), msg::kInfoCaption, this);
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        msg::info(QStringLiteral("不能建立文件夹“%1”。").arg(QDir::toNativeSeparators(folder)), msg::kSaveFailedCaption, this);
        return false;
    }
    for (const report::Band& b : m_model->reportTemplate().bands) {
        for (const report::Item& it : b.items) {
            // Only pictures that an item still uses are copied; one that was added and then
            // deleted is left out.
            if (it.type != report::Item::Image || !m_pendingImages.contains(it.file))
                continue;
            const QString target = folder + u'/' + it.file;
            // QFile::copy does not overwrite, so an existing target is skipped. This also lets a
            // second attempt pass over the pictures already copied by a save that failed later on.
            if (!QFileInfo(target).exists() && !QFile::copy(m_pendingImages.value(it.file), target)) {
                msg::info(QStringLiteral("不能复制图片到“%1”。").arg(QDir::toNativeSeparators(target)), msg::kSaveFailedCaption, this);
                return false;
            }
        }
    }
    QString writeError;
    if (!m_model->reportTemplate().save(m_path, &writeError)) {
        msg::info(QStringLiteral("模板“%1”没有保存：%2").arg(QDir::toNativeSeparators(m_path), writeError),
                  msg::kSaveFailedCaption, this);
        return false;
    }
    // The list is emptied only after the template has been written, so a failed save can be
    // repeated. From now on imagePath() finds the copies beside the template.
    m_pendingImages.clear();
    m_from = m_path;
    m_model->markSaved();
    updateActions();
    return true;
}

// Shows the template as it stands, saved or not, filled with sample data. The work is done on a
// copy, so the image keys set below neither reach the model nor become an undo step.
void ReportDesigner::preview()
{
    const QString error = m_model->check();
    if (!error.isEmpty()) {
        msg::info(QStringLiteral("模板有误，不能预览：\n%1").arg(error), msg::kInfoCaption, this);
        return;
    }
    report::Template tpl = m_model->reportTemplate();
    report::Report r;
    QHash<QString, QImage> images;
    for (report::Band& b : tpl.bands) {
        for (report::Item& it : b.items) {
            // Gives each picture that is named only by file a key, logo.png becoming
            // "designer:logo.png", and loads it through imagePath(), so pictures not yet copied
            // are shown too. Items that already have an image key keep it. Items sharing a file
            // share one entry.
            if (it.type == report::Item::Image && !it.file.isEmpty() && it.image.isEmpty()) {
                it.image = QStringLiteral("designer:") + it.file;
                images.insert(it.image, QImage(imagePath(it.file)));
            }
        }
    }
    r.setTemplate(tpl);
    fillSample(r, withTemplateNames(m_kind, tpl));
    for (auto i = images.cbegin(); i != images.cend(); ++i)
        r.setImage(i.key(), i.value());
    r.preview(this);
}

// The dialog writes to the model itself when accepted, so the result of exec() is of no use here.
void ReportDesigner::pageSetup()
{
    PageSetupDialog dialog(m_model, this);
    dialog.exec();
}

// Asks about unsaved changes before closing. Escape and the window's close button end up here as
// well, since QDialog sends both through reject(). Returning early keeps the window open: on
// Cancel, and on Yes when save() fails. No drops the changes.
void ReportDesigner::reject()
{
    if (m_model->isModified()) {
        msg::Request q;
        q.caption = msg::kQuestionCaption;
        q.text = QStringLiteral("“%1”的模板已修改，是否保存？").arg(m_kind.caption);
        q.icon = QMessageBox::Question;
        q.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        q.defaultButton = QMessageBox::Cancel;
        const auto answer = msg::show(q, this);
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    // The base class has to be named, as a plain reject() would call this method again.
    QDialog::reject();
}

} // namespace designer
