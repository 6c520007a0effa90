/*
 * Drives a vcl::TComboBox on a shown form with key, input method, clipboard, menu and mouse input
 * as well as with calls from the program, and compares its text, selection, entries and OnChange
 * firings with what is expected. The fixture builds the box and records in seen the text at each
 * firing. Table-driven cases run through ComboBoxCases::Run, while the other tests work on the box
 * directly. They cover lists filled on demand, accessibility, the rule of completion, the model's
 * search and the current entry of the open list.
 */
#include "core/Exception.h"
#include "core/TextList.h"
#include "support/EditMenu.h"
#include "support/RecordingDialogService.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The order carries the expectations. "Ahmadi" stands before "ahmad" and "Bahrami" before "Bahar",
// so a short beginning finds the longer entry first. Two Persian entries share their first letter,
// so a second letter has to move the completion. Rows 3 and 4 are also named by number below.
const QStringList Entries = {
    QStringLiteral("Ahmadi"), QStringLiteral("ahmad"), QStringLiteral("Bahrami"),
    QStringLiteral("رضايي"),  QStringLiteral("رحيمي"), QStringLiteral("Bahar"),
};

// Persian cannot go through QTest::keyClicks (Latin-1); a key event carrying the character can.
void TypePersian(QWidget* widget, const QString& text) {
    // Sends one press and release for each UTF-16 unit, which suits characters of a single unit. A
    // surrogate pair would arrive as two halves.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The whole text arrives in one event, so the box completes once for all of it. Two letters
// committed this way fire OnChange once, where the same letters typed as keys fire it twice.
void CommitByInputMethod(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(widget, &event);
}

class ComboBox : public ::testing::Test {
protected:
    // The dialogs are replaced by the recording ones before anything can raise an error box. The
    // box gets its entries before OnChange is set, and the form is shown and the box focused last,
    // so each test starts with an empty seen and a box ready for keys.
    ComboBox() {
        application.UseDialogs(boxes);
        application.Initialize();
        ComboBox1 = new vcl::TComboBox(&form, vcl::TControlProps(QStringLiteral("ComboBox1"))
                                                  .Bounds(8, 8, 161, 27)
                                                  .Font(vcl::TFont::ArialBold(16))
                                                  .TabOrder(0)
                                                  .ItemHeight(19));
        for (const QString& entry : Entries)
            ComboBox1->AddItem(entry);
        // The text is read inside the handler, so seen shows what a program's handler would get at
        // that moment: the completed text, not the bare letters typed.
        ComboBox1->OnChange = [this](vcl::TObject* sender) {
            ASSERT_EQ(sender, ComboBox1);
            seen << ComboBox1->Text();
        };
        form.Show();
        ComboBox1->setFocus();
    }

    QLineEdit* Edit() const { return ComboBox1->lineEdit(); }

    // Declared before the application that is told to use it, and so destroyed after it. Keep this
    // order.
    testsupport::RecordingDialogService boxes;
    vcl::TApplication application;
    vcl::TForm form{vcl::TFormProps(QStringLiteral("FormT")).Bounds(0, 0, 200, 200)};
    vcl::TComboBox* ComboBox1;
    // Grows over a whole test unless it is cleared; an expected list of firings therefore counts
    // from the last clear.
    QStringList seen;
};

// One row of a table: a starting text, an action on the box, and what must hold directly after it.
// The action takes the box as a parameter, so rows can be written without capturing the fixture.
struct Case {
    const char* what;
    QString before; // text set by the program first
    std::function<void(vcl::TComboBox& box)> act;
    QStringList events; // texts seen by OnChange, one per firing
    QString after;
    QString selected; // the completed part, selected
};

class ComboBoxCases : public ComboBox {
protected:
    void Run(const Case& c) {
        // Cleared before the starting text is set, not after, so a firing caused by SetText would
        // show up as an extra event and fail the case.
        seen.clear();
        // Also wipes what the case before left, since one box serves the whole table. The first
        // down arrow case depends on it: it follows a case that ended on "Bahrami" and still
        // expects to start at "Ahmadi".
        ComboBox1->SetText(c.before);
        // No event loop runs between the input and the checks: the change is handled at once.
        c.act(*ComboBox1);
        EXPECT_EQ(seen, c.events) << c.what;
        EXPECT_EQ(ComboBox1->Text(), c.after) << c.what;
        EXPECT_EQ(Edit()->selectedText(), c.selected) << c.what;
        EXPECT_EQ(ComboBox1->Items(), Entries) << c.what << ": the list is never changed";
    }
};

// OnChange must fire once for each change of the resulting text, not once for each key. Typing
// extends or moves a completion; deleting, cutting, undoing and pasting change the text without
// completing it.
TEST_F(ComboBoxCases, UserEditsFireWithTheTextAfterCompletion) {
    // Keys go to the box, which holds the focus for its edit field, as the window system sends
    // them.
    // The keys are copied: an initializer list's array ends with the case's own expression.
    const auto keys = [](std::initializer_list<Qt::Key> list) {
        return [list = std::vector<Qt::Key>(list)](vcl::TComboBox& box) {
            for (const Qt::Key k : list)
                QTest::keyClick(&box, k);
        };
    };
    // Keeps just the pointer, so it is meant for string literals, which outlive the table.
    // QTest::keyClicks takes Latin-1 text.
    const auto latin = [](const char* text) {
        return [text](vcl::TComboBox& box) { QTest::keyClicks(&box, text); };
    };
    const auto persian = [](const QString& text) {
        return [text](vcl::TComboBox& box) { TypePersian(&box, text); };
    };
    // In the row that types "baha", the letters b, ba and bah all complete to "Bahrami" and fire
    // once; the fourth letter no longer fits it and moves on to "Bahar" with "r" selected. In
    // "ahmadiq" the text has already become the entry "Ahmadi" when q arrives, which is why the
    // capital stays in "Ahmadiq".
    const Case cases[] = {
        {"a letter completes to the first entry in list order, letter case ignored",
         "",
         latin("a"),
         {"Ahmadi"},
         "Ahmadi",
         "hmadi"},
        {"the completed text is the entry itself, whatever case was typed",
         "",
         latin("bAH"),
         {"Bahrami"},
         "Bahrami",
         "rami"},
        {"a letter that keeps the same entry does not fire again; one that moves it does",
         "",
         latin("baha"),
         {"Bahrami", "Bahar"},
         "Bahar",
         "r"},
        {"a letter no entry begins with leaves the typed text", "", latin("x"), {"x"}, "x", ""},
        {"typing on past the whole entry",
         "",
         latin("ahmadiq"),
         {"Ahmadi", "Ahmadiq"},
         "Ahmadiq",
         ""},
        {"a Persian letter completes to a Persian entry",
         "",
         persian(QStringLiteral("ر")),
         {QStringLiteral("رضايي")},
         QStringLiteral("رضايي"),
         QStringLiteral("ضايي")},
        {"a second Persian letter moves the completion to another entry",
         "",
         persian(QStringLiteral("رح")),
         {QStringLiteral("رضايي"), QStringLiteral("رحيمي")},
         QStringLiteral("رحيمي"),
         QStringLiteral("يمي")},
        {"a Persian text committed by an input method completes the same way",
         "",
         [](vcl::TComboBox& box) { CommitByInputMethod(&box, QStringLiteral("رح")); },
         {QStringLiteral("رحيمي")},
         QStringLiteral("رحيمي"),
         QStringLiteral("يمي")},
        {"a Persian letter after a Latin text completes nothing",
         "Bah",
         persian(QStringLiteral("ر")),
         {QStringLiteral("Bahر")},
         QStringLiteral("Bahر"),
         ""},
        {"backspace deletes the completed part and does not complete again",
         "",
         [](vcl::TComboBox& box) {
             QTest::keyClicks(&box, "b");
             // The selected "ahrami" is what goes, and the "B" left is the entry's capital, not
             // the typed letter. Completing again here would put the deleted part straight back.
             QTest::keyClick(&box, Qt::Key_Backspace);
         },
         {"Bahrami", "B"},
         "B",
         ""},
        {"deleting the whole text down to nothing",
         "Bahar",
         [](vcl::TComboBox& box) {
             box.lineEdit()->selectAll();
             QTest::keyClick(&box, Qt::Key_Delete);
         },
         {""},
         "",
         ""},
        {"pasting a text, which completes nothing",
         "",
         [](vcl::TComboBox& box) {
             // Typed, these three letters would complete to "Bahrami". Pasted, they must stay as
             // they are.
             QApplication::clipboard()->setText(QStringLiteral("Bah"));
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         },
         {"Bah"},
         "Bah",
         ""},
        {"a pasted lone surrogate shows as the replacement character, as stored",
         "",
         [](vcl::TComboBox& box) {
             // A high surrogate with no low one after it is not valid UTF-16. Both the handler and
             // the box must show U+FFFD in its place.
             QApplication::clipboard()->setText(QStringLiteral("B") + QChar(0xD83D) +
                                                QStringLiteral("ah"));
             QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
         },
         {QStringLiteral("B\uFFFDah")},
         QStringLiteral("B\uFFFDah"),
         ""},
        {"pasting from the context menu",
         "Ahm",
         [](vcl::TComboBox& box) {
             QApplication::clipboard()->setText(QStringLiteral("ad"));
             // Puts the caret at the end with nothing selected, so the paste extends "Ahm" to
             // "Ahmad". That text begins "Ahmadi" and equals "ahmad" but for its case, yet neither
             // entry is taken.
             box.lineEdit()->end(false);
             testsupport::ChooseFromEditMenu(box.lineEdit(), "&Paste");
         },
         {"Ahmad"},
         "Ahmad",
         ""},
        {"deleting the whole text from the context menu",
         "Bahar",
         [](vcl::TComboBox& box) {
             box.lineEdit()->selectAll();
             testsupport::ChooseFromEditMenu(box.lineEdit(), "Delete");
         },
         {""},
         "",
         ""},
        {"cutting a part from the context menu",
         "Bahar",
         [](vcl::TComboBox& box) {
             // Selects the two characters from position 3, the "ar" of "Bahar", so "Bah" remains
             // and is not completed.
             box.lineEdit()->setSelection(3, 2);
             testsupport::ChooseFromEditMenu(box.lineEdit(), "Cu&t");
         },
         {"Bah"},
         "Bah",
         ""},
        {"undoing a typed letter from the context menu",
         "",
         [](vcl::TComboBox& box) {
             QTest::keyClicks(&box, "x");
             testsupport::ChooseFromEditMenu(box.lineEdit(), "&Undo");
         },
         {"x", ""},
         "",
         ""},
        {"Enter on a completed text is no change",
         "",
         [](vcl::TComboBox& box) {
             // Enter neither fires a second time nor drops the selection of the completed part.
             QTest::keyClicks(&box, "b");
             QTest::keyClick(&box, Qt::Key_Return);
         },
         {"Bahrami"},
         "Bahrami",
         "ahrami"},
        {"the down arrow chooses the first entry",
         "",
         keys({Qt::Key_Down}),
         {"Ahmadi"},
         "Ahmadi",
         ""},
        {"each arrow key is a choice of its own",
         "",
         keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}),
         {"Ahmadi", "ahmad", "Bahrami", "ahmad"},
         "ahmad",
         ""},
        {"an arrow after a completion moves on from the completed entry",
         "",
         [](vcl::TComboBox& box) {
             // The letter completes to row 3, which thereby becomes the entry the arrow starts
             // from; the arrow then goes to row 4. An arrow's choice leaves nothing selected,
             // unlike a completion.
             TypePersian(&box, QStringLiteral("ر"));
             QTest::keyClick(&box, Qt::Key_Down);
         },
         {QStringLiteral("رضايي"), QStringLiteral("رحيمي")},
         QStringLiteral("رحيمي"),
         ""},
        {"choosing an entry with the mouse",
         "",
         [](vcl::TComboBox& box) {
             // The list has to be open before its rows have a place on the screen. The rectangle
             // is in the viewport's coordinates, so the click goes to the viewport and not to the
             // view.
             box.showPopup();
             QAbstractItemView* view = box.view();
             const QRect row = view->visualRect(view->model()->index(4, 0));
             QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
         },
         {QStringLiteral("رحيمي")},
         QStringLiteral("رحيمي"),
         ""},
    };
    for (const Case& c : cases)
        Run(c);
}

// Counterpart of the table above: SetText to a Latin, a Persian and an empty text changes what the
// box shows but leaves seen empty. A program that sets the text inside its own handler would
// otherwise call itself.
TEST_F(ComboBoxCases, TheProgramsOwnChangesNeverFire) {
    const Case cases[] = {
        {"setting the text",
         "",
         [](vcl::TComboBox& box) { box.SetText("Bahar"); },
         {},
         "Bahar",
         ""},
        {"setting a Persian text",
         "Bahar",
         [](vcl::TComboBox& box) { box.SetText(QStringLiteral("رضايي")); },
         {},
         QStringLiteral("رضايي"),
         ""},
        {"emptying the text", "Bahar", [](vcl::TComboBox& box) { box.SetText(""); }, {}, "", ""},
    };
    for (const Case& c : cases)
        Run(c);
}

TEST_F(ComboBox, ClearEmptiesTextAndListAndAddingKeepsTheTextWithoutFiring) {
    // Leaves a text that no entry begins with, so Clear has both a text and a list to empty.
    QTest::keyClicks(ComboBox1, "x");
    ASSERT_EQ(seen, QStringList({"x"}));
    seen.clear();

    ComboBox1->Clear();
    EXPECT_EQ(ComboBox1->Text(), QString());
    EXPECT_EQ(ComboBox1->ItemCount(), 0);

    // The first entry of an empty box does not become its text.
    ComboBox1->AddItem(QStringLiteral("رضايي"));
    ComboBox1->AddItem(QStringLiteral("Bahar"));
    EXPECT_EQ(ComboBox1->Text(), QString());
    // With a text present, adding "ahmad" must leave it alone, just as the empty text stayed empty
    // while the first two entries were added.
    ComboBox1->SetText(QStringLiteral("typed"));
    ComboBox1->AddItem(QStringLiteral("ahmad"));
    EXPECT_EQ(ComboBox1->Text(), QStringLiteral("typed"));
    EXPECT_EQ(ComboBox1->Items(), QStringList({"رضايي", "Bahar", "ahmad"}));
    EXPECT_TRUE(seen.isEmpty());

    // After the program emptied the box, the down arrow still starts at the first entry.
    ComboBox1->Clear();
    ComboBox1->AddItem(QStringLiteral("one"));
    ComboBox1->AddItem(QStringLiteral("two"));
    QTest::keyClick(ComboBox1, Qt::Key_Down);
    EXPECT_EQ(seen, QStringList({"one"}));
}

// The exception must be caught before it passes through Qt's event handling, so keyClicks returns
// normally. One key gives one error box, and the completion made before the handler ran stays in
// the field.
TEST_F(ComboBox, AnErrorInTheChangeHandlerGoesToTheErrorBox) {
    ComboBox1->OnChange = [](vcl::TObject*) {
        throw core::Exception(QStringLiteral("Could not convert variant of type (Null) into "
                                             "type (String)"));
    };
    QTest::keyClicks(ComboBox1, "a");
    EXPECT_EQ(boxes.Texts(),
              QStringList({"Could not convert variant of type (Null) into type (String)"}));
    EXPECT_EQ(ComboBox1->Text(), QStringLiteral("Ahmadi"));
}

// A list still to come is shown once, before the first thing that reads or shows the list or
// changes the box, the operator's or the program's; what it raises goes to the error box, and the
// input goes on with what it showed. Emptying the box drops it.
TEST_F(ComboBox, AListToComeIsShownOnceBeforeWhateverNeedsIt) {
    const struct {
        const char* what;
        std::function<void()> act;
        QString text; // the box's text afterwards
    } cases[] = {
        {"a key typed", [this] { QTest::keyClicks(ComboBox1, "B"); }, QStringLiteral("Bahrami")},
        {"text of an input method",
         [this] { CommitByInputMethod(ComboBox1, QStringLiteral("رح")); }, QStringLiteral("رحيمي")},
        {"the list dropped down", [this] { ComboBox1->showPopup(); }, QString()},
        {"a screen reader's look at the list",
         [this] { QAccessible::queryAccessibleInterface(ComboBox1)->child(0); }, QString()},
        {"the program's read of the list", [this] { ComboBox1->ItemCount(); }, QString()},
        {"the program's read of the text", [this] { ComboBox1->Text(); }, QString()},
        {"the program's text", [this] { ComboBox1->SetText(QStringLiteral("typed")); },
         QStringLiteral("typed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One of the cases leaves the list open, and the next has to start with it closed.
        ComboBox1->hidePopup();
        ComboBox1->Clear();
        // A mark that the fill has run: its own Clear wipes "left", so the cases that merely read
        // or open the list expect an empty text. For the program's SetText the order shows as
        // well: had the fill come after it, "typed" would be wiped too.
        ComboBox1->SetText(QStringLiteral("left"));
        int fills = 0;
        // The function holds fills by reference, a local of this round, so it must have run or
        // been dropped before the round ends. Its own Clear and AddItem calls change the box too
        // and must not start it a second time.
        ComboBox1->ItemsToCome([&] {
            ++fills;
            ComboBox1->Clear();
            for (const QString& entry : Entries)
                ComboBox1->AddItem(entry);
        });
        c.act();
        // Counted before the text and the entries are read, because those reads would start the
        // fill themselves and hide an action that had not. The second count below shows that
        // reading fetched nothing again.
        EXPECT_EQ(fills, 1);
        EXPECT_FALSE(ComboBox1->ItemsComing());
        EXPECT_EQ(ComboBox1->view()->model()->rowCount(), Entries.size());
        EXPECT_EQ(ComboBox1->Text(), c.text);
        EXPECT_EQ(ComboBox1->Items(), Entries);
        EXPECT_EQ(fills, 1);
    }
    ComboBox1->hidePopup();
    EXPECT_TRUE(boxes.Boxes().empty());

    // A list that stops part way: its error shown once, the key completing among what it showed.
    ComboBox1->Clear();
    int fills = 0;
    // Adds one entry and then fails. That entry stays in the list, and the waiting "B" is still
    // handled and completes to it; the failed list is not asked for again.
    ComboBox1->ItemsToCome([&] {
        ++fills;
        ComboBox1->AddItem(QStringLiteral("Bahar"));
        throw core::Exception(QStringLiteral("Could not convert variant of type (Null) into "
                                             "type (String)"));
    });
    QTest::keyClicks(ComboBox1, "B");
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(boxes.Texts(),
              QStringList({"Could not convert variant of type (Null) into type (String)"}));
    EXPECT_EQ(ComboBox1->Text(), QStringLiteral("Bahar"));
    EXPECT_EQ(ComboBox1->Items(), QStringList({"Bahar"}));

    // Emptied before anything needed it: nothing comes.
    ComboBox1->ItemsToCome([&] { ++fills; });
    ComboBox1->Clear();
    EXPECT_FALSE(ComboBox1->ItemsComing());
    EXPECT_EQ(ComboBox1->ItemCount(), 0);
    EXPECT_EQ(fills, 1);
}

// Goes to the entries by two ways, through the table interface by row and column and through the
// children. Both must give the same names in the list's order.
TEST_F(ComboBox, TheOpenListTellsAScreenReaderItsEntries) {
    ComboBox1->showPopup();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(ComboBox1->view());
    ASSERT_NE(list, nullptr);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), Entries.size());
    ASSERT_EQ(table->columnCount(), 1);
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->cellAt(row, 0)->text(QAccessible::Name);
    EXPECT_EQ(cells, Entries);
    // Read as a screen reader walks the list: its children in order, each an entry.
    QStringList children;
    // Children of another role than ListItem are passed over, so parts of the view that are no
    // entries do not disturb the comparison.
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->role() == QAccessible::ListItem)
            children << list->child(i)->text(QAccessible::Name);
    EXPECT_EQ(children, Entries);
    ComboBox1->hidePopup();
}

// Compares the box with a plain search from the first entry on, so the expected text is worked out
// from the rule and not written by hand. "ah" gives "Ah", "ahm" gives "ahmad", "éL" gives "ÉLAN",
// and "رضاx", which begins no entry, stays as typed.
TEST_F(ComboBox, CompletionTakesTheFirstEntryThatBeginsWithTheTextLetterCaseIgnored) {
    // Entries the completion's quick checks must not pass by: one exactly as long as the text,
    // letter case in the first and later letters, a letter beyond Latin-1, a surrogate pair.
    const QStringList entries = {"Ah",    "ahmad", "ÉLAN", "élan", "Ωmega",
                                 "ωmega", "𝒜bc",   "𝒜Bd",  "رضا",  "رضايي"};
    ComboBox1->Clear();
    for (const QString& entry : entries)
        ComboBox1->AddItem(entry);
    const QStringList typed = {"a", "A",  "ah", "aH", "ahm", "ahmad", "ahmadi", "é", "éL",
                               "ω", "Ωm", "𝒜",  "𝒜b", "𝒜bd", "ر",     "رضاي",   "x", "رضاx"};
    for (const QString& text : typed) {
        // The rule itself, entry by entry.
        QString expected = text;
        for (const QString& entry : entries)
            if (entry.startsWith(text, Qt::CaseInsensitive)) {
                expected = entry;
                break;
            }
        // The length of the last character in UTF-16 units: 2 when the text ends in a surrogate
        // pair, as "𝒜" does, otherwise 1. Cutting a fixed single unit would split the pair between
        // the set text and the key.
        const qsizetype last = text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1;
        // The program sets all but the last character, which completes nothing, and a single key
        // event brings the rest. For "ahmadi" that is "ahmad" and then the key "i".
        ComboBox1->SetText(text.chopped(last));
        QTest::sendKeyEvent(QTest::Click, ComboBox1, Qt::Key_unknown, text.right(last),
                            Qt::NoModifier);
        EXPECT_EQ(ComboBox1->Text(), expected) << text.toStdString();
    }
}

// A list held elsewhere, as a table's list is: the box searches it through its own search.
class HeldTexts final : public core::TextList {
public:
    explicit HeldTexts(QStringList texts) : texts_(std::move(texts)) {}
    qsizetype Count() const override { return texts_.size(); }
    // The view points into texts_, which does not change after construction, so it stays valid as
    // long as the object lives.
    QStringView At(qsizetype index) const override { return texts_[index]; }

private:
    QStringList texts_;
};

// The model's match is compared with the base class's, called by its qualified name on the same
// model. Any shortcut the model takes must give the same indexes in the same order, for hits as
// well as for no hits.
TEST_F(ComboBox, TheListsSearchForAnEntryAnswersAsQtsOwn) {
    // Gives rows 6 to 8 from the held list after the six plain entries, and then a plain "Zand" in
    // row 9. "Bahar", "ahmad" and "Zand" thus occur twice, so a search must know which comes first
    // and carry on across the border between the two kinds.
    ComboBox1->AddItems(std::make_shared<HeldTexts>(
        QStringList{QStringLiteral("Bahar"), QStringLiteral("Zand"), QStringLiteral("ahmad")}));
    ComboBox1->AddItem(QStringLiteral("Zand"));
    const QAbstractItemModel* model = ComboBox1->model();
    const QModelIndex top = model->index(0, 0), second = model->index(1, 0);
    const Qt::MatchFlags exact = Qt::MatchExactly | Qt::MatchCaseSensitive;
    const Qt::MatchFlags fixed = Qt::MatchFixedString | Qt::MatchCaseSensitive;
    const struct {
        QModelIndex start;
        int role, hits;
        Qt::MatchFlags flags;
    } searches[] = {
        {top, Qt::DisplayRole, 1, exact},
        {top, Qt::DisplayRole, 1, fixed},
        {top, Qt::EditRole, 1, fixed},
        {top, Qt::DisplayRole, -1, fixed},
        {second, Qt::DisplayRole, 1, fixed},
        {top, Qt::DisplayRole, 1, Qt::MatchFixedString},
        {top, Qt::DisplayRole, 1, Qt::MatchStartsWith},
        {top, Qt::ToolTipRole, 1, fixed},
    };
    // Besides plain hits there are near misses: another letter case, one blank too many, one
    // letter too few, and the empty text, with which every entry begins.
    for (const char* text : {"Bahar", "ahmad", "AHMAD", "Zand", "Zand ", "Zan", "رضايي", "", "x"})
        for (const auto& s : searches) {
            const QVariant value(QString::fromUtf8(text));
            EXPECT_EQ(model->match(s.start, s.role, value, s.hits, s.flags),
                      model->QAbstractItemModel::match(s.start, s.role, value, s.hits, s.flags))
                << text << " flags " << s.flags.toInt() << " hits " << s.hits;
        }
}

TEST_F(ComboBox, TheListDropsDownWithTheFirstEntryEqualToAnEditedTextCurrent) {
    // Qt's box makes the first entry equal to the text current when the edit field loses the
    // focus after an edit, as it does when the list drops down; an entry held elsewhere counts.
    ComboBox1->AddItems(std::make_shared<HeldTexts>(
        QStringList{QStringLiteral("Bahar"), QStringLiteral("Zand"), QStringLiteral("ahmad")}));
    const QStringList entries = ComboBox1->Items();
    form.activateWindow();
    // The box reacts to losing the focus, which needs a window that is really active; the wait
    // makes sure of that before the first edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ComboBox1->setFocus();
    // Numbers are rows of the whole list. "Bahar" stands in rows 5 and 6 and must give 5; "Zand"
    // exists in the held part alone, in row 7. Letter case counts, so "AHMAD" gives -1, and no
    // entry is left current from the row before it.
    const struct {
        const char* text;
        int current; // the list's current entry once it has dropped down
    } cases[] = {
        {"Bahar", 5},  {"ahmad", 1},  {"Zand", 7}, {"رضايي", 3},
        {"AHMAD", -1}, {"Zand ", -1}, {"Zan", -1}, {"", -1},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        ASSERT_EQ(c.current, entries.indexOf(text)) << c.text;
        // The text with one character more, which the operator deletes: no completion runs.
        ComboBox1->SetText(text + u'#');
        Edit()->end(false);
        QTest::keyClick(ComboBox1, Qt::Key_Backspace);
        ASSERT_EQ(ComboBox1->Text(), text);
        ComboBox1->showPopup();
        EXPECT_EQ(ComboBox1->currentIndex(), c.current) << c.text;
        EXPECT_EQ(ComboBox1->Text(), text) << c.text;
        ComboBox1->hidePopup();
        // Dropping the list down took the focus away from the field, and the next round's edit
        // needs it back.
        ComboBox1->setFocus();
    }
    // A text that equals no entry keeps the entry that a completion made current before.
    ComboBox1->SetText(QString());
    TypePersian(ComboBox1, QStringLiteral("رح"));
    ASSERT_EQ(ComboBox1->Text(), QStringLiteral("رحيمي"));
    // Drops the selection of the completed part, so the "#" is added after the whole entry.
    // Otherwise it would replace the selected letters.
    Edit()->end(false);
    TypePersian(ComboBox1, QStringLiteral("#"));
    ComboBox1->showPopup();
    // The text with "#" equals no entry, so row 4, which the completion chose, stays current
    // instead of turning into -1.
    EXPECT_EQ(ComboBox1->currentIndex(), 4);
    ComboBox1->hidePopup();
    EXPECT_EQ(seen.count(QStringLiteral("رحيمي#")), 1) << "leaving the box fires nothing more";
}

} // namespace
