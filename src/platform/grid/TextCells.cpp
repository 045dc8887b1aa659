/*
 * Gives a grid's views a delegate that edits cells as plain text. The editor is either a bare line
 * edit or, for a choice column, a box holding a line edit and a button; loading and storing both
 * go through lineEdit(), which finds the text field in either form. A typed text reaches the model
 * through setModelData(), while a click on the button calls the choice and closes the editor
 * without committing.
 */
#include "TextCells.h"

#include "DataGrid.h"
#include "PlainCells.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

namespace grid {

namespace {

class TextCellDelegate : public PlainCellDelegate {
public:
    TextCellDelegate(DataGrid* grid, const QStringList& choiceFields, CellChoice choice, QObject* parent)
        : PlainCellDelegate(parent), m_grid(grid), m_choiceFields(choiceFields), m_choice(std::move(choice))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const QString field = fieldOf(index);
        if (!m_choice || !m_choiceFields.contains(field)) {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            return edit;
        }
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        auto* h = new QHBoxLayout(box);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(0);
        auto* edit = new QLineEdit(box);
        edit->setFrame(false);
        h->addWidget(edit, 1);
        auto* button = new QToolButton(box);
        button->setObjectName(QStringLiteral("EllipsisButton"));
        button->setText(QStringLiteral("..."));
        // A click on the button leaves the focus in the line edit, which also receives any focus
        // given to the box.
        button->setFocusPolicy(Qt::NoFocus);
        h->addWidget(button);
        box->setFocusProxy(edit);
        auto* self = const_cast<TextCellDelegate*>(this);
        // Follows the cell if rows are moved while the editor is open; if its row is removed, the
        // choice is called with row -1.
        const QPersistentModelIndex at(index);
        connect(button, &QToolButton::clicked, self, [self, box, at, field] {
            self->m_choice(at.isValid() ? at.row() : -1, field);
            Q_EMIT self->closeEditor(box, QAbstractItemDelegate::RevertModelCache);
        });
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QLineEdit* edit = lineEdit(editor);
        edit->setText(index.data(Qt::DisplayRole).toString());
        edit->selectAll();
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Leaving a cell as it was changes nothing (a shown amount keeps its decimals).
        const QString text = lineEdit(editor)->text();
        // The comparison is of texts, not numbers: 12.50 retyped as 12.5 is written to the model.
        if (text != index.data(Qt::DisplayRole).toString())
            model->setData(index, text, Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    QString fieldOf(const QModelIndex& index) const
    {
        // Looks the view's column number up in the source model's header, so both must number
        // their columns alike.
        return m_grid->sourceModel() ? m_grid->sourceModel()->headerData(index.column(), Qt::Horizontal).toString() : QString();
    }
    static QLineEdit* lineEdit(QWidget* editor)
    {
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            return e;
        return editor->findChild<QLineEdit*>();
    }

    DataGrid* m_grid;
    QStringList m_choiceFields;
    CellChoice m_choice;
};

} // namespace

void typeAsText(DataGrid* grid, const QStringList& choiceFields, CellChoice choice)
{
    // Called per view, so each gets its own delegate, with the view as parent and its own copies
    // of the fields and the choice.
    grid->setCellDelegates([grid, choiceFields, choice = std::move(choice)](QAbstractItemView* view) {
        return new TextCellDelegate(grid, choiceFields, choice, view);
    });
}

} // namespace grid
