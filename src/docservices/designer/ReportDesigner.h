#pragma once
// The designer window of one template file: the canvas, the variables and fields of the kind,
// the property table, page settings, a preview with sample lines, undo, and save to its path.
#include "docservices/designer/DesignKinds.h"
#include "docservices/designer/DesignModel.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace designer {

class DesignCanvas;

// What the designer opens for a path: the file itself, else the fallback (the shipped
// template), else a blank template of the kind. message tells the operator what happened.
struct OpenedTemplate {
    report::Template tpl;
    QString from; // the file read; empty for a blank template
    QString message;
};
OpenedTemplate openTemplate(const QString& path, const QString& fallback, const KindInfo& kind);
// A template with the kind's bands and nothing in them.
report::Template blankTemplate(const KindInfo& kind);

class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // Designs the file at path; nothing else is ever written.
    ReportDesigner(const QString& path, const QString& fallback, const KindInfo& kind, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    QString openedFrom() const { return m_from; }
    DesignModel* model() const { return m_model; }
    DesignCanvas* canvas() const { return m_canvas; }

    // Writes the template to its path; false with a message when it is not valid or not written.
    bool save();
    // The sample preview (the engine's preview dialog).
    void preview();
    void pageSetup();
    // An image file, copied beside the template when it is saved.
    void addImageFile(const QString& source);
    // Inserts a variable, field or special value of the list into the band it belongs to.
    void insertFromList(QTreeWidgetItem* entry);
    // Closing asks to save a changed template (Yes saves, No drops, Cancel stays).
    void reject() override;

private:
    void fillList();
    void fillProperties();
    void propertyEdited(int row, const QString& value);
    void updateActions();
    QPointF nextPlace(int band) const;
    QString imagePath(const QString& file) const;

    QString m_path;
    QString m_from;
    KindInfo m_kind;
    DesignModel* m_model;
    DesignCanvas* m_canvas;
    QScrollArea* m_scroll;
    QTreeWidget* m_list;
    QTableWidget* m_props;
    QLabel* m_status;
    QComboBox* m_grid;
    QComboBox* m_zoom;
    QHash<QString, QString> m_pendingImages; // file name beside the template → source
    QList<Property> m_shown;
    bool m_filling = false;
    bool m_refreshPending = false;
};

} // namespace designer
