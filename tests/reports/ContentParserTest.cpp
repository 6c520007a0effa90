/*
 * Checks how ContentParser::Parse splits a content string into literals and placeholders, and
 * which strings it refuses. Both suites share the Case type: accepted content is flattened by
 * Describe and compared whole with the expected string, while refused content has to throw a
 * core::Exception whose message contains the given fragment. A new example is one more row in the
 * matching table.
 */
#include "reports/ContentParser.h"

#include "core/Exception.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using reports::ContentParser;
using reports::ContentPart;
using Kind = ContentPart::Kind;

// A readable form of parsed content: literals in quotes, placeholders as kind(text@scope).
QString Describe(const QList<ContentPart>& parts) {
    QStringList out;
    for (const ContentPart& part : parts) {
        // Indexed by the numeric value of Kind, so the order here has to follow the enumerators; a
        // kind inserted in the middle would shift the names after it.
        static const char* names[] = {"lit", "field", "sum",   "count",
                                      "row", "page",  "pages", "date"};
        QString text = QString::fromLatin1(names[static_cast<int>(part.kind)]);
        if (part.kind == Kind::Literal) {
            text = u'"' + part.text + u'"';
        } else {
            text +=
                u'(' + part.text + (part.scope.isEmpty() ? QString() : u'@' + part.scope) + u')';
        }
        out << text;
    }
    return out.join(u' ');
}

struct Case {
    const char* name;
    const char* content;
    const char* parsed; // or, for a refused content, a part of the reason
};

// GoogleTest takes only letters, digits and underscores in these names and wants them unique
// within a suite.
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class ContentParses : public ::testing::TestWithParam<Case> {};

TEST_P(ContentParses, IntoLiteralsAndPlaceholders) {
    EXPECT_EQ(Describe(ContentParser::Parse(QString::fromUtf8(GetParam().content))),
              QString::fromUtf8(GetParam().parsed));
}

// In {date:dd.MM.yyyy HH:mm} only the first colon ends the keyword, the later one belongs to the
// format. {field:page} reaches a column whose name is also a keyword. The argument of count is a
// scope, hence count(@report), while sum takes its column first.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentParses,
    ::testing::Values(
        Case{"PlainText", "plain text", "\"plain text\""},
        Case{"Field", "Code: {code}", "\"Code: \" field(code)"},
        Case{"DoubledBraces", "{{braces}} stay}}", "\"{braces} stay}\""},
        Case{"FieldNamedPage", "{field:page}", "field(page)"},
        Case{"SumsWithAndWithoutScope", "{sum:bvahed} / {sum:bvahed:student}",
             "sum(bvahed) \" / \" sum(bvahed@student)"},
        Case{"CountsWithAndWithoutScope", "{count}{count:report}", "count() count(@report)"},
        Case{"RowNumber", "{row}", "row()"},
        Case{"PersianPageOfPages", "صفحه {page} از {pages}", "\"صفحه \" page() \" از \" pages()"},
        Case{"DefaultDate", "{date}", "date(yyyy/MM/dd)"},
        Case{"DateFormat", "{date:dd.MM.yyyy HH:mm}", "date(dd.MM.yyyy HH:mm)"},
        Case{"PersianFieldName", "{نام}", "field(نام)"}),
    NameOf);

class ContentRefused : public ::testing::TestWithParam<Case> {};

TEST_P(ContentRefused, WithAPlainReason) {
    try {
        ContentParser::Parse(QString::fromUtf8(GetParam().content));
        FAIL() << "accepted " << GetParam().content;
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().parsed))) << e.what();
    }
}

// A missing column and a surplus part give the same reason, so {sum} and {sum:a:b:c} expect one
// message.
INSTANTIATE_TEST_SUITE_P(
    Content, ContentRefused,
    ::testing::Values(Case{"Unclosed", "open {code", "without its \"}\""},
                      Case{"Unopened", "close code}", "without its \"{\""},
                      Case{"EmptyPlaceholder", "{}", "not known"},
                      Case{"UnknownPlaceholder", "{no such}", "not known"},
                      Case{"SumWithoutColumn", "{sum}", "{sum} needs a column"},
                      Case{"SumWithTooManyParts", "{sum:a:b:c}", "{sum} needs a column"},
                      Case{"PageWithArgument", "{page:2}", "takes no argument"},
                      Case{"CountWithBlank", "{count:a b}", "at most a scope"},
                      Case{"FieldWithoutName", "{field:}", "needs a field name"}),
    NameOf);

} // namespace
