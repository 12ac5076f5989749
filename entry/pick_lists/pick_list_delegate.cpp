#include "pick_list_delegate.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <functional>
#include <utility>

#include "codec/cp1251_qt.h"
#include "dataset_widgets/table_model.h"
#include "dataset_widgets/typed_capitals.h"

namespace ambrel::pick_lists {
namespace {

// Puts each character typed into an editor (or into its open list) into its
// line upper-cased, then says that something was typed. Keys that type
// nothing pass by.
class TypingFilter : public QObject {
public:
    // Characters past the limit (the column's width; 0 for none) are not taken.
    TypingFilter(QWidget* editor, QLineEdit* edit, int limit, std::function<void()> typed)
        : QObject(editor), edit_(edit), limit_(limit), typed_(std::move(typed)) {
        editor->installEventFilter(this);
    }
    void watch(QWidget* part) { part->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.isEmpty() || !text.front().isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        if (limit_ > 0 && edit_->text().size() - edit_->selectedText().size() >= limit_) return true;
        edit_->insert(dataset::capitals(text));
        if (typed_) typed_();
        return true;
    }

private:
    QLineEdit* edit_;
    int limit_;
    std::function<void()> typed_;
};

class PickListEditor : public QComboBox {
public:
    PickListEditor(QWidget* parent, const ColumnAid& aid, int width) : QComboBox(parent) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        setMaxVisibleItems(aid.dropDownRows);
        for (const std::string_view entry : aid.entries) addItem(codec::toQString(entry));
        // Typing goes on into the line while the list is open.
        (new TypingFilter(this, lineEdit(), width, [this] { dropDown(); }))->watch(view());
    }

    // The list shown on the first entry that begins with the cell's text, or
    // else with the character just typed.
    void dropDown() {
        const QString text = lineEdit()->text();
        int at = findText(text, Qt::MatchStartsWith);
        if (at < 0 && !text.isEmpty()) at = findText(text.right(1), Qt::MatchStartsWith);
        fromList_ = false;
        fitListToEntries();
        showPopup();
        if (at >= 0) view()->setCurrentIndex(model()->index(at, modelColumn()));
    }

    // An activation that closed the list is a choice from it; the first
    // asking takes the answer.
    bool takeListChoice() { return std::exchange(fromList_, false); }

    void hidePopup() override {
        QComboBox::hidePopup();
        fromList_ = true;
    }

private:
    // The entries are codes with their meaning ("Р - Регистрация"); the list
    // shows them whole however narrow the code's column is.
    void fitListToEntries() {
        QAbstractItemView* list = view();
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                              list->verticalScrollBar()->sizeHint().width());
    }

    bool fromList_ = false;
};

class EllipsisEditor : public QWidget {
public:
    EllipsisEditor(QWidget* parent, int width) : QWidget(parent), edit(new QLineEdit(this)), button(new QToolButton(this)) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit);
        layout->addWidget(button);
        button->setText(QStringLiteral("..."));
        button->setFocusPolicy(Qt::NoFocus);
        setFocusProxy(edit);
        if (width > 0) edit->setMaxLength(width);
        new TypingFilter(edit, edit, 0, {});
    }

    QLineEdit* edit;
    QToolButton* button;
};

}  // namespace

PickListDelegate::PickListDelegate(tables::View grid, QAbstractItemDelegate* fallback, QObject* parent)
    : QStyledItemDelegate(parent), grid_(grid), fallback_(fallback) {}

const ColumnAid* PickListDelegate::aidAt(const QModelIndex& index) const {
    const auto* model = qobject_cast<const dataset::TableModel*>(index.model());
    const int column = model ? model->tableColumn(index.column()) : -1;
    return column < 0 ? nullptr : columnAid(grid_, model->table().column(column).name);
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const ColumnAid* aid = aidAt(index);
    if (!aid) return fallback_ ? fallback_->createEditor(parent, option, index)
                               : QStyledItemDelegate::createEditor(parent, option, index);
    const auto* model = qobject_cast<const dataset::TableModel*>(index.model());
    const int width = model ? model->textWidth(index.column()) : 0;
    return aid->ellipsis == Ellipsis::None ? pickListEditor(parent, *aid, width) : ellipsisEditor(parent, *aid, width);
}

QWidget* PickListDelegate::pickListEditor(QWidget* parent, const ColumnAid& aid, int width) const {
    auto* self = const_cast<PickListDelegate*>(this);
    auto* editor = new PickListEditor(parent, aid, width);
    connect(editor, &QComboBox::activated, self, [self, editor] {
        if (!editor->takeListChoice()) return;
        self->commitAndClose(editor);
    });
    return editor;
}

QWidget* PickListDelegate::ellipsisEditor(QWidget* parent, const ColumnAid& aid, int width) const {
    auto* self = const_cast<PickListDelegate*>(this);
    auto* editor = new EllipsisEditor(parent, width);
    connect(editor->button, &QToolButton::clicked, self, [self, editor, kind = aid.ellipsis] {
        // The picker fills the record itself: what was typed goes first.
        self->commitAndClose(editor);
        emit self->ellipsisClicked(kind);
    });
    return editor;
}

bool PickListDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    const bool ours = dynamic_cast<PickListEditor*>(editor) || dynamic_cast<EllipsisEditor*>(editor);
    if (ours && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            commitAndClose(editor);
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// Handing the text over may reset the grid's model, which takes its editors
// away by itself; such an editor is done with this delegate too.
void PickListDelegate::commitAndClose(QWidget* editor) {
    emit commitData(editor);
    if (editor->isVisible()) emit closeEditor(editor);
    else editor->removeEventFilter(this);
}

// The cells are shown again whenever the record changes state, the first
// keystroke's included: an editor keeps what was typed into it.
void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* box = dynamic_cast<PickListEditor*>(editor)) {
        if (box->lineEdit()->isModified()) return;
        box->setCurrentIndex(-1);
        box->setEditText(text);
        box->lineEdit()->selectAll();
    } else if (auto* line = dynamic_cast<EllipsisEditor*>(editor)) {
        if (line->edit->isModified()) return;
        line->edit->setText(text);
        line->edit->selectAll();
    } else if (fallback_) {
        fallback_->setEditorData(editor, index);
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    QString text;
    if (auto* box = dynamic_cast<PickListEditor*>(editor)) text = box->currentText();
    else if (auto* line = dynamic_cast<EllipsisEditor*>(editor)) text = line->edit->text();
    else if (fallback_) return fallback_->setModelData(editor, model, index);
    else return QStyledItemDelegate::setModelData(editor, model, index);
    // An editor left as it was opened changes nothing, not even the record's state.
    if (text != index.data(Qt::EditRole).toString()) model->setData(index, text, Qt::EditRole);
}

void PickListDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    if (fallback_ && !aidAt(index)) return fallback_->updateEditorGeometry(editor, option, index);
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
}

void PickListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (fallback_) return fallback_->paint(painter, option, index);
    QStyledItemDelegate::paint(painter, option, index);
}

QSize PickListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return fallback_ ? fallback_->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
}

PickListDelegate* installPickLists(QAbstractItemView& grid, tables::View view) {
    if (auto* installed = qobject_cast<PickListDelegate*>(grid.itemDelegate())) return installed;
    auto* delegate = new PickListDelegate(view, grid.itemDelegate(), &grid);
    grid.setItemDelegate(delegate);
    grid.setEditTriggers(grid.editTriggers() | QAbstractItemView::AnyKeyPressed);
    return delegate;
}

}  // namespace ambrel::pick_lists
