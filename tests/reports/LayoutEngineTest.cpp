/*
 * Lays out small reports, written as inline XML, over rows held in memory, and checks the drawing
 * operations that come out: their texts, positions, fonts and page breaks. A test body goes
 * through Define, which wraps it in a project and parses it, then through a LayoutEngine that
 * takes the definition, the rows, a date and the shared font measure, and ends as a ReportDocument
 * whose pages are lists of DrawOp. The helpers then reduce a page to its texts or pick out one
 * operation. The parsed project lives in the fixture and each Define replaces it, so a definition
 * has to be used before the next one is made. Positions are in millimetres from the corner of the
 * paper, margins included, so expected numbers begin at the margin.
 */
#include "reports/LayoutEngine.h"

#include "core/Exception.h"
#include "reports/FontMeasure.h"
#include "reports/ProjectReader.h"

#include <gtest/gtest.h>

namespace {

using reports::DrawOp;
using reports::LayoutEngine;
using reports::ReportData;
using reports::ReportDocument;

// A square page of 100 mm with 10 mm margins all round: 80 mm of room across and down.
const QString kPage =
    QStringLiteral("<page width=\"100\" height=\"100\" margin-left=\"10\" "
                   "margin-right=\"10\" margin-top=\"10\" margin-bottom=\"10\"/>");

class Layout : public ::testing::Test {
protected:
    // One measure serves all the engines a test builds, so differences between cases come from the
    // report and the data, not from how texts are measured.
    const reports::FontMeasure measure_;

    // Returns a reference into project_, not a copy. The next call, also one made through Run,
    // assigns project_ anew, so a test that keeps the reference must not define another report
    // while an engine still uses it.
    const reports::ReportDefinition& Define(const QString& body, const QString& attributes = {},
                                            const QString& page = kPage) {
        // The three values go in with one call to arg, which fills all the places in a single
        // pass. Chained calls would also replace a %1 that happened to stand in an inserted value.
        const QByteArray file = QStringLiteral("<project><report name=\"R\" %1>%2"
                                               "<data connection=\"Conn\"/>%3</report></project>")
                                    .arg(attributes, page, body)
                                    .toUtf8();
        // The result is stored before Active is called on it. A reference taken from a temporary
        // project would dangle as soon as this function returned.
        project_ = reports::ProjectReader::Parse(file, QStringLiteral("test.rav"));
        return project_.Active();
    }

    // Builds the engine's input from literals. The values of a row go by position, the first
    // belonging to the first column, and nothing here checks that a row is as long as the column
    // list.
    static ReportData Rows(const QStringList& columns, const QList<QList<db::Value>>& rows) {
        ReportData data;
        data.columns = columns;
        for (const auto& row : rows) {
            data.rows.emplace_back(row.begin(), row.end());
        }
        return data;
    }

    // Lays out without a progress callback, so a result is expected each time. If there is none,
    // the failure is recorded and an empty document returned, which makes a later check of the
    // page count fail instead of reading an empty optional. The fixed default date keeps the
    // results the same on any day.
    ReportDocument Run(const QString& body, const ReportData& data, const QString& attributes = {},
                       QDate date = QDate(2024, 3, 21)) {
        LayoutEngine engine(Define(body, attributes), data, date, measure_);
        std::optional<ReportDocument> document = engine.Run();
        EXPECT_TRUE(document.has_value());
        return document ? std::move(*document) : ReportDocument{};
    }

    // The texts of a page in drawing order; the page count stands as "#".
    static QStringList Texts(const ReportDocument& document, int page) {
        QStringList texts;
        // The page index counts from 0 and is not checked, so callers assert the page count first
        // or stay below it.
        for (const DrawOp& op : document.pages[static_cast<std::size_t>(page)]) {
            if (op.kind == DrawOp::Kind::Text) {
                // Works on a copy, since replace changes the string in place and the document is
                // const.
                texts << QString(op.text).replace(DrawOp::kPageCount, u'#');
            }
        }
        return texts;
    }

    // Gives the first text operation that matches exactly. The page count is not turned into "#"
    // here, so a text that has it must be asked for with DrawOp::kPageCount. The reference points
    // into the document, which has to outlive it.
    static const DrawOp& FindText(const ReportDocument& document, int page, const QString& text) {
        for (const DrawOp& op : document.pages[static_cast<std::size_t>(page)]) {
            if (op.kind == DrawOp::Kind::Text && op.text == text) {
                return op;
            }
        }
        // Static, so that a reference can still be returned after a miss. The test is marked as
        // failed and goes on with an operation that belongs to no page.
        static const DrawOp none;
        ADD_FAILURE() << "no text " << text.toStdString() << " on page " << page;
        return none;
    }

    // One column, "name", with the values r1, r2 and so on up to the count, so a text on a page
    // tells which row it came from.
    static ReportData Numbered(int count) {
        QList<QList<db::Value>> rows;
        for (int i = 1; i <= count; ++i) {
            rows.append(QList<db::Value>{QStringLiteral("r%1").arg(i)});
        }
        return Rows({QStringLiteral("name")}, rows);
    }

    // Owns the definition that Define hands out by reference, and keeps it alive while the engines
    // of a test read it.
    reports::ProjectDefinition project_;
};

// The body runs from 10 to 90 mm. The page header takes 10 to 20, the column header 20 to 30 and
// the footer 80 to 90, which leaves 30 to 80 for the lines.
TEST_F(Layout, PagesBreakBeforeALineThatWouldRunIntoThePageFooter) {
    const QString body =
        QStringLiteral("<page-header height=\"10\"><text>H</text></page-header>"
                       "<column-header height=\"10\"><text>Col</text></column-header>"
                       "<detail height=\"10\"><text>{name}</text></detail>"
                       "<summary height=\"10\"><text>S {count}</text></summary>"
                       "<page-footer height=\"10\"><text>{page}/{pages}</text></page-footer>");
    // Twelve rows at five a page give 5, 5 and 2, and the summary follows the last two on page 3.
    const ReportDocument document = Run(body, Numbered(12));

    // 80 mm of body less the page header, the column header and the page footer: 5 lines.
    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(Texts(document, 0), QStringList({"H", "Col", "r1", "r2", "r3", "r4", "r5", "1/#"}));
    EXPECT_EQ(Texts(document, 1), QStringList({"H", "Col", "r6", "r7", "r8", "r9", "r10", "2/#"}));
    EXPECT_EQ(Texts(document, 2), QStringList({"H", "Col", "r11", "r12", "S 12", "3/#"}));
    // The first line of a later page starts below both repeated headers: 10 + 10 + 10 = 30.
    EXPECT_DOUBLE_EQ(FindText(document, 1, "r6").rect.top(), 30.0);
    EXPECT_DOUBLE_EQ(FindText(document, 0, "r5").rect.bottom(), 80.0); // fits exactly
    // The footer stands at the foot of the body, not after the last band. On page 3 the summary
    // ends at 30 + 3 x 10 = 60, yet the footer starts at 80.
    EXPECT_DOUBLE_EQ(FindText(document, 2, "3/" + QString(DrawOp::kPageCount)).rect.top(), 80.0);
    // The number of pages is not known while the earlier ones are laid, so the text carries a
    // placeholder and the flag marks the operation that has it.
    EXPECT_TRUE(FindText(document, 2, "3/" + QString(DrawOp::kPageCount)).hasPageCount);
}

TEST_F(Layout, ABandMovedToANewPageShowsThatPagesNumber) {
    // 80 mm of body less the page footer: 7 lines a page. The eighth is laid out for page 1,
    // does not fit, and goes to page 2, where it must say so.
    const QString body =
        QStringLiteral("<detail height=\"10\"><text>{name} p{page}</text></detail>"
                       "<page-footer height=\"10\"><text>{page}</text></page-footer>");
    const ReportDocument document = Run(body, Numbered(9));
    ASSERT_EQ(document.PageCount(), 2);
    EXPECT_EQ(Texts(document, 0).constLast(), QStringLiteral("1"));
    // The seventh line, the last that fits: it ends at 10 + 7 x 10 = 80, where the footer begins.
    EXPECT_EQ(Texts(document, 0)[6], QStringLiteral("r7 p1"));
    EXPECT_EQ(Texts(document, 1), QStringList({"r8 p2", "r9 p2", "2"}));
}

TEST_F(Layout, ABandTallerThanAPageGoesOnOverTheNextPagesCutBetweenItsLines) {
    // A framed cell holding a text without spaces, which breaks into far more lines than a page
    // holds, then a line of its own.
    const QString body =
        QStringLiteral("<detail height=\"8\"><text width=\"30\" border=\"0.2\">{name}P{page}</text>"
                       "</detail><page-footer height=\"10\"><text>{page}</text></page-footer>");
    // With no space to break at, the text has to be broken inside the word, and 1500 wide letters
    // in a cell of 30 mm need several pages of 70 mm each.
    const QString tall(1500, u'W');
    const ReportDocument document = Run(body, Rows({"name"}, {{tall}, {u"AFTER"}}));
    // A lower bound only, because the exact number of pages depends on the measured height and
    // width of the font.
    ASSERT_GE(document.PageCount(), 3);
    constexpr double kBodyBottom = 80.0; // 100 mm less the bottom margin and the footer
    QString text;
    for (int page = 0; page < document.PageCount(); ++page) {
        SCOPED_TRACE(page);
        int boxes = 0;
        for (const DrawOp& op : document.pages[static_cast<std::size_t>(page)]) {
            // Footer operations are told from the body by position alone. The small tolerance
            // keeps a rounding error in the sum of heights from putting a footer on the wrong
            // side.
            const bool footer = op.rect.top() >= kBodyBottom - 1e-9;
            if (footer) {
                EXPECT_EQ(op.text, QString::number(page + 1));
                continue;
            }
            // Nothing past the body, over the footer or off the paper.
            EXPECT_LE(op.rect.bottom(), kBodyBottom + 1e-9) << op.text.toStdString();
            EXPECT_GE(op.rect.top(), 10.0 - 1e-9);
            if (op.kind == DrawOp::Kind::Box) {
                ++boxes;
            } else if (op.kind == DrawOp::Kind::Text && !op.text.startsWith(u"AFTER")) {
                text += op.text;
            }
        }
        // Each part of the cut cell needs a frame of its own, so a page without a box would show
        // bare text.
        EXPECT_GE(boxes, 1) << "the cell goes on on every page";
        EXPECT_EQ(Texts(document, page).constLast(), QString::number(page + 1));
    }
    // Every line once, in order; the part on the last page shows that page's number.
    EXPECT_EQ(text, tall + QStringLiteral("P%1").arg(document.PageCount()));
    const QStringList last = Texts(document, document.PageCount() - 1);
    EXPECT_TRUE(last.contains(QStringLiteral("AFTERP%1").arg(document.PageCount())));
}

TEST_F(Layout, ALineOfTextTallerThanAPageStopsTheRunNamingIt) {
    const QString body = QStringLiteral("<font family=\"DejaVu Sans\" size=\"300\"/>"
                                        "<detail height=\"8\"><text>{name}</text></detail>");
    const ReportData data = Rows({"name"}, {{u"HUGE TEXT"}});
    // Built here instead of through Run because no document is expected, and the message of the
    // exception is what the test looks at.
    LayoutEngine engine(Define(body), data, QDate(2024, 3, 21), measure_);
    try {
        engine.Run();
        FAIL() << "a line taller than the page was laid";
    } catch (const core::Exception& e) {
        // Named by its text, whichever of its lines is the one too tall.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\u2068HUGE TEXT\u2069")))
            << e.Message().toStdString();
        // The characters around the names are Unicode's first strong isolate and its closing mark.
        // They keep a name written in one direction from reordering the message around it.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\u2068R\u2069")));
    }
}

// A sum or count without a scope belongs to the group whose band it stands in, and in the summary
// to the whole report. A third part, as in {sum:units:dept}, names another group that encloses it.
TEST_F(Layout, SumsAndCountsBelongToTheirGroupOrToTheReport) {
    const QString body = QStringLiteral(
        "<group name=\"dept\" column=\"dept\">"
        "  <footer height=\"5\"><text>{dept}: {sum:units}</text></footer>"
        "</group>"
        "<group name=\"student\" column=\"student\">"
        "  <header height=\"5\"><text>{student} ({sum:units})</text></header>"
        "  <footer height=\"5\"><text>{count} x {sum:units} of {sum:units:dept}</text></footer>"
        "</group>"
        "<detail height=\"5\"><text>{row}.{units}</text></detail>"
        "<summary height=\"5\"><text>{count} {sum:units} {count:report}</text></summary>");
    const ReportData data = Rows({"dept", "student", "units"}, {{u"A", u"s1", 3},
                                                                {u"A", u"s1", 2},
                                                                {u"A", u"s2", 4},
                                                                {u"B", u"s1", 1},
                                                                {u"B", u"s1", 0.5}});
    // The header "s1 (5)" shows 3 + 2 before either line is laid, so group totals have to be known
    // ahead of the lines. {row} starts again at 1 in each inner group: "2.0.5" is row 2 with 0.5
    // units. Student s1 also occurs in both departments, and its sums stay apart: 5 under A, 1.5
    // under B.
    const ReportDocument document = Run(body, data);

    ASSERT_EQ(document.PageCount(), 1);
    // A change of the outer group closes and opens the inner one too, though its value stays.
    EXPECT_EQ(Texts(document, 0), QStringList({"s1 (5)", "1.3", "2.2", "2 x 5 of 9", "s2 (4)",
                                               "1.4", "1 x 4 of 9", "A: 9", "s1 (1.5)", "1.1",
                                               "2.0.5", "2 x 1.5 of 1.5", "B: 1.5", "5 10.5 5"}));
}

TEST_F(Layout, AGroupHeaderIsKeptWithItsFirstLine) {
    const QString body = QStringLiteral(
        "<group name=\"g\" column=\"g\"><header height=\"5\"><text>G {g}</text></header></group>"
        "<detail height=\"10\"><text>{name}</text></detail>");
    QList<QList<db::Value>> rows;
    for (int i = 1; i <= 7; ++i) {
        rows.append(QList<db::Value>{u"g1", QStringLiteral("a%1").arg(i)});
    }
    // The header and seven lines of g1 take 5 + 7 x 10 = 75 of the 80 mm, while the header of g2
    // with its first line needs 15.
    rows.append(QList<db::Value>{u"g2", u"b1"});
    const ReportDocument document = Run(body, Rows({"g", "name"}, rows));

    // The header of g2 would fit in the last 5 mm of page 1, its first line would not.
    ASSERT_EQ(document.PageCount(), 2);
    EXPECT_EQ(Texts(document, 0), QStringList({"G g1", "a1", "a2", "a3", "a4", "a5", "a6", "a7"}));
    EXPECT_EQ(Texts(document, 1), QStringList({"G g2", "b1"}));
}

TEST_F(Layout, GroupsCanStartPagesAndRepeatTheirHeaders) {
    // The group header comes out above the column header, although the column header is not part
    // of the group. Both return when the group runs on to a new page.
    const QString body =
        QStringLiteral("<group name=\"g\" column=\"g\" new-page=\"true\" repeat-header=\"true\">"
                       "  <header height=\"10\"><text>G {g}</text></header>"
                       "  <footer height=\"10\"><text>T {sum:n}</text></footer>"
                       "</group>"
                       "<column-header height=\"10\"><text>Col</text></column-header>"
                       "<detail height=\"10\"><text>{n}</text></detail>");
    QList<QList<db::Value>> rows;
    for (int i = 1; i <= 7; ++i) {
        rows.append(QList<db::Value>{u"g1", i});
    }
    // Page 1 is full after two headers and six lines, 80 mm in all. Page 2 uses only 40 mm for its
    // headers, the seventh line and the footer, so it is new-page, not lack of room, that sends g2
    // to page 3.
    rows.append(QList<db::Value>{u"g2", 100});
    const ReportDocument document = Run(body, Rows({"g", "n"}, rows));

    ASSERT_EQ(document.PageCount(), 3);
    EXPECT_EQ(Texts(document, 0), QStringList({"G g1", "Col", "1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Texts(document, 1), QStringList({"G g1", "Col", "7", "T 28"}));
    EXPECT_EQ(Texts(document, 2), QStringList({"G g2", "Col", "100", "T 100"}));
}

TEST_F(Layout, RightToLeftMirrorsPositionsAndAlignment) {
    // The side margins differ on purpose. With equal ones, a layout that wrongly swapped left and
    // right margins in a right-to-left report would give the same positions.
    const QString page = QStringLiteral("<page width=\"100\" height=\"100\" margin-left=\"10\" "
                                        "margin-right=\"20\"/>");
    // Left to right, the item starts at 10 + 5 = 15. Right to left, x counts from the right margin
    // at 100 - 20 = 80, so the item spans 75 down to 45 and its left edge is 45. Start and end
    // trade sides with the direction, center does not.
    const struct {
        const char* direction;
        const char* align;
        double left;
        Qt::Alignment horizontal;
    } cases[] = {
        {"ltr", "start", 15.0, Qt::AlignLeft},     {"ltr", "end", 15.0, Qt::AlignRight},
        {"rtl", "start", 45.0, Qt::AlignRight},    {"rtl", "end", 45.0, Qt::AlignLeft},
        {"rtl", "center", 45.0, Qt::AlignHCenter},
    };
    const ReportData data = Numbered(1);
    for (const auto& c : cases) {
        const QString body = QStringLiteral("<detail height=\"10\"><text x=\"5\" width=\"30\" "
                                            "align=\"%1\" valign=\"top\">x</text>"
                                            "<line x1=\"0\" x2=\"20\" y1=\"2\"/></detail>")
                                 .arg(QLatin1StringView(c.align));
        // The engine is built directly because Run has no parameter for the page and would use the
        // default one with equal margins.
        LayoutEngine engine(
            Define(body, QStringLiteral("direction=\"%1\"").arg(QLatin1StringView(c.direction)),
                   page),
            data, QDate(2024, 1, 1), measure_);
        const ReportDocument document = *engine.Run();
        // Operations keep the order of the items in the band: the text first, then the line.
        const DrawOp& text = document.pages[0][0];
        const DrawOp& line = document.pages[0][1];
        SCOPED_TRACE(std::string(c.direction) + " " + c.align);
        EXPECT_DOUBLE_EQ(text.rect.left(), c.left);
        EXPECT_EQ(text.alignment, c.horizontal | Qt::AlignTop);
        EXPECT_EQ(text.direction, Qt::LeftToRight); // a Latin text reads left to right anywhere
        // The line is mirrored point by point, so its first end stays the one nearest the starting
        // margin: 10 to 30 left to right, 80 to 60 right to left.
        const double start = c.direction == std::string("rtl") ? 80.0 : 10.0;
        const double end = c.direction == std::string("rtl") ? 60.0 : 30.0;
        EXPECT_EQ(line.line, QLineF(start, 17.0, end, 17.0)); // 15 mm top margin by default
    }
}

TEST_F(Layout, SortingIsStableAndMayDescend) {
    // The units 1 occur three times and the name a twice, so the order of equal rows shows. Sorted
    // by units descending, b, c and a keep the order in which the data gave them.
    const ReportData data = Rows({"name", "units"}, {{u"b", 1}, {u"a", 2}, {u"c", 1}, {u"a", 1}});
    const struct {
        const char* sort;
        QStringList expected;
    } cases[] = {
        {"", {"b1", "a2", "c1", "a1"}},
        {"<sort column=\"units\" order=\"descending\"/>", {"a2", "b1", "c1", "a1"}},
        {"<sort column=\"units\" order=\"descending\"/><sort column=\"name\"/>",
         {"a2", "a1", "b1", "c1"}},
        {"<sort column=\"NAME\"/>", {"a2", "a1", "b1", "c1"}},
    };
    for (const auto& c : cases) {
        // Sort elements belong inside the data element, which Define writes without content, so
        // the whole project is spelled out here.
        const QByteArray file =
            QStringLiteral("<project><report name=\"R\"><data connection=\"C\">%1</data>"
                           "<detail height=\"5\"><text>{name}{units}</text></detail>"
                           "</report></project>")
                .arg(QLatin1StringView(c.sort))
                .toUtf8();
        // The project is kept in a local variable because the engine is given a definition that
        // belongs to it.
        const auto project = reports::ProjectReader::Parse(file, QStringLiteral("t.rav"));
        LayoutEngine engine(project.Active(), data, QDate(2024, 1, 1), measure_);
        EXPECT_EQ(Texts(*engine.Run(), 0), c.expected) << c.sort;
    }
}

TEST_F(Layout, NoRowsGiveOnePageWithTitleSummaryAndFooters) {
    const QString body =
        QStringLiteral("<title height=\"10\"><text>T {count} {sum:units} [{name}]</text></title>"
                       "<column-header height=\"10\"><text>Col</text></column-header>"
                       "<detail height=\"10\"><text>{name}</text></detail>"
                       "<summary height=\"10\"><text>S {count}</text></summary>"
                       "<page-footer height=\"10\"><text>{page}/{pages}</text></page-footer>");
    // The columns are there although no row is, so the fields of the title can be found. Without a
    // row a field reads as empty, and sums and counts give 0.
    const ReportDocument document = Run(body, Rows({"name", "units"}, {}));
    ASSERT_EQ(document.PageCount(), 1);
    // The column header is missing along with the detail lines, since there is no line for it to
    // stand above.
    EXPECT_EQ(Texts(document, 0), QStringList({"T 0 0 []", "S 0", "1/#"}));
}

TEST_F(Layout, ValuesReadAsStoredInTheReportsDigitsAndCalendar) {
    // Each case lays out one row whose single column is v. The date cases do not read v, and their
    // 0 only fills the column. Numbers take the report's digits and decimal sign, while a stored
    // text keeps its own.
    const struct {
        const char* attributes;
        const char* content;
        db::Value value;
        const char* expected;
    } cases[] = {
        {"", "{v}", 1398, "1398"},
        {"", "{v}", 2.5, "2.5"},
        {"", "{v}", u"x1", "x1"},
        {"", "[{v}]", db::Value(), "[]"},
        {"", "{sum:v}", u"12", "12"}, // a text that holds a number adds up
        {"digits=\"persian\"", "{v}", 1398, "۱۳۹۸"},
        {"digits=\"persian\"", "{v}", 2.5, "۲٫۵"},
        {"digits=\"persian\"", "{v}", u"x1", "x1"}, // texts stay as stored
        {"", "{date:yyyy-MM-dd}", 0, "2024-03-21"},
        {"calendar=\"jalali\"", "{date:yyyy-MM-dd}", 0, "1403-01-02"},
        {"calendar=\"jalali\" digits=\"persian\"", "{date}", 0, "۱۴۰۳/۰۱/۰۲"},
    };
    for (const auto& c : cases) {
        const QString body = QStringLiteral("<detail height=\"10\"><text>%1</text></detail>")
                                 .arg(QLatin1StringView(c.content));
        // The attributes and expected texts are decoded as UTF-8 because the expected ones hold
        // Persian digits. A Latin-1 reading would break each of these into several characters.
        const ReportDocument document =
            Run(body, Rows({"v"}, {{c.value}}), QString::fromUtf8(c.attributes));
        EXPECT_EQ(Texts(document, 0), QStringList({QString::fromUtf8(c.expected)}))
            << c.attributes << " " << c.content;
    }
}

TEST_F(Layout, TheProgressCallbackSeesTheWholeRunAndCanStopIt) {
    // Both engines below share this definition, so Define must not be called again within the
    // test.
    const auto& report =
        Define(QStringLiteral("<detail height=\"1\"><text>{name}</text></detail>"));
    const ReportData data = Numbered(1000);

    std::vector<int> seen;
    LayoutEngine whole(report, data, QDate(2024, 1, 1), measure_);
    // The callback returns true to go on. It gets the rows done, the total and the pages so far,
    // which is at least 1 from the first call.
    const auto document = whole.Run([&](int done, int count, int pages) {
        EXPECT_EQ(count, 1000);
        EXPECT_GE(pages, 1);
        seen.push_back(done);
        return true;
    });
    ASSERT_TRUE(document.has_value());
    ASSERT_FALSE(seen.empty());
    // Progress may repeat a value but not go back, and the last call must report all 1000 rows, so
    // that a progress display reaches its end.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000);

    int calls = 0;
    LayoutEngine stopped(report, data, QDate(2024, 1, 1), measure_);
    // The comma operator counts the call and then returns false. A stopped run gives an empty
    // optional, not a partial document, and must not call again after the refusal.
    EXPECT_FALSE(stopped.Run([&](int, int, int) { return ++calls, false; }).has_value());
    EXPECT_EQ(calls, 1);
}

// The lines laid for one item: every text operation inside the item's box, top to bottom.
static QList<const DrawOp*> TextsIn(const ReportDocument& document, int page, const QRectF& box) {
    QList<const DrawOp*> found;
    for (const DrawOp& op : document.pages[static_cast<std::size_t>(page)]) {
        // The centre of a line decides, not its whole rectangle, so a line that touches the edge
        // of its box, or passes it by a rounding error, is still found and can be checked by the
        // caller. The pointers stay valid only while the document lives.
        if (op.kind == DrawOp::Kind::Text && box.contains(op.rect.center())) {
            found << &op;
        }
    }
    return found;
}

TEST_F(Layout, ATextTooLongForItsBoxWrapsAndTheBandGrowsAroundIt) {
    // A table row of three framed cells; the middle one is 30 mm wide.
    const QString body = QStringLiteral("<detail height=\"8\">"
                                        "<text x=\"0\" width=\"10\" border=\"0.2\">{n}</text>"
                                        "<text x=\"10\" width=\"30\" border=\"0.2\">{name}</text>"
                                        "<text x=\"40\" width=\"10\" border=\"0.2\">{u}</text>"
                                        "</detail>");
    const QString longName = QStringLiteral("ADVANCED ENGINEERING MATHEMATICS FOR THE SECOND TERM");
    const ReportDocument document =
        Run(body, Rows({"n", "name", "u"}, {{1, longName, 3}, {2, u"SHORT", 2}}));

    // Boxes come in the order of the cells: 0 to 2 are the first row, 3 to 5 the second, and index
    // 1 is the cell that wraps.
    std::vector<QRectF> boxes;
    for (const DrawOp& op : document.pages[0]) {
        if (op.kind == DrawOp::Kind::Box) {
            boxes.push_back(op.rect);
        }
    }
    ASSERT_EQ(boxes.size(), 6u);
    // The first row grew, all three cells alike; the second row starts below it.
    EXPECT_GT(boxes[1].height(), 8.0);
    EXPECT_DOUBLE_EQ(boxes[0].height(), boxes[1].height());
    EXPECT_DOUBLE_EQ(boxes[2].height(), boxes[1].height());
    // The second row moves down by the growth of the first, and box 4 keeps 8 mm because the
    // growth of one row does not carry over to the next.
    EXPECT_DOUBLE_EQ(boxes[3].top(), boxes[1].bottom());
    EXPECT_DOUBLE_EQ(boxes[4].height(), 8.0);

    const QList<const DrawOp*> lines = TextsIn(document, 0, boxes[1]);
    ASSERT_GE(lines.size(), 2);
    QStringList texts;
    for (const DrawOp* line : lines) {
        // A line does not keep the space it was broken at, so joining the lines with one space has
        // to give the original text back.
        texts << line->text;
        EXPECT_GE(line->rect.top(), boxes[1].top() - 1e-9);
        EXPECT_LE(line->rect.bottom(), boxes[1].bottom() + 1e-9);
    }
    EXPECT_EQ(texts.join(u' '), longName); // every word, in order, none cut
}

TEST_F(Layout, AWrappedTextKeepsItsOwnDigitsBesideThePageCount) {
    // The digits 8 in the values belong to the data. They must come through unchanged and must not
    // be taken for part of the page count beside them.
    const struct {
        const char* name;
        const char* width; // mm
        QString value;
        const char* separator; // what stands between the lines once joined
        QString expected;      // the page count as "#"
    } cases[] = {
        {"broken at words", "20", "Code 8888 and a long tail of words", " ",
         "Code 8888 and a long tail of words of #"},
        // A break may fall inside the count's room: the count goes on one line, whole.
        {"broken inside a word", "4", "88888888888888888888", "", "88888888888888888888 of #"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportDocument document =
            Run(QStringLiteral("<detail height=\"6\"><text width=\"%1\">{name} of {pages}"
                               "</text></detail>")
                    .arg(QString::fromUtf8(c.width)),
                Rows({"name"}, {{c.value}}));
        QStringList lines; // (a narrow box may take more than a page)
        for (int page = 0; page < document.PageCount(); ++page) {
            lines << Texts(document, page);
        }
        ASSERT_GT(lines.size(), 1);
        // With a 4 mm box a break can fall inside a word or at a space, and joined lines do not
        // tell which. Both sides are therefore compared without spaces.
        if (QByteArray(c.separator).isEmpty()) {
            EXPECT_EQ(lines.join(QString()).remove(u' '), QString(c.expected).remove(u' '));
        } else {
            EXPECT_EQ(lines.join(QString::fromUtf8(c.separator)), c.expected);
        }
        // The placeholder must appear once over all lines: split it would be lost, and repeated it
        // would print the count twice.
        EXPECT_EQ(lines.join(QString()).count(u'#'), 1);
    }
}

TEST_F(Layout, WhatLiesBelowAGrownTextMovesDownAndWhatHoldsItStretches) {
    // In the header the name starts at 4 mm, inside a box from 2 to 22, with one text beside it,
    // another below it at 12 and a rule at 25. Only the name is too long for its width.
    const QString body =
        QStringLiteral("<group name=\"g\" column=\"name\"><header height=\"30\">"
                       "<box x=\"0\" y=\"2\" width=\"60\" height=\"20\" border=\"0.3\"/>"
                       "<text x=\"2\" y=\"4\" width=\"20\" height=\"6\">{name}</text>"
                       "<text x=\"30\" y=\"4\" width=\"20\" height=\"6\">beside</text>"
                       "<text x=\"2\" y=\"12\" width=\"40\" height=\"6\">below</text>"
                       "<line y1=\"25\"/>"
                       "</header></group>"
                       "<detail height=\"5\"><text>line</text></detail>");
    const ReportDocument document =
        Run(body, Rows({"name"}, {{u"a name that takes three lines or more here"}}));
    const DrawOp& beside = FindText(document, 0, QStringLiteral("beside"));
    const DrawOp& below = FindText(document, 0, QStringLiteral("below"));
    const DrawOp& detail = FindText(document, 0, QStringLiteral("line"));
    // The text below would stand at 22 if nothing had grown, so its distance from there is the
    // growth by which the other items are measured.
    const double grown = below.rect.top() - (10.0 + 12.0); // top margin 10
    EXPECT_GT(grown, 0.0);
    EXPECT_DOUBLE_EQ(beside.rect.top(), 14.0); // beside the name: stays, and stretches
    EXPECT_NEAR(beside.rect.height(), 6.0 + grown, 1e-9);
    const DrawOp* box = nullptr;
    const DrawOp* rule = nullptr;
    // Keeps the last box and the last line on the page, which is enough because the report draws
    // one of each.
    for (const DrawOp& op : document.pages[0]) {
        box = op.kind == DrawOp::Kind::Box ? &op : box;
        rule = op.kind == DrawOp::Kind::Line ? &op : rule;
    }
    ASSERT_NE(box, nullptr);
    ASSERT_NE(rule, nullptr);
    EXPECT_NEAR(box->rect.height(), 20.0 + grown, 1e-9);
    EXPECT_NEAR(rule->line.y1(), 10.0 + 25.0 + grown, 1e-9);
    EXPECT_NEAR(detail.rect.top(), 10.0 + 30.0 + grown, 1e-9); // the band grew as much
}

TEST_F(Layout, AnItemMayShrinkItsFontToAFloorBeforeItWraps) {
    const QString body = QStringLiteral(
        "<font family=\"DejaVu Sans\" size=\"12\"/>"
        "<detail height=\"8\"><text width=\"50\" shrink-to=\"7\">{name}</text></detail>");
    // The three names cover the three outcomes at a width of 50 mm: the full size fits, a smaller
    // size fits, and not even size 7 fits on one line.
    const struct {
        const char* name;
        int lines;
    } cases[] = {
        {"FITS AS IT IS", 1},
        {"FITS ONCE SMALLER AT ALL", 1},
        {"DOES NOT FIT EVEN AT THE FLOOR: ONE TWO THREE FOUR FIVE SIX", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportDocument document = Run(body, Rows({"name"}, {{QString::fromLatin1(c.name)}}));
        QStringList texts = Texts(document, 0);
        ASSERT_EQ(texts.size(), c.lines);
        EXPECT_EQ(texts.join(u' '), QString::fromLatin1(c.name));
        // An operation holds an index into the document's fonts, not a font, so the size that was
        // chosen is looked up there.
        const double size = document.fonts[document.pages[0][0].font].size;
        if (c.lines == 1 && std::string(c.name) == "FITS AS IT IS") {
            EXPECT_DOUBLE_EQ(size, 12.0);
        } else if (c.lines == 1) {
            // Strictly between the two sizes: the text had to shrink, but not as far as the floor.
            EXPECT_LT(size, 12.0);
            EXPECT_GT(size, 7.0);
        } else {
            EXPECT_DOUBLE_EQ(size, 7.0); // wrapped at the floor
        }
    }
}

TEST_F(Layout, ARowWithoutValueInTheSkipColumnMakesNoLineAndItsGroupShowsItsEmptyBand) {
    // skip-empty names two columns separated by a space, and a row is left out only when both are
    // without a value.
    const QString body = QStringLiteral(
        "<group name=\"s\" column=\"student\">"
        "<header height=\"5\"><text>H {student}</text></header>"
        "<empty height=\"5\"><text>none</text></empty>"
        "<footer height=\"5\"><text>F {count} {sum:units}</text></footer>"
        "</group>"
        "<column-header height=\"5\"><text>Col</text></column-header>"
        "<detail height=\"5\" skip-empty=\"course units\"><text>{row}. {course}</text>"
        "</detail>");
    const ReportDocument document =
        Run(body, Rows({"student", "course", "units"}, {{1, db::Value(), db::Value()},
                                                        {2, u"math", 3},
                                                        {2, db::Value(), 2}, // a line
                                                        {2, u"art", 2}}));
    // "Col" stands only under H 2, because the group of student 1 has no detail line that needs a
    // column header.
    EXPECT_EQ(Texts(document, 0), QStringList({"H 1", "none", "F 0 0", "H 2", "Col", "1. math",
                                               "2. ", "3. art", "F 3 7"}));
}

TEST_F(Layout, ATextReadsTheReportsWayUnlessAllItsLettersReadTheOther) {
    // One letter that reads the report's way is enough to keep the report's direction, as in the
    // two mixed texts. Brackets do not count as letters, and a text without letters also follows
    // the report.
    const struct {
        const char16_t* text;
        Qt::LayoutDirection report;
        Qt::LayoutDirection expected;
    } cases[] = {
        {u"رضايي", Qt::LeftToRight, Qt::RightToLeft},
        {u"CALCULUS (I)", Qt::RightToLeft, Qt::LeftToRight},
        {u"MARYAM رضايي", Qt::RightToLeft, Qt::RightToLeft},
        {u"(ریاضی) MATH", Qt::LeftToRight, Qt::LeftToRight},
        {u"۱۲۳", Qt::RightToLeft, Qt::RightToLeft}, // digits alone: the report's
        {u"", Qt::LeftToRight, Qt::LeftToRight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayoutEngine::DirectionOf(QString::fromUtf16(c.text), c.report), c.expected)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(Layout, AColumnThatTheDataLacksIsNamedInTheError) {
    const auto& report =
        Define(QStringLiteral("<detail height=\"5\"><text>{name} {sum:units}</text></detail>"));
    // The column is written in capitals while the report reads {name}. Names match without regard
    // to case, so only "units" is missing and named in the message.
    const ReportData data = Rows({"NAME"}, {{u"a"}});
    LayoutEngine engine(report, data, QDate(2024, 1, 1), measure_);
    try {
        engine.Run();
        FAIL() << "laid out";
    } catch (const core::Exception& e) {
        // The whole message is compared, with the report, the field and the connection, so a
        // change to its wording has to be made here too.
        EXPECT_EQ(e.Message(), QStringLiteral("The report \"R\" reads the field \"units\", which "
                                              "the data connection \"Conn\" does not provide"));
    }
}

} // namespace
