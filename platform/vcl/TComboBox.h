#pragma once

#include "core/TextList.h"
#include "vcl/TControlProps.h"
#include "vcl/TObject.h"

#include <QComboBox>
#include <QStringList>
#include <functional>
#include <memory>

namespace vcl {

class TForm;
class TextListModel;

// An editable, unsorted drop-down box with inline completion: when the operator types a character
// at the end of the text, the text becomes the first entry in list order that begins with it
// (letter case ignored) and the added part is selected, so the next character replaces it.
//
// OnChange fires for every edit by the operator, with the text as it stands after completion:
// typing, deleting or pasting that completes nothing; a completion that selects another entry than
// the one selected before; choosing an entry with the mouse or the arrow keys. It runs before the
// next input is handled. The program's own changes (Clear, SetText, AddItem) never fire it.
//
// The text never holds a lone surrogate: a pasted one becomes U+FFFD (SurrogateValidator).
class TComboBox : public QComboBox {
    Q_OBJECT

public:
    TComboBox(TForm* owner, const TControlProps& props);

    TNotifyEvent OnChange;
    // Enter (or the keypad's Enter) pressed in the box while its list is closed: the keyboard's
    // way to the action that the box's text is for. A held key fires once.
    TNotifyEvent OnReturn;

    // The text of the edit field, kept as it changes: the handlers read it for every row of a scan.
    const QString& Text() const {
        if (toCome_) [[unlikely]]
            ComeItems();
        return text_;
    }
    void SetText(const QString& text);
    // Empties the list and the text.
    void Clear();
    // Adds an entry at the end of the list; the text stays as it is.
    void AddItem(const QString& item);
    // Adds entries at the end of the list in one go, shown as they are held, not copied; the text
    // stays as it is.
    void AddItems(std::shared_ptr<const core::TextList> items);
    // Empties the list and the text, then shows these entries.
    void SetItems(std::shared_ptr<const core::TextList> items);
    // A list still to come (read from rows still being read): `fill` shows it, once, before
    // anything reads or shows the list: a key or text typed into the box, its list dropped down,
    // the wheel, a screen reader's look at it, the program's reads and changes of the list and
    // the text. Clear and SetItems drop it. What `fill` raises is shown as a handler's error, as
    // when the operator's input raises.
    void ItemsToCome(std::function<void()> fill) { toCome_ = std::move(fill); }
    bool ItemsComing() const { return static_cast<bool>(toCome_); }
    // Runs the fill now, if one is still to come.
    void ComeItems() const;
    int ItemCount() const;
    void showPopup() override;
    QString Item(int index) const;
    QStringList Items() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent* event) override;
#endif

private:
    // After typed text: complete it, and fire unless the completion kept the entry selected before.
    void AfterTyping();
    void Fire();
    template <typename Change> void KeepingText(Change&& change);

    TextListModel* entries_ = nullptr; // the list, owned as a child
    mutable std::function<void()> toCome_;
    QString text_; // the edit field's text, as last changed
    int itemHeight_ = 0;
    int selectedEntry_ = -1; // the entry that the last completion or choice selected
    bool inInput_ = false;   // a key or input-method event is being handled
    bool chosen_ = false;    // the list reported a choice during that event
    bool leaving_ = false;   // the box is losing the focus
};

} // namespace vcl
