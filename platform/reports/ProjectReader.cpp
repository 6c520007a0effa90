/*
 * Reads a reporting project from XML in one forward pass and either returns a complete definition
 * or throws at the first thing it does not accept. Project walks the root and calls Report for
 * each report, which hands each child element to a Read method. All of them share the one stream
 * reader: a method starts on its element's start tag, takes the attributes before moving on, and
 * returns with the reader on the matching end tag. Number, Flag, Color and Choice convert single
 * attributes. Check runs last in each report, for rules that span several elements.
 */
#include "reports/ProjectReader.h"

#include "core/Exception.h"
#include "reports/ContentParser.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace reports {

namespace {

// The largest measure a file may give, in millimetres or points: ten metres.
constexpr double kLargest = 10000.0;

// Upright sizes in millimetres, built once on first use. The keys are lower case because ReadPage
// lowers the attribute before looking it up, and its error message repeats this list, so a new
// size has to be added in both places.
const QHash<QString, QSizeF>& PaperSizes() {
    static const QHash<QString, QSizeF> sizes{
        {QStringLiteral("a3"), {297.0, 420.0}},    {QStringLiteral("a4"), {210.0, 297.0}},
        {QStringLiteral("a5"), {148.0, 210.0}},    {QStringLiteral("a6"), {105.0, 148.0}},
        {QStringLiteral("b5"), {176.0, 250.0}},    {QStringLiteral("letter"), {215.9, 279.4}},
        {QStringLiteral("legal"), {215.9, 355.6}},
    };
    return sizes;
}

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

} // namespace

// The path serves to open the file here and after that only to name it in error messages.
ProjectDefinition ProjectReader::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::Exception(QStringLiteral("The reporting project %1 cannot be opened: %2")
                                  .arg(Quoted(path), file.errorString()),
                              QStringLiteral("EReportError"));
    }
    return Parse(file.readAll(), path);
}

// Each text gets a reader of its own, since the stream position cannot be reused for a second
// pass.
ProjectDefinition ProjectReader::Parse(const QByteArray& xml, const QString& path) {
    ProjectReader reader(xml, path);
    return reader.Project();
}

ProjectReader::ProjectReader(const QByteArray& xml, QString path)
    : xml_(xml), path_(std::move(path)) {}

// Reports the place the reader has reached. Where the reader has already moved past the element at
// fault, callers save the line and column first and use the other overload.
void ProjectReader::Fail(const QString& message) const {
    Fail(message, xml_.lineNumber(), xml_.columnNumber());
}

// Throws on every call, so the code after a call to Fail may rely on the condition it tested.
void ProjectReader::Fail(const QString& message, qint64 line, qint64 column) const {
    throw core::Exception(QStringLiteral("The reporting project %1 cannot be read: line %2, "
                                         "column %3: %4")
                              .arg(Quoted(path_))
                              .arg(line)
                              .arg(column)
                              .arg(message),
                          QStringLiteral("EReportError"));
}

ProjectDefinition ProjectReader::Project() {
    // Moves past the XML declaration and comments to the root. Entities are declared in a document
    // type declaration, so refusing it here also keeps out entities that expand into one another.
    // A syntax error ends the loop too, because atEnd is then true, and is reported just below.
    while (!xml_.atEnd()) {
        const QXmlStreamReader::TokenType token = xml_.readNext();
        if (token == QXmlStreamReader::DTD) {
            Fail(QStringLiteral("a document type declaration is not allowed"));
        }
        if (token == QXmlStreamReader::StartElement) {
            break;
        }
    }
    if (xml_.hasError()) {
        Fail(xml_.errorString());
    }
    if (xml_.tokenType() != QXmlStreamReader::StartElement || xml_.name() != u"project") {
        Fail(QStringLiteral("the file must start with a <project> element"));
    }
    Allow({"active", "format"});
    // A file without the attribute counts as format 1. Other values are refused before anything
    // inside the root is read.
    if (const QString format = Text("format", QStringLiteral("1")); format != u"1") {
        Fail(QStringLiteral("format %1 is not known; this program reads format 1").arg(format));
    }
    ProjectDefinition project;
    project.activeReport = Text("active");
    QSet<QString> names;
    while (xml_.readNextStartElement()) {
        if (xml_.name() != u"report") {
            Fail(QStringLiteral("<%1> is not known inside <project>").arg(xml_.name()));
        }
        // Saved before Report reads to the end of the element, so that a duplicate name is
        // reported at the start tag of the second report and not at its end.
        const qint64 line = xml_.lineNumber();
        const qint64 column = xml_.columnNumber();
        ReportDefinition report = Report();
        if (names.contains(report.name)) {
            Fail(QStringLiteral("a second report named %1").arg(Quoted(report.name)), line, column);
        }
        names.insert(report.name);
        project.reports.append(std::move(report));
    }
    // readNextStartElement answers false both at the closing tag and on a syntax error; only this
    // test tells the two apart.
    if (xml_.hasError()) {
        Fail(xml_.errorString());
    }
    // Anything after the root element is an error too.
    while (!xml_.atEnd()) {
        xml_.readNext();
    }
    if (xml_.hasError()) {
        Fail(xml_.errorString());
    }
    // Callers may count on at least one report: ProjectDefinition::Active falls back to the first
    // one without testing the list.
    if (project.reports.isEmpty()) {
        Fail(QStringLiteral("the project holds no report"));
    }
    return project;
}

ReportDefinition ProjectReader::Report() {
    Allow({"name", "caption", "direction", "digits", "calendar", "file-name"});
    ReportDefinition report;
    report.name = Required("name");
    report.caption = Text("caption", report.name);
    // The parser's own exception knows nothing of the file, so its message is thrown again with
    // path, line and column added.
    try {
        report.fileName = ContentParser::Parse(Text("file-name").trimmed());
    } catch (const core::Exception& e) {
        Fail(e.Message());
    }
    // A file name is limited to literal text, fields and the date; other kinds of content, such as
    // {row}, are refused at load time.
    for (const ContentPart& part : report.fileName) {
        if (part.kind != ContentPart::Kind::Literal && part.kind != ContentPart::Kind::Field &&
            part.kind != ContentPart::Kind::Date) {
            Fail(QStringLiteral("the attribute \"file-name\" of <report> takes fields and {date} "
                                "only"));
        }
    }
    report.direction = Choice<Qt::LayoutDirection>(
        "direction", {{"ltr", Qt::LeftToRight}, {"rtl", Qt::RightToLeft}}, Qt::LeftToRight);
    report.digits =
        Choice<ReportDefinition::Digits>("digits",
                                         {{"latin", ReportDefinition::Digits::Latin},
                                          {"persian", ReportDefinition::Digits::Persian}},
                                         ReportDefinition::Digits::Latin);
    report.calendar =
        Choice<ReportDefinition::Calendar>("calendar",
                                           {{"gregorian", ReportDefinition::Calendar::Gregorian},
                                            {"jalali", ReportDefinition::Calendar::Jalali}},
                                           ReportDefinition::Calendar::Gregorian);
    // Entry 0 is the report's base font and exists before any element is read. ReadFont changes it
    // in place, and text items refer to fonts by their index in this list.
    report.fonts.append(FontSpec{{QStringLiteral("Sans Serif")}, 10.0, false, false, Qt::black});

    // Kept for the missing <data> error, which can be known only after all the children have been
    // read.
    const qint64 line = xml_.lineNumber();
    const qint64 column = xml_.columnNumber();
    bool hasData = false;
    QSet<QString> seen;
    while (xml_.readNextStartElement()) {
        const QString element = xml_.name().toString();
        // Only groups may repeat. Without this test a second <title> would silently replace the
        // first, and a second <data> would add its sort keys to those of the first.
        if (element != u"group" && seen.contains(element)) {
            Fail(QStringLiteral("a second <%1> in one report").arg(element));
        }
        seen.insert(element);
        if (element == u"page") {
            ReadPage(report);
        } else if (element == u"font") {
            ReadFont(report);
        } else if (element == u"data") {
            ReadData(report);
            hasData = true;
        } else if (element == u"group") {
            ReadGroup(report);
        } else if (element == u"title") {
            report.title = ReadBand(report);
        } else if (element == u"page-header") {
            report.pageHeader = ReadBand(report);
        } else if (element == u"column-header") {
            report.columnHeader = ReadBand(report);
        } else if (element == u"detail") {
            static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
            // Taken before ReadBand, which moves the reader off the start tag and so loses its
            // attributes. "a, b c" gives the three names a, b and c; an empty attribute gives
            // none.
            const QStringList skipEmpty = Text("skip-empty").split(separators, Qt::SkipEmptyParts);
            report.detail = ReadBand(report, {"skip-empty"});
            // Set after the call because ReadBand returns a new Band that would overwrite it.
            report.detail.skipEmpty = skipEmpty;
        } else if (element == u"summary") {
            report.summary = ReadBand(report);
        } else if (element == u"page-footer") {
            report.pageFooter = ReadBand(report);
        } else {
            Fail(QStringLiteral("<%1> is not known inside <report>").arg(element));
        }
    }
    // Syntax errors met inside the Read methods also surface here, as their loops simply end when
    // the reader fails.
    if (xml_.hasError()) {
        Fail(xml_.errorString());
    }
    if (!hasData) {
        Fail(QStringLiteral("the report %1 has no <data> element naming its connection")
                 .arg(Quoted(report.name)),
             line, column);
    }
    // Must follow the loop: a band may name a group that stands further down in the file.
    Check(report);
    return report;
}

void ProjectReader::ReadPage(ReportDefinition& report) {
    Allow({"size", "width", "height", "orientation", "margin-left", "margin-right", "margin-top",
           "margin-bottom"});
    PageSetup& page = report.page;
    // Lowered so that "A4" and "a4" both match; the error message reads the attribute again to
    // show it as it was written.
    const QString size = Text("size").toLower();
    if (!size.isEmpty()) {
        if (!PaperSizes().contains(size)) {
            Fail(
                QStringLiteral("the paper size %1 is not known (A3, A4, A5, A6, B5, Letter, Legal)")
                    .arg(Quoted(Text("size"))));
        }
        page.size = PaperSizes().value(size);
    }
    // A given width or height replaces just that side of the named size: size "a4" with width 100
    // gives 100 by 297 mm. Neither may be below 10 mm.
    page.size.setWidth(Number("width", page.size.width(), 10.0));
    page.size.setHeight(Number("height", page.size.height(), 10.0));
    page.landscape = Choice<bool>("orientation", {{"portrait", false}, {"landscape", true}}, false);
    // The turn comes after width and height, so both are stated for the upright sheet: A4
    // landscape becomes 297 by 210 mm. The margins are read afterwards and belong to the turned
    // sheet.
    if (page.landscape) {
        page.size = page.size.transposed();
    }
    page.marginLeft = Number("margin-left", page.marginLeft);
    page.marginRight = Number("margin-right", page.marginRight);
    page.marginTop = Number("margin-top", page.marginTop);
    page.marginBottom = Number("margin-bottom", page.marginBottom);
    // At least 10 mm must remain in each direction. On a sheet 297 mm high, margins of 150 and 140
    // leave 7 mm and are refused.
    if (page.ContentWidth() < 10.0 ||
        page.size.height() - page.marginTop - page.marginBottom < 10.0) {
        Fail(QStringLiteral("the margins leave no room on the page"));
    }
    SkipElement();
}

void ProjectReader::ReadFont(ReportDefinition& report) {
    Allow({"family", "size", "bold", "italic", "color"});
    // Changes the base font in place, so items that already hold index 0 follow it. Items with
    // font attributes of their own start from the base font as it is when they are read.
    ReadFontAttributes(report.fonts[0]);
    SkipElement();
}

// Overwrites only what the current element gives; each value already in the font serves as the
// fallback. ReadFont uses it on the base font and ReadItem on a copy.
void ProjectReader::ReadFontAttributes(FontSpec& font) {
    if (const QString family = Text("family"); !family.isEmpty()) {
        font.families.clear();
        // A family list such as "First, Second" keeps its order and loses the blanks around each
        // name.
        for (const QString& name : family.split(u',', Qt::SkipEmptyParts)) {
            font.families.append(name.trimmed());
        }
    }
    font.size = Number("size", font.size, 1.0);
    font.bold = Flag("bold", font.bold);
    font.italic = Flag("italic", font.italic);
    font.color = Color("color", font.color);
}

void ProjectReader::ReadData(ReportDefinition& report) {
    Allow({"view", "connection"});
    report.viewName = Text("view", QStringLiteral("DataView1"));
    report.connection = Required("connection");
    // Sort keys are kept in file order. <data> may also be empty, which leaves the list as it was.
    while (xml_.readNextStartElement()) {
        if (xml_.name() != u"sort") {
            Fail(QStringLiteral("<%1> is not known inside <data>").arg(xml_.name()));
        }
        Allow({"column", "order"});
        SortKey key;
        key.column = Required("column");
        key.descending = Choice<bool>("order", {{"ascending", false}, {"descending", true}}, false);
        report.sort.append(key);
        SkipElement();
    }
}

void ProjectReader::ReadGroup(ReportDefinition& report) {
    Allow({"name", "column", "new-page", "repeat-header"});
    GroupDefinition group;
    group.name = Required("name");
    group.column = Required("column");
    group.newPage = Flag("new-page", false);
    group.repeatHeader = Flag("repeat-header", false);
    // "report" is the scope that Check accepts for the whole report, so a group of that name would
    // make a scope ambiguous. The same holds for two groups sharing a name.
    if (group.name == u"report") {
        Fail(QStringLiteral("a group cannot be named \"report\": that name is the whole report"));
    }
    for (const GroupDefinition& other : report.groups) {
        if (other.name == group.name) {
            Fail(QStringLiteral("a second group named %1").arg(Quoted(group.name)));
        }
    }
    while (xml_.readNextStartElement()) {
        // ReadBand sets present, so a second band of the same kind fails its condition and falls
        // through to the error at the end.
        if (xml_.name() == u"header" && !group.header.present) {
            group.header = ReadBand(report);
        } else if (xml_.name() == u"footer" && !group.footer.present) {
            group.footer = ReadBand(report);
        } else if (xml_.name() == u"empty" && !group.empty.present) {
            group.empty = ReadBand(report);
        } else {
            Fail(QStringLiteral("<%1> is not known here: a group holds one <header>, one "
                                "<footer> and one <empty>")
                     .arg(xml_.name()));
        }
    }
    // Groups are stored in the order in which the file lists them.
    report.groups.append(std::move(group));
}

// Reads any kind of band; the extra attributes are those a single kind allows beyond height, such
// as skip-empty on the detail.
Band ProjectReader::ReadBand(ReportDefinition& report,
                             std::initializer_list<const char*> attributes) {
    QList<const char*> allowed{"height"};
    allowed.append(QList<const char*>(attributes));
    Allow(allowed);
    Band band;
    // Marks the band as given in the file, even when it holds no items.
    band.present = true;
    band.height = RequiredNumber("height");
    while (xml_.readNextStartElement()) {
        // The height is already set when the items are read, as ReadItem derives an item's default
        // height from it.
        band.items.append(ReadItem(report, band));
    }
    return band;
}

ReportItem ProjectReader::ReadItem(ReportDefinition& report, const Band& band) {
    ReportItem item;
    const QString element = xml_.name().toString();
    // The content width of the page as read so far. A <page> element must therefore stand before
    // the bands for its measures to shape the default widths.
    const double width = report.page.ContentWidth();
    if (element == u"line") {
        Allow({"x1", "y1", "x2", "y2", "width", "color"});
        item.kind = ReportItem::Kind::Line;
        // Read first because it is also the default of y2: with only y1 = 5 and a content width of
        // 190 mm, the line runs level from (0, 5) to (190, 5).
        const double y1 = RequiredNumber("y1");
        item.line = QLineF(Number("x1", 0.0), y1, Number("x2", width), Number("y2", y1));
        item.borderWidth = Number("width", 0.25);
        item.borderColor = Color("color", Qt::black);
        SkipElement();
        return item;
    }
    if (element != u"text" && element != u"box") {
        Fail(QStringLiteral("<%1> is not known inside a band (text, line, box)").arg(element));
    }
    const bool text = element == u"text";
    if (text) {
        Allow({"x", "y", "width", "height", "align", "valign", "wrap", "shrink-to", "family",
               "size", "bold", "italic", "color", "fill", "border", "border-color"});
    } else {
        Allow({"x", "y", "width", "height", "fill", "border", "border-color"});
    }
    item.kind = text ? ReportItem::Kind::Text : ReportItem::Kind::Box;
    const double x = Number("x", 0.0);
    const double y = Number("y", 0.0);
    // By default an item reaches to the right edge of the content and to the bottom of its band: x
    // = 120 in 190 mm gives a width of 70, y = 2 in a band of 8 gives a height of 6. The max keeps
    // an item that starts beyond the edge at zero instead of a negative size.
    item.rect = QRectF(x, y, Number("width", std::max(0.0, width - x)),
                       Number("height", std::max(0.0, band.height - y)));
    // Without the attribute the fill stays an invalid QColor, which no given value can produce,
    // since Color refuses invalid ones.
    item.fill = Color("fill", QColor());
    item.borderWidth = Number("border", 0.0);
    item.borderColor = Color("border-color", Qt::black);
    if (!text) {
        SkipElement();
        return item;
    }
    item.align = Choice<ReportItem::Align>("align",
                                           {{"start", ReportItem::Align::Start},
                                            {"center", ReportItem::Align::Center},
                                            {"end", ReportItem::Align::End}},
                                           ReportItem::Align::Start);
    item.valign = Choice<ReportItem::VAlign>("valign",
                                             {{"top", ReportItem::VAlign::Top},
                                              {"middle", ReportItem::VAlign::Middle},
                                              {"bottom", ReportItem::VAlign::Bottom}},
                                             ReportItem::VAlign::Middle);
    // Every text wraps when it does not fit its box; the attribute stays readable for files
    // written when wrapping had to be asked for.
    Flag("wrap", true);
    item.shrinkTo = Number("shrink-to", 0.0, 1.0);

    // An item's font is the report's, with the attributes the item gives of its own.
    FontSpec font = report.fonts[0];
    // Works on a copy, so the base font keeps its values for the items that follow.
    ReadFontAttributes(font);
    // Equal fonts share one entry. An item without font attributes finds index 0; a new
    // combination, for which indexOf gives -1, is appended and takes the old size of the list as
    // its index.
    item.font = static_cast<int>(report.fonts.indexOf(font));
    if (item.font < 0) {
        item.font = static_cast<int>(report.fonts.size());
        report.fonts.append(font);
    }

    // readElementText moves to the end tag, so the place is saved for errors in the text itself.
    // The attributes must all have been read by now for the same reason.
    const qint64 line = xml_.lineNumber();
    const qint64 column = xml_.columnNumber();
    // Takes plain text only; an element nested in <text> raises a reader error, reported just
    // below.
    const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (xml_.hasError()) {
        Fail(xml_.errorString());
    }
    // The length is tested before trimming, so blanks and line breaks around the text count
    // towards the limit.
    if (content.size() > ReportItem::kLongestText) {
        Fail(QStringLiteral("the text holds %1 characters; a text holds at most %2")
                 .arg(content.size())
                 .arg(ReportItem::kLongestText),
             line, column);
    }
    try {
        item.content = ContentParser::Parse(content.trimmed());
    } catch (const core::Exception& e) {
        Fail(e.Message(), line, column);
    }
    return item;
}

// Tests what no single element can show: that scopes name existing groups and that the bands fit
// the page. It runs at the end of the report, so its errors carry the position of the closing tag.
void ProjectReader::Check(const ReportDefinition& report) {
    QSet<QString> scopes{QStringLiteral("report")};
    for (const GroupDefinition& group : report.groups) {
        scopes.insert(group.name);
    }
    auto checkBand = [&](const Band& band, const QString& where) {
        for (const ReportItem& item : band.items) {
            for (const ContentPart& part : item.content) {
                if (!part.scope.isEmpty() && !scopes.contains(part.scope)) {
                    Fail(QStringLiteral("%1: the scope %2 is neither a group nor \"report\"")
                             .arg(where, Quoted(part.scope)));
                }
                // Compares addresses, not contents, to recognise the detail band. This works only
                // because checkBand takes the band by reference.
                if (part.kind == ContentPart::Kind::Row && &band != &report.detail) {
                    Fail(QStringLiteral("%1: {row} belongs in the detail band only").arg(where));
                }
            }
        }
    };
    const QString in = QStringLiteral("report %1, %2").arg(Quoted(report.name));
    checkBand(report.title, in.arg(QStringLiteral("title")));
    checkBand(report.pageHeader, in.arg(QStringLiteral("page header")));
    checkBand(report.columnHeader, in.arg(QStringLiteral("column header")));
    checkBand(report.detail, in.arg(QStringLiteral("detail")));
    checkBand(report.summary, in.arg(QStringLiteral("summary")));
    checkBand(report.pageFooter, in.arg(QStringLiteral("page footer")));
    for (const GroupDefinition& group : report.groups) {
        checkBand(group.header, in.arg(QStringLiteral("header of group ") + Quoted(group.name)));
        checkBand(group.footer, in.arg(QStringLiteral("footer of group ") + Quoted(group.name)));
        checkBand(group.empty, in.arg(QStringLiteral("empty band of group ") + Quoted(group.name)));
    }

    // Every band must fit on a page between the page header and the page footer, or the layout
    // could never place it.
    const PageSetup& page = report.page;
    // A page 297 mm high with margins of 10 and 10, a page header of 15 and a page footer of 12
    // leaves 250 mm for the body.
    const double body = page.size.height() - page.marginTop - page.marginBottom -
                        report.pageHeader.height - report.pageFooter.height;
    // The column header and the detail are added together, since a detail row has to fit below the
    // header. With 8 and 6 mm they count as 14.
    double tallest =
        std::max({report.title.height, report.columnHeader.height + report.detail.height,
                  report.summary.height});
    for (const GroupDefinition& group : report.groups) {
        // A group's header and its empty band are likewise added together; the footer is measured
        // alone.
        tallest = std::max({tallest, group.header.height, group.footer.height,
                            group.header.height + group.empty.height});
    }
    if (tallest > body) {
        Fail(QStringLiteral("report %1: a band is taller than the room between the page header "
                            "and the page footer (%2 mm)")
                 .arg(Quoted(report.name))
                 .arg(body));
    }
}

// Must be called while the reader stands on the start tag. It turns a misspelt attribute into an
// error, where the fallback would otherwise hide it.
void ProjectReader::Allow(const QList<const char*>& names) {
    for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
        bool known = false;
        for (const char* name : names) {
            known = known || attribute.qualifiedName() == QLatin1StringView(name);
        }
        if (!known) {
            Fail(QStringLiteral("<%1> has no attribute %2")
                     .arg(xml_.name(), Quoted(attribute.qualifiedName().toString())));
        }
    }
}

// The fallback stands in for a missing attribute only. One that is present but empty is returned
// empty: caption="" gives an empty caption, not the report's name.
QString ProjectReader::Text(const char* name, const QString& fallback) const {
    const QXmlStreamAttributes attributes = xml_.attributes();
    return attributes.hasAttribute(QLatin1StringView(name))
               ? attributes.value(QLatin1StringView(name)).toString()
               : fallback;
}

// Blanks alone count as missing, and the value is returned trimmed, so names that differ only in
// outer blanks are equal.
QString ProjectReader::Required(const char* name) {
    QString value = Text(name).trimmed();
    if (value.isEmpty()) {
        Fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(xml_.name(), name));
    }
    return value;
}

// A missing attribute returns the fallback without testing it against the range. Given values must
// lie from lowest to kLargest, both included.
double ProjectReader::Number(const char* name, double fallback, double lowest) {
    const QString text = Text(name);
    if (text.isNull()) {
        return fallback;
    }
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The conversion takes "nan" and "inf" as numbers; no measure can be either.
    if (!ok || !std::isfinite(value) || value < lowest) {
        Fail(QStringLiteral("the attribute \"%1\" of <%2> must be a number not below %3, not %4")
                 .arg(name, xml_.name())
                 .arg(lowest)
                 .arg(Quoted(text)));
    }
    if (value > kLargest) {
        Fail(QStringLiteral("the attribute \"%1\" of <%2> must be a number from %3 to %4, not %5")
                 .arg(name, xml_.name())
                 .arg(lowest)
                 .arg(kLargest)
                 .arg(Quoted(text)));
    }
    return value;
}

// The 0.0 handed to Number is never returned, as a missing attribute has already failed.
double ProjectReader::RequiredNumber(const char* name, double lowest) {
    if (Text(name).isNull()) {
        Fail(QStringLiteral("<%1> needs the attribute \"%2\"").arg(xml_.name(), name));
    }
    return Number(name, 0.0, lowest);
}

// Only the words true and false are taken; "1", "yes" or "True" end in the error from Choice.
bool ProjectReader::Flag(const char* name, bool fallback) {
    return Choice<bool>(name, {{"true", true}, {"false", false}}, fallback);
}

// QColor takes colour names as well as the # forms, so "red" is as good as "#ff0000".
QColor ProjectReader::Color(const char* name, const QColor& fallback) {
    const QString text = Text(name);
    if (text.isNull()) {
        return fallback;
    }
    const QColor color(text.trimmed());
    if (!color.isValid()) {
        Fail(QStringLiteral("the attribute \"%1\" of <%2> must be a colour such as #336699, not %3")
                 .arg(name, xml_.name(), Quoted(text)));
    }
    return color;
}

// Maps one of a fixed set of words to its value. The comparison ignores outer blanks but not case.
// The words that did not match are gathered on the way, so when none fits the error can list them
// all.
template <typename T>
T ProjectReader::Choice(const char* name, std::initializer_list<std::pair<const char*, T>> choices,
                        T fallback) {
    const QString text = Text(name);
    if (text.isNull()) {
        return fallback;
    }
    QStringList names;
    for (const auto& [choice, value] : choices) {
        if (text.trimmed() == QLatin1StringView(choice)) {
            return value;
        }
        names.append(QLatin1StringView(choice));
    }
    // No return is needed after this, because Fail does not come back.
    Fail(QStringLiteral("the attribute \"%1\" of <%2> is one of %3, not %4")
             .arg(name, xml_.name(), names.join(QStringLiteral(", ")), Quoted(text)));
}

// Finishes an element that may hold no children. The first child found is an error; otherwise the
// loop ends on the element's own end tag, where the caller's loop goes on.
void ProjectReader::SkipElement() {
    while (xml_.readNextStartElement()) {
        Fail(QStringLiteral("<%1> is not known here").arg(xml_.name()));
    }
}

} // namespace reports
