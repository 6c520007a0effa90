/*
 * Checks how ProjectReader turns the XML of a reporting project into a ProjectDefinition, and how
 * it refuses what it cannot accept. Most tests hand bytes straight to Parse, while the default
 * project and the missing file go through ReadFile. A table of faults drives one parameterised
 * test that compares the start of the message and its reason. The remaining tests read well-formed
 * input and compare the resulting report, or look at where and how an error is worded.
 */
#include "reports/ProjectReader.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {

using reports::ProjectDefinition;
using reports::ProjectReader;
using reports::ReportDefinition;

// Serves as a label only: the tests pass the bytes themselves, and this path comes back inside the
// quotes of the error message.
const QString kPath = QStringLiteral("/reports/test.rav");

// A report around the given body, with the data element that every report needs.
QByteArray Project(const QString& body, const QString& reportAttributes = {}) {
    return QStringLiteral("<project active=\"R\">\n"
                          "<report name=\"R\" %1>\n"
                          "<data connection=\"Conn\"/>\n"
                          "%2\n"
                          "</report>\n"
                          "</project>\n")
        .arg(reportAttributes, body)
        .toUtf8();
}

// One refused file. The name becomes the suffix of the test's name, so it must be unique and hold
// letters and digits only, as googletest demands. The reason is a UTF-8 fragment of the expected
// message, not the whole of it.
struct Fault {
    const char* name;
    QByteArray file;
    const char* reason;
};

class MalformedProject : public ::testing::TestWithParam<Fault> {};

// The prefix check demands a line number for faults of absence too, such as an empty file or a
// project without a report, and not just for XML the parser stumbles over.
TEST_P(MalformedProject, IsRefusedWithTheFileThePlaceAndTheReason) {
    try {
        ProjectReader::Parse(GetParam().file, kPath);
        // Reached only if Parse returns. FAIL records the failure and leaves the test, so a file
        // that is wrongly accepted cannot pass unnoticed.
        FAIL() << "accepted";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("The reporting project \"/reports/test.rav\" cannot be read: line ")))
            << e.what();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().reason))) << e.what();
    }
}

// Cases built with Project() have a valid frame, so the body holds the one fault; those written
// out in full need the fault in the root, the report or its data element. The numbers sit close to
// or far past a limit: 10000.5 is just over the largest measure of 10000, 1e400 exceeds what a
// double can hold, and a band of 300 is taller than an A5 page whichever way it is turned. The
// lambda at the end makes the test names readable in place of running numbers.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedProject,
    ::testing::Values(
        Fault{"NotXml", "<project><report name=\"R\">", "Premature end of document"},
        Fault{"Empty", "", "Premature end of document"},
        Fault{"DocumentType",
              "<?xml version=\"1.0\"?><!DOCTYPE project [<!ENTITY x \"y\">]><project/>",
              "document type declaration is not allowed"},
        Fault{"OtherRoot", "<reports/>", "must start with a <project>"},
        Fault{"OtherFormat", "<project format=\"2\"/>", "format 2 is not known"},
        Fault{"NoReport", "<project/>", "the project holds no report"},
        Fault{"NoData", "<project><report name=\"R\"/></project>", "has no <data> element"},
        Fault{"TwoReportsOneName",
              "<project><report name=\"R\"><data connection=\"C\"/></report>"
              "<report name=\"R\"><data connection=\"C\"/></report></project>",
              "a second report named \"R\""},
        Fault{"UnknownElement", Project("<picture/>"), "<picture> is not known inside <report>"},
        Fault{"UnknownItem", Project("<detail height=\"5\"><image/></detail>"),
              "<image> is not known inside a band"},
        Fault{"UnknownAttribute", Project("<detail height=\"5\"><text colour=\"red\"/></detail>"),
              "<text> has no attribute \"colour\""},
        Fault{"BadNumber", Project("<detail height=\"tall\"/>"),
              "\"height\" of <detail> must be a number"},
        Fault{"NegativeNumber", Project("<detail height=\"5\"><text x=\"-3\"/></detail>"),
              "\"x\" of <text> must be a number not below 0"},
        // The number conversion reads these as numbers; no measure may be one.
        Fault{"NotANumber", Project("<detail height=\"nan\"/>"),
              "\"height\" of <detail> must be a number not below 0, not \"nan\""},
        Fault{"InfiniteFontSize", Project("<font size=\"inf\"/>"),
              "\"size\" of <font> must be a number not below 1, not \"inf\""},
        Fault{"InfiniteMargin", Project("<page margin-left=\"-INF\"/>"),
              "\"margin-left\" of <page> must be a number"},
        Fault{"InfiniteItem", Project("<detail height=\"5\"><text width=\"+inf\"/></detail>"),
              "\"width\" of <text> must be a number"},
        Fault{"NaNLine", Project("<detail height=\"5\"><line y1=\"1\" x2=\"NaN\"/></detail>"),
              "\"x2\" of <line> must be a number"},
        Fault{"OverflowingPage", Project("<page width=\"1e400\"/>"),
              "\"width\" of <page> must be a number"},
        Fault{"OverTheLargest", Project("<detail height=\"5\"><box y=\"10000.5\"/></detail>"),
              "\"y\" of <box> must be a number from 0 to 10000, not \"10000.5\""},
        Fault{"FileNameWithACount",
              "<project><report name=\"R\" file-name=\"{fname} {count}\">"
              "<data connection=\"C\"/></report></project>",
              "the attribute \"file-name\" of <report> takes fields and {date} only"},
        Fault{"TwoEmptyBands",
              Project("<group name=\"g\" column=\"c\"><empty height=\"5\"/><empty height=\"5\"/>"
                      "</group>"),
              "a group holds one <header>, one <footer> and one <empty>"},
        Fault{"ShrinkBelowOnePoint",
              Project("<detail height=\"5\"><text shrink-to=\"0.5\"/></detail>"),
              "\"shrink-to\" of <text> must be a number not below 1"},
        Fault{"BandWithoutHeight", Project("<summary/>"),
              "<summary> needs the attribute \"height\""},
        Fault{"BadChoice", Project("<page orientation=\"sideways\"/>"),
              "is one of portrait, landscape"},
        Fault{"BadPaper", Project("<page size=\"A9\"/>"), "the paper size \"A9\" is not known"},
        Fault{"BadColour", Project("<detail height=\"5\"><text color=\"reddish\"/></detail>"),
              "must be a colour"},
        Fault{"TwoDetails", Project("<detail height=\"5\"/><detail height=\"5\"/>"),
              "a second <detail>"},
        Fault{"UnknownPlaceholder", Project("<detail height=\"5\"><text>{a b}</text></detail>"),
              "the placeholder {a b} is not known"},
        Fault{"ElementInsideText",
              Project("<detail height=\"5\"><text>a <b>bold</b></text></detail>"),
              "Expected character data"},
        Fault{"UnknownScope",
              Project("<summary height=\"5\"><text>{sum:units:term}</text></summary>"),
              "the scope \"term\" is neither a group nor \"report\""},
        Fault{"RowOutsideDetail", Project("<summary height=\"5\"><text>{row}</text></summary>"),
              "{row} belongs in the detail band only"},
        Fault{"GroupWithoutColumn", Project("<group name=\"g\"/>"),
              "<group> needs the attribute \"column\""},
        Fault{"BandTallerThanPage", Project("<page size=\"A5\"/><detail height=\"300\"/>"),
              "a band is taller than the room"}),
    [](const ::testing::TestParamInfo<Fault>& test) { return std::string(test.param.name); });

TEST(ProjectReader, NamesTheLineOfTheFault) {
    try {
        ProjectReader::Parse(Project("<detail height=\"5\">\n<text bold=\"yes\"/></detail>"),
                             kPath);
        FAIL() << "accepted";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral(": line 5, column"))) << e.what();
        // The exception is caught by its base type, so the class name is what tells a report error
        // from any other.
        EXPECT_EQ(e.ClassName(), QStringLiteral("EReportError"));
    }
}

TEST(ProjectReader, ReadsEveryPartOfAReport) {
    // Attributes are left out on purpose in several items, because the checks below also cover the
    // values the reader fills in for them.
    const QByteArray file = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<project active="Units">
  <!-- comments are allowed -->
  <report name="Units" caption="گزارش" direction="rtl" digits="persian" calendar="jalali">
    <page size="A5" orientation="landscape" margin-left="10" margin-right="12" margin-top="8"
          margin-bottom="9"/>
    <font family="FreeFarsi, DejaVu Sans" size="11" bold="true"/>
    <data view="View" connection="RvTableConnection1">
      <sort column="code"/>
      <sort column="bvahed" order="descending"/>
    </data>
    <group name="student" column="code" new-page="true" repeat-header="true">
      <header height="12"><text width="50" size="14">{fname} {lname}</text></header>
      <footer height="8"><text align="end" valign="bottom">{sum:bvahed}</text></footer>
    </group>
    <detail height="7">
      <text x="5" y="1" width="20" height="5" align="center" bold="false" fill="#eeeeee"
            border="0.2">{bname}</text>
      <line y1="7" width="0.3"/>
      <box x="1" y="0" width="2" height="2" border="0.1"/>
    </detail>
    <page-footer height="6"><text>{page}/{pages} {date:yyyy}</text></page-footer>
  </report>
</project>)")
                                .toUtf8();
    const ProjectDefinition project = ProjectReader::Parse(file, kPath);
    // Stops the test here on a wrong count, since the lines below index into the lists.
    ASSERT_EQ(project.reports.size(), 1);
    const ReportDefinition& report = project.Active();
    EXPECT_EQ(report.caption, QStringLiteral("گزارش"));
    EXPECT_EQ(report.direction, Qt::RightToLeft);
    EXPECT_EQ(report.digits, ReportDefinition::Digits::Persian);
    EXPECT_EQ(report.calendar, ReportDefinition::Calendar::Jalali);
    EXPECT_EQ(report.page.size, QSizeF(210.0, 148.0)); // A5 turned
    // The turned page is 210 wide; less the margins of 10 and 12 that leaves 188, the width that
    // items without one of their own receive below.
    EXPECT_DOUBLE_EQ(report.page.ContentWidth(), 188.0);
    EXPECT_DOUBLE_EQ(report.page.marginBottom, 9.0);
    // Entry 0 is the report's own font. The family attribute is split at the comma and the blank
    // after it is dropped.
    EXPECT_EQ(report.fonts[0].families, QStringList({"FreeFarsi", "DejaVu Sans"}));
    EXPECT_EQ(report.viewName, QStringLiteral("View"));
    EXPECT_EQ(report.connection, QStringLiteral("RvTableConnection1"));
    ASSERT_EQ(report.sort.size(), 2);
    EXPECT_TRUE(report.sort[1].descending);

    ASSERT_EQ(report.groups.size(), 1);
    const auto& group = report.groups[0];
    EXPECT_TRUE(group.newPage && group.repeatHeader);
    EXPECT_DOUBLE_EQ(group.header.height, 12.0);
    // An item inherits the report font and overrides what it names; equal fonts are shared.
    const auto& name = group.header.items[0];
    // An item holds an index into the report's font list, not a font. This one names size 14 only,
    // so bold must come from the report font.
    EXPECT_DOUBLE_EQ(report.fonts[name.font].size, 14.0);
    EXPECT_TRUE(report.fonts[name.font].bold);
    EXPECT_EQ(name.rect, QRectF(0, 0, 50, 12)); // the height runs to the band's bottom
    // The footer text gives no position and no size, so it starts at 0,0 and takes the content
    // width of 188 and the band height of 8.
    EXPECT_EQ(group.footer.items[0].rect, QRectF(0, 0, 188, 8));
    // Naming no font attribute, the item points at the report font itself and adds no entry to the
    // list.
    EXPECT_EQ(group.footer.items[0].font, 0);

    ASSERT_EQ(report.detail.items.size(), 3);
    const auto& cell = report.detail.items[0];
    EXPECT_EQ(cell.rect, QRectF(5, 1, 20, 5));
    // An explicit false has to win over the inherited bold.
    EXPECT_FALSE(report.fonts[cell.font].bold);
    EXPECT_EQ(cell.fill, QColor(0xee, 0xee, 0xee));
    EXPECT_DOUBLE_EQ(cell.borderWidth, 0.2);
    // With only y1 given, y2 follows it and the line runs from 0 to the content width.
    EXPECT_EQ(report.detail.items[1].line, QLineF(0, 7, 188, 7)); // a full-width rule
    EXPECT_EQ(report.detail.items[2].kind, reports::ReportItem::Kind::Box);

    // A band the file does not mention still exists in the definition, marked as not present.
    EXPECT_FALSE(report.title.present);
    EXPECT_TRUE(report.pageFooter.present);
    // Columns come in the order of first use, sort keys before bands, and without repeats: code is
    // both a sort key and the group column, bvahed both a sort key and a summed field. The
    // placeholders for page, pages and date are not columns.
    EXPECT_EQ(report.Columns(), QStringList({"code", "bvahed", "fname", "lname", "bname"}));
}

TEST(ProjectReader, TheActiveReportIsTheOneNamedOrElseTheFirst) {
    // A name that matches no report is no error: "Gone" falls back to the first report, just as a
    // missing attribute does.
    const struct {
        const char* active;
        const char* expected;
    } cases[] = {{"active=\"B\"", "B"}, {"active=\"Gone\"", "A"}, {"", "A"}};
    for (const auto& c : cases) {
        const QByteArray file =
            QStringLiteral("<project %1>"
                           "<report name=\"A\"><data connection=\"C\"/></report>"
                           "<report name=\"B\"><data connection=\"C\"/></report>"
                           "</project>")
                .arg(QLatin1StringView(c.active))
                .toUtf8();
        EXPECT_EQ(ProjectReader::Parse(file, kPath).Active().name, QLatin1StringView(c.expected))
            << c.active;
    }
}

TEST(ProjectReader, TheDefaultProjectReadsTheReportTableThroughItsConnection) {
    const ProjectDefinition project =
        ProjectReader::ReadFile(QStringLiteral(UNITSEL_DEFAULT_PROJECT));
    const ReportDefinition& report = project.Active();
    EXPECT_EQ(report.caption, QStringLiteral("گزارش واحد گيري"));
    EXPECT_EQ(report.connection, QStringLiteral("RvTableConnection1"));
    EXPECT_EQ(report.direction, Qt::RightToLeft);
    QStringList columns = report.Columns();
    // Sorted before comparing, so that moving items about in the default layout does not break the
    // test, while adding or dropping a field does.
    columns.sort();
    EXPECT_EQ(columns, QStringList({"bname", "bvahed", "code", "enter", "fname", "lname", "nid"}));
    ASSERT_EQ(report.groups.size(), 1);
    EXPECT_EQ(report.groups[0].column, QStringLiteral("code"));
}

// A file that cannot be opened has its own wording, "cannot be opened", distinct from the "cannot
// be read: line" of a file whose content is at fault.
TEST(ProjectReader, AFileThatCannotBeOpenedSaysSo) {
    try {
        ProjectReader::ReadFile(QStringLiteral("/no/such/folder/rav1.rav"));
        FAIL() << "accepted";
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("The reporting project \"/no/such/folder/rav1.rav\" cannot be opened")))
            << e.what();
    }
}

} // namespace
