/*
 * Tests a list view that shows rows of one fixed height over a model of a million rows, used as
 * the popup list of an editable combo box. A counting model notes the rows it is asked about, and
 * a recording delegate notes the rows it is told to draw. The fixture joins both to the box and
 * compares the two records after a forced repaint, so a view that reads rows out of sight fails.
 * Tests open the popup first, then drive it by keys, wheel, mouse, scroll calls, model changes or
 * the accessibility interface. Expected places are worked out from the scroll bar's value, the
 * page size and the row height.
 */
#include "vcl/FixedRowList.h"

#include "support/HeapPeak.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHoverEvent>
#include <QImage>
#include <QKeySequence>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace {

// Pixels per row, handed to the view when it is built. Expected places are multiples of it: y = 62
// lies in the fourth row in sight, as 62 / 19 = 3.
constexpr int Height = 19;
constexpr int Million = 1'000'000;

// Numbered rows made only when asked for; notes which rows it was asked about.
class NumberedRows : public QAbstractListModel {
public:
    explicit NumberedRows(int rows) : rows_(rows) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Noted before the role is looked at, so a question answered with an empty value counts as
        // well. Both records are mutable because data() is const.
        asked.insert(index.row());
        ++calls;
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        return QStringLiteral("row %1").arg(index.row());
    }
    // Leaves asked and calls as they are; a test that measures what follows clears them itself.
    void Reset(int rows) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    // Qt takes the first and last row, both inclusive: Insert(0, 20) announces rows 0 to 19. A
    // count of 0 would put the last row before the first, so count must be at least 1. The row
    // count changes between the begin and end calls, as Qt's model protocol demands.
    void Insert(int at, int count) {
        beginInsertRows({}, at, at + count - 1);
        rows_ += count;
        endInsertRows();
    }
    // Announces rows as they were numbered before the removal, so at + count must not exceed the
    // present row count.
    void Remove(int at, int count) {
        beginRemoveRows({}, at, at + count - 1);
        rows_ -= count;
        endRemoveRows();
    }

    mutable std::set<int> asked;
    mutable int calls = 0;

private:
    int rows_;
};

// Draws as usual and notes what it was given.
class RecordingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    struct Painted {
        int row;
        QRect rect;
        QStyle::State state;
        Qt::LayoutDirection direction;
    };
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Copies the option as the view passed it, before the base class draws, so the selected
        // and hover bits are the view's own choice.
        painted.push_back({index.row(), option.rect, option.state, option.direction});
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable std::vector<Painted> painted;
};

// An editable combo box over a million rows, its list the view under test, as the program's boxes
// have it.
class FixedRowListTest : public ::testing::Test {
protected:
    FixedRowListTest() {
        window.resize(300, 400);
        box = new QComboBox(&window);
        box->setEditable(true);
        // As the program's boxes: no Qt completer, no sizing to the entries (both read them all).
        box->setCompleter(nullptr);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setGeometry(10, 10, 200, 27);
        box->setModel(&rows);
        list = new vcl::FixedRowList(Height, box);
        box->setView(list);
        // Set after the view, because the box passes the delegate on to the view it has at that
        // moment.
        box->setItemDelegate(delegate = new RecordingDelegate(box));
        window.show();
        // EXPECT and not ASSERT, since ASSERT returns from the function and GoogleTest does not
        // allow that in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Handles the pending events before returning, so layout and first paint are done when a test
    // starts to measure. Setting the index from code does not emit activated, so spies count only
    // choices made in the popup.
    void Open(int current) {
        box->setCurrentIndex(current);
        box->showPopup();
        QCoreApplication::processEvents();
    }
    // The scroll bar counts in rows, not pixels, so its value is the number of the topmost row.
    int Top() const { return list->verticalScrollBar()->value(); }
    // Whole rows only, as the division drops a cut-off row at the bottom: 190 pixels give 10 rows.
    int Page() const { return list->viewport()->height() / Height; }
    QModelIndex Row(int row) const { return rows.index(row); }
    // The rows the view asks about and draws when it is drawn afresh.
    std::set<int> Repainted() {
        rows.asked.clear();
        delegate->painted.clear();
        // repaint() draws at once, whereas update() would only queue the drawing and leave both
        // records empty here.
        list->viewport()->repaint();
        std::set<int> drawn;
        for (const auto& p : delegate->painted)
            drawn.insert(p.row);
        EXPECT_EQ(drawn, rows.asked) << "a row asked about is a row drawn";
        return drawn;
    }
    // Both ends count; a last row below the first gives an empty set.
    std::set<int> Range(int first, int last) const {
        std::set<int> range;
        for (int row = first; row <= last; ++row)
            range.insert(row);
        return range;
    }
    // The current row is in sight, where indexAt finds it.
    void ExpectCurrentInSight(const char* what) {
        const QModelIndex current = list->currentIndex();
        const QRect rect = list->visualRect(current);
        EXPECT_TRUE(list->viewport()->rect().contains(rect)) << what;
        EXPECT_EQ(rect.top(), (current.row() - Top()) * Height) << what;
        EXPECT_EQ(list->indexAt(rect.center()), current) << what;
        EXPECT_EQ(list->indexAt(rect.topLeft()), current) << what;
        // QRect's bottom right is its last pixel inside, 18 below the top for a height of 19, so
        // it must still belong to this row and not the next.
        EXPECT_EQ(list->indexAt(rect.bottomRight()), current) << what;
    }

    NumberedRows rows{Million}; // outlives the box
    QWidget window;
    QComboBox* box;
    vcl::FixedRowList* list;
    RecordingDelegate* delegate;
};

TEST_F(FixedRowListTest, OpensAtTheCurrentRowAskingOnlyAboutTheRowsInSight) {
    // Building the fixture may already have asked for rows; clearing here limits the records to
    // the opening itself.
    rows.asked.clear();
    rows.calls = 0;
    Open(500'000);
    ASSERT_TRUE(list->isVisible());
    // The box sizes the list from the first rows' places: its rows, whole.
    EXPECT_EQ(list->viewport()->height(), box->maxVisibleItems() * Height);
    // The largest value is the top row of the last full page: with 10 rows in sight, 1,000,000 -
    // 10 = 999,990.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), Million - Page());
    ExpectCurrentInSight("opened");
    for (const int row : rows.asked)
        EXPECT_TRUE(row == 500'000 || (row >= Top() && row < Top() + Page())) << row;
    // A generous bound, as a drawn row is asked for several roles, yet far below one call per row:
    // 400 calls for a page of 10.
    EXPECT_LT(rows.calls, 40 * Page());
    EXPECT_EQ(Repainted(), Range(Top(), Top() + Page() - 1));
}

TEST_F(FixedRowListTest, KeysMoveTheCurrentRowAndKeepItInSight) {
    Open(500'000);
    struct Step {
        Qt::Key key;
        int row;
    };
    const int page = Page();
    // Each step starts where the one before ended, so their order matters. A page key moves by a
    // full page, and moves past either end stop at the first or last row: with a page of 10, Page
    // Up from 999,999 gives 999,989.
    const Step steps[] = {
        {Qt::Key_Down, 500'001},
        {Qt::Key_Up, 500'000},
        {Qt::Key_PageDown, 500'000 + page},
        {Qt::Key_PageDown, 500'000 + 2 * page},
        {Qt::Key_PageUp, 500'000 + page},
        {Qt::Key_End, Million - 1},
        {Qt::Key_Down, Million - 1},
        {Qt::Key_PageDown, Million - 1},
        {Qt::Key_PageUp, Million - 1 - page},
        {Qt::Key_Home, 0},
        {Qt::Key_Up, 0},
        {Qt::Key_PageUp, 0},
        {Qt::Key_PageDown, page},
    };
    for (const Step& step : steps) {
        const std::string what =
            QKeySequence(step.key).toString().toStdString() + " to " + std::to_string(step.row);
        QTest::keyClick(list, step.key);
        EXPECT_EQ(list->currentIndex().row(), step.row) << what;
        ExpectCurrentInSight(what.c_str());
        EXPECT_EQ(Repainted(), Range(Top(), Top() + page - 1)) << what;
    }
    // End shows the last row at the bottom; Home the first at the top.
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(Top(), Million - page);
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(Top(), 0);
}

TEST_F(FixedRowListTest, ScrollsToARowAsEachHintAsks) {
    Open(0);
    const int page = Page();
    struct Case {
        int from;
        int row;
        QAbstractItemView::ScrollHint hint;
        int top;
    };
    // With a page of 10, row 500,000 at the bottom needs top 499,991, and at the centre 499,996,
    // since (10 - 1) / 2 is 4. EnsureVisible moves as little as it can: up to the row, down until
    // it is the last in sight, or not at all. Results outside the scroll range are clamped: row 2
    // at the bottom would need top -7 and gets 0.
    const Case cases[] = {
        {0, 500'000, QAbstractItemView::PositionAtTop, 500'000},
        {0, 500'000, QAbstractItemView::PositionAtBottom, 500'000 - page + 1},
        {0, 500'000, QAbstractItemView::PositionAtCenter, 500'000 - (page - 1) / 2},
        {0, 500'000, QAbstractItemView::EnsureVisible, 500'000 - page + 1},
        {600'000, 500'000, QAbstractItemView::EnsureVisible, 500'000},
        {500'000, 500'000 + page - 1, QAbstractItemView::EnsureVisible, 500'000},
        {0, Million - 1, QAbstractItemView::PositionAtTop, Million - page},
        {0, Million - 1, QAbstractItemView::PositionAtCenter, Million - page},
        {100, 2, QAbstractItemView::PositionAtBottom, 0},
        {100, 2, QAbstractItemView::PositionAtCenter, 0},
    };
    for (const Case& c : cases) {
        // Sets the start for every case, so no case depends on where the last one left the list.
        list->verticalScrollBar()->setValue(c.from);
        list->scrollTo(Row(c.row), c.hint);
        EXPECT_EQ(Top(), c.top) << c.row << " hint " << c.hint << " from " << c.from;
        const QRect rect = list->visualRect(Row(c.row));
        EXPECT_EQ(rect, QRect(0, (c.row - c.top) * Height, list->viewport()->width(), Height));
        EXPECT_EQ(list->indexAt(rect.center()), Row(c.row)) << c.row;
    }
    // Beside the list and past its last row there is no row.
    EXPECT_FALSE(list->indexAt({-1, 5}).isValid());
    // The viewport's width is the first x outside it, as its pixels run from 0 to width - 1.
    EXPECT_FALSE(list->indexAt({list->viewport()->width(), 5}).isValid());
    list->scrollToBottom();
    // With the list at its end, y = page * Height is the first pixel below the last row, and one
    // pixel higher is still inside that row.
    EXPECT_FALSE(list->indexAt({5, page * Height}).isValid());
    EXPECT_EQ(list->indexAt({5, page * Height - 1}), Row(Million - 1));
    // Rows out of sight have their places above and below it.
    EXPECT_EQ(list->visualRect(Row(Million - page - 2)).top(), -2 * Height);
}

TEST_F(FixedRowListTest, ClickingARowChoosesItAfterTheWheelScrolledTheList) {
    Open(500'000);
    QSignalSpy activated(box, &QComboBox::activated);
    const int before = Top();
    const QPoint point(20, 3 * Height + 5);
    // An angle of -120 is one notch of a common wheel turned towards the user, which Qt scrolls by
    // wheelScrollLines() lines; a line here is one row.
    QWheelEvent wheel(point, list->viewport()->mapToGlobal(point), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_EQ(Top(), before + QApplication::wheelScrollLines());
    // The pointer stays at y = 62, so after scrolling the row under it is again the fourth in
    // sight, with a new number.
    const int row = Top() + 3;
    EXPECT_EQ(Repainted(), Range(Top(), Top() + Page() - 1));
    EXPECT_EQ(list->indexAt(point), Row(row));

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, point);
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toInt(), row);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(box->currentIndex(), row);
}

TEST_F(FixedRowListTest, ReturnChoosesTheRowTheKeysMovedToAndEscapeChoosesNone) {
    // One spy covers all three openings, so its count grows across them: 0 after Escape, then 1,
    // then 2.
    QSignalSpy activated(box, &QComboBox::activated);
    Open(500'000);
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(activated.isEmpty());

    Open(500'000);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toInt(), 500'002);

    Open(500'000);
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.back().front().toInt(), Million - 1);
}

TEST_F(FixedRowListTest, FollowsTheRowsAsTheyAreResetInsertedAndRemoved) {
    Open(0);
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_EQ(Top(), Million - Page());

    rows.Reset(5);
    // Five rows fit on one page, so nothing is left to scroll and the old top row near a million
    // must fall back to 0.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(Repainted(), Range(0, 4));
    EXPECT_EQ(list->visualRect(Row(4)).top(), 4 * Height);
    EXPECT_EQ(list->indexAt({5, 4 * Height + 1}), Row(4));
    EXPECT_FALSE(list->indexAt({5, 5 * Height + 1}).isValid());
    // The reset left no current row: the first key makes the first row current, as in Qt's views.
    QTest::keyClick(list, Qt::Key_End);
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentIndex().row(), 4);

    rows.Insert(0, 20);
    // The popup keeps its height while open, so 25 rows with 10 in sight leave a maximum of 15.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 25 - Page());
    EXPECT_EQ(list->currentIndex().row(), 24) << "the current row moved with its entry";
    // The list itself must not scroll along: a top of 24 * 19 = 456 holds only while row 0 is
    // still the topmost.
    EXPECT_EQ(list->visualRect(Row(24)).top(), 24 * Height);
    EXPECT_EQ(Repainted(), Range(0, Page() - 1));
    rows.Remove(0, 20);
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(Repainted(), Range(0, 4));
    rows.Reset(0);
    EXPECT_EQ(Repainted(), std::set<int>());
    EXPECT_FALSE(list->indexAt({5, 5}).isValid());
    // With no rows left, a key must leave the current index invalid.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_FALSE(list->currentIndex().isValid());
}

TEST_F(FixedRowListTest, RightToLeftTheScrollBarIsAtTheLeftAndTheTextsAtTheRight) {
    box->setLayoutDirection(Qt::RightToLeft);
    Open(500'000);
    const QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_LT(bar->geometry().right(), list->viewport()->geometry().left());

    // A row under the pointer is drawn as such.
    list->viewport()->setAttribute(Qt::WA_Hover);
    // y = 41 falls in the third row in sight, as 41 / 19 = 2, hence the hover check on Top() + 2
    // below.
    const QPoint point(20, 2 * Height + 3);
    QHoverEvent hover(QEvent::HoverMove, point, list->viewport()->mapToGlobal(point), {-1, -1});
    QCoreApplication::sendEvent(list->viewport(), &hover);
    // Called for the delegate's records; the returned set is not needed.
    Repainted();
    ASSERT_EQ(static_cast<int>(delegate->painted.size()), Page());
    for (const auto& p : delegate->painted) {
        EXPECT_EQ(p.direction, Qt::RightToLeft);
        EXPECT_EQ(p.rect, list->visualRect(Row(p.row)));
        EXPECT_EQ(bool(p.state & QStyle::State_Selected), p.row == 500'000) << p.row;
        EXPECT_EQ(bool(p.state & QStyle::State_MouseOver), p.row == Top() + 2) << p.row;
    }

    // Every row's text ends at the right of the list: nothing is drawn in its left half.
    const QImage image = list->viewport()->grab().toImage();
    const QRgb base = list->palette().color(QPalette::Base).rgb();
    // One row below the top, so not the hovered row, whose background may differ from the base
    // colour and would count as drawn pixels.
    const QRect row = list->visualRect(Row(Top() + 1));
    int leftmost = image.width();
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != base) {
                leftmost = std::min(leftmost, x);
                break;
            }
    EXPECT_GT(leftmost, image.width() / 2);
    // leftmost starts at the width and keeps that value if no pixel differs from the base, so this
    // fails when no text was drawn at all.
    EXPECT_LT(leftmost, image.width());
}

TEST_F(FixedRowListTest, AScreenReaderReadsTheEntriesItAsksForAndNoOthers) {
    Open(500'000);
    // Qt's accessibility cache owns the interfaces it returns, so the test does not delete them.
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->tableInterface(), nullptr);
    EXPECT_EQ(table->role(), QAccessible::List);
    EXPECT_EQ(table->childCount(), Million);
    EXPECT_EQ(table->tableInterface()->rowCount(), Million);
    EXPECT_EQ(table->tableInterface()->columnCount(), 1);

    rows.asked.clear();
    QAccessibleInterface* last = table->child(Million - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("row 999999"));
    EXPECT_EQ(last->role(), QAccessible::ListItem);
    EXPECT_EQ(last->parent(), table);
    EXPECT_EQ(table->indexOfChild(last), Million - 1);
    EXPECT_EQ(table->child(Million - 1), last) << "a cell asked for again is the same";
    EXPECT_TRUE(last->state().invisible) << "out of sight";
    // Role, parent, index and state must come without reading other rows; only the name needs the
    // model, and only for this row.
    EXPECT_EQ(rows.asked, std::set<int>({Million - 1}));

    // The current entry is the focused, selected cell, where it is drawn.
    QAccessibleInterface* current = table->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->text(QAccessible::Name), QStringLiteral("row 500000"));
    EXPECT_TRUE(current->state().selected);
    EXPECT_FALSE(current->state().invisible);
    const QRect place = list->visualRect(Row(500'000));
    // Accessible places are in screen coordinates, while visualRect gives viewport ones, so the
    // corner is mapped and the size kept.
    EXPECT_EQ(current->rect(), QRect(list->viewport()->mapToGlobal(place.topLeft()), place.size()));
    EXPECT_EQ(table->childAt(current->rect().center().x(), current->rect().center().y()), current);
    EXPECT_EQ(table->tableInterface()->selectedRows(), QList<int>({500'000}));

    // After the rows change, every cell tells of the row it is asked for.
    rows.Reset(5);
    EXPECT_EQ(table->childCount(), 5);
    EXPECT_EQ(table->child(Million - 1), nullptr);
    ASSERT_NE(table->child(4), nullptr);
    EXPECT_EQ(table->child(4)->text(QAccessible::Name), QStringLiteral("row 4"));
    rows.Insert(0, 2);
    // The model names rows by their present number, so a cell still showing what it read before
    // the insert, or moved along with its entry, would tell the wrong name.
    EXPECT_EQ(table->child(4)->text(QAccessible::Name), QStringLiteral("row 4"));
    EXPECT_EQ(table->child(6)->text(QAccessible::Name), QStringLiteral("row 6"));
}

TEST_F(FixedRowListTest, KeepsNothingForTheRowsOfItsModel) {
    // A million rows more cost the view nothing; a header keeping 8 bytes a row would take 8 MB.
    Open(0); // the list's window made and drawn once
    box->hidePopup();
    NumberedRows more(Million);
    // Taken after the first popup and the second model exist, so their cost is left out, but
    // before setModel, so whatever the view allocates on taking the model counts.
    const testsupport::HeapPeak heap;
    box->setModel(&more);
    Open(Million / 2);
    list->viewport()->repaint();
    // What operator new handed out at the most, and what malloc keeps (Qt's lists among it).
    EXPECT_LT(heap.Above(), size_t{1} << 20);
    EXPECT_LT(heap.MallocAbove(), size_t{1} << 20);
    box->hidePopup();
}

} // namespace
