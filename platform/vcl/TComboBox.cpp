#include "vcl/TComboBox.h"

#include "vcl/FixedHeightDelegate.h"
#include "vcl/FixedRowList.h"
#include "vcl/ReadingOrder.h"
#include "vcl/SurrogateValidator.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBoxAccessible.h"
#include "vcl/TForm.h"
#include "vcl/TextListModel.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>
#include <utility>

namespace vcl {

TComboBox::TComboBox(TForm* owner, const TControlProps& props)
    : QComboBox(owner), itemHeight_(props.itemHeight) {
    TComboBoxAccessible::Install();
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    // Completion is our own: Qt's inline completer keeps the typed letter case, while the text
    // must become the entry itself so that it compares equal to the stored name.
    setCompleter(nullptr);
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    setValidator(new SurrogateValidator(this));
    entries_ = new TextListModel(this);
    setModel(entries_);
    // Every entry is one line of the same height, and the box does not size itself to its longest
    // entry (its bounds are designed). The list places its rows by that height alone and keeps
    // nothing per row: a list view asks the model about every row before it draws the first
    // (40 ms for a million names), a table's header keeps an entry for every row (8 MB).
    auto* list = new FixedRowList(itemHeight_ > 0 ? itemHeight_ : fontMetrics().height() + 2, this);
    setView(list);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Every change of the edit field's text, the program's and the operator's, passes here.
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) { text_ = text; });
    if (itemHeight_ > 0)
        setItemDelegate(new FixedHeightDelegate(itemHeight_, this));
    owner->AddControl(*this, props);
    ReadingOrder::Apply(*lineEdit());

    connect(this, &QComboBox::activated, this, [this](int index) {
        // Leaving the box makes Qt choose the entry that equals the text: no choice of the
        // operator's, and no change.
        if (leaving_)
            return;
        selectedEntry_ = index;
        if (inInput_)
            chosen_ = true; // an arrow key: handled once the key is done
        else
            Fire(); // the mouse or the keyboard in the open list
    });
    // Edits that come neither by key nor by input method: pasting with the middle button, and
    // the context menu's paste, delete, cut, undo and redo. The field reports the edit before it
    // reports the change of its text, so the handler must be given the new text here.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (inInput_)
            return;
        text_ = text;
        selectedEntry_ = -1;
        Fire();
    });
}

void TComboBox::ComeItems() const {
    if (toCome_)
        DispatchInput(std::exchange(toCome_, {}));
}

void TComboBox::showPopup() {
    ComeItems();
    QComboBox::showPopup();
}

#if QT_CONFIG(wheelevent)
void TComboBox::wheelEvent(QWheelEvent* event) {
    // The wheel steps through the entries.
    ComeItems();
    QComboBox::wheelEvent(event);
}
#endif

void TComboBox::keyPressEvent(QKeyEvent* event) {
    ComeItems();
    const QString before = currentText();
    inInput_ = true;
    chosen_ = false;
    QComboBox::keyPressEvent(event);
    inInput_ = false;

    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Confirming the text is no change of it. In the open list the list takes the key.
        const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (plain && !event->isAutoRepeat() && OnReturn) {
            event->accept();
            DispatchInput([this] { OnReturn(this); });
        }
        return;
    }
    if (chosen_) {
        chosen_ = false;
        Fire();
        return;
    }
    if (currentText() == before)
        return;
    const QString typed = event->text();
    // A character beyond the first plane comes as a surrogate pair: its code point tells.
    const QList<uint> codes = QStringView(typed).toUcs4();
    const bool character = !codes.isEmpty() && QChar::isPrint(char32_t{codes.front()}) &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (character) {
        AfterTyping();
    } else {
        selectedEntry_ = -1;
        Fire();
    }
}

void TComboBox::inputMethodEvent(QInputMethodEvent* event) {
    ComeItems();
    const QString before = currentText();
    inInput_ = true;
    QComboBox::inputMethodEvent(event);
    inInput_ = false;
    if (currentText() != before && !event->commitString().isEmpty())
        AfterTyping();
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    leaving_ = true;
    QComboBox::focusOutEvent(event);
    leaving_ = false;
}

void TComboBox::AfterTyping() {
    QLineEdit* edit = lineEdit();
    const QString typed = edit->text();
    int entry = -1;
    if (!edit->hasSelectedText() && edit->cursorPosition() == typed.size())
        entry = static_cast<int>(entries_->FindPrefix(typed));
    if (entry < 0) {
        selectedEntry_ = -1;
        Fire();
        return;
    }
    setCurrentIndex(entry);
    setEditText(itemText(entry));
    edit->setSelection(static_cast<int>(typed.size()),
                       static_cast<int>(itemText(entry).size() - typed.size()));
    if (entry == selectedEntry_)
        return;
    selectedEntry_ = entry;
    Fire();
}

void TComboBox::Fire() {
    DispatchInput([this] {
        if (OnChange)
            OnChange(this);
    });
}

void TComboBox::SetText(const QString& text) {
    ComeItems();
    setCurrentIndex(-1);
    setEditText(text);
    selectedEntry_ = -1;
}

void TComboBox::Clear() {
    toCome_ = {};
    entries_->Clear();
    clearEditText();
    selectedEntry_ = -1;
}

void TComboBox::AddItem(const QString& item) {
    ComeItems();
    KeepingText([&] { entries_->Append(item); });
}

void TComboBox::AddItems(std::shared_ptr<const core::TextList> items) {
    ComeItems();
    KeepingText([&] { entries_->Append(std::move(items)); });
}

void TComboBox::SetItems(std::shared_ptr<const core::TextList> items) {
    Clear();
    AddItems(std::move(items));
}

template <typename Change> void TComboBox::KeepingText(Change&& change) {
    // Qt makes the first entry of an empty box current, which would replace the text.
    const QString text = currentText();
    const int index = currentIndex();
    change();
    if (currentIndex() != index) {
        setCurrentIndex(index);
        setEditText(text);
    }
}

int TComboBox::ItemCount() const {
    ComeItems();
    return static_cast<int>(entries_->Count());
}

QString TComboBox::Item(int index) const {
    ComeItems();
    return entries_->Text(index).toString();
}

QStringList TComboBox::Items() const {
    ComeItems();
    QStringList items;
    items.reserve(entries_->Count());
    for (qsizetype i = 0; i < entries_->Count(); ++i)
        items << entries_->Text(i).toString();
    return items;
}

} // namespace vcl
