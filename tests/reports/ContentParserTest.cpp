#include "reports/ContentParser.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

namespace {

using reports::ContentParser;
using reports::ContentPart;
using Kind = ContentPart::Kind;

// A readable form of parsed content: literals in quotes, placeholders as kind(text@scope).
QString Describe(const QList<ContentPart>& parts) {
    QStringList out;
    for (const ContentPart& part : parts) {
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
    const char* content;
    const char* parsed;
};

class ContentParses : public ::testing::TestWithParam<Case> {};

TEST_P(ContentParses, IntoLiteralsAndPlaceholders) {
    EXPECT_EQ(Describe(ContentParser::Parse(QString::fromUtf8(GetParam().content))),
              QString::fromUtf8(GetParam().parsed));
}

INSTANTIATE_TEST_SUITE_P(
    Content, ContentParses,
    ::testing::Values(
        Case{"plain text", "\"plain text\""}, Case{"Code: {code}", "\"Code: \" field(code)"},
        Case{"{{braces}} stay}}", "\"{braces} stay}\""}, Case{"{field:page}", "field(page)"},
        Case{"{sum:bvahed} / {sum:bvahed:student}", "sum(bvahed) \" / \" sum(bvahed@student)"},
        Case{"{count}{count:report}", "count() count(@report)"}, Case{"{row}", "row()"},
        Case{"صفحه {page} از {pages}", "\"صفحه \" page() \" از \" pages()"},
        Case{"{date}", "date(yyyy/MM/dd)"},
        Case{"{date:dd.MM.yyyy HH:mm}", "date(dd.MM.yyyy HH:mm)"}, Case{"{نام}", "field(نام)"}));

class ContentRefused : public ::testing::TestWithParam<Case> {};

TEST_P(ContentRefused, WithAPlainReason) {
    try {
        ContentParser::Parse(QString::fromUtf8(GetParam().content));
        FAIL() << "accepted " << GetParam().content;
    } catch (const core::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().parsed))) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Content, ContentRefused,
                         ::testing::Values(Case{"open {code", "without its \"}\""},
                                           Case{"close code}", "without its \"{\""},
                                           Case{"{}", "not known"}, Case{"{no such}", "not known"},
                                           Case{"{sum}", "{sum} needs a column"},
                                           Case{"{sum:a:b:c}", "{sum} needs a column"},
                                           Case{"{page:2}", "takes no argument"},
                                           Case{"{count:a b}", "at most a scope"},
                                           Case{"{field:}", "needs a field name"}));

} // namespace
