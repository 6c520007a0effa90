/*
 * Runs core::Utf8Locale::Choose on one environment after another and checks both what it leaves in
 * LC_ALL, LC_CTYPE and LANG and that the C library then resolves them to UTF-8. The environment
 * belongs to the whole process, so the fixture saves the three variables and puts them back. The
 * cases expect C.UTF-8 to be installed and xx_YY not to be.
 */
#include "core/Utf8Locale.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace {

using Setting = std::optional<QByteArray>; // nullopt: the variable is not set

struct Environment {
    Setting all, ctype, lang;
};

const char* const kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};

Setting Read(const char* variable) {
    // qgetenv gives an empty array for an unset variable too; this check keeps unset apart from
    // set but empty.
    if (!qEnvironmentVariableIsSet(variable))
        return std::nullopt;
    return qgetenv(variable);
}

void Write(const char* variable, const Setting& value) {
    if (value)
        qputenv(variable, *value);
    else
        qunsetenv(variable);
}

Environment Current() {
    return {Read("LC_ALL"), Read("LC_CTYPE"), Read("LANG")};
}

void Set(const Environment& e) {
    Write("LC_ALL", e.all);
    Write("LC_CTYPE", e.ctype);
    Write("LANG", e.lang);
}

// The C library's own answer: the encoding of the locale that the environment names, as a
// program's setlocale(LC_ALL, "") takes it ("" where that fails).
QByteArray Codeset() {
    const locale_t all = ::newlocale(LC_ALL_MASK, "", locale_t{});
    if (all == locale_t{})
        return {};
    // The returned string belongs to the locale, so it is copied before freelocale.
    const QByteArray codeset = ::nl_langinfo_l(CODESET, all);
    ::freelocale(all);
    return codeset;
}

class Utf8LocaleChoice : public ::testing::Test {
protected:
    void TearDown() override { Set(saved_); }

private:
    Environment saved_ = Current();
};

TEST_F(Utf8LocaleChoice, AnEnvironmentWithoutAUtf8LocaleGetsOneAndAUtf8OneStaysAsItIs) {
    const Setting none;
    // LC_CTYPE is enough while LC_ALL is unset or empty. With LANG=xx_YY the other categories
    // would still name a missing locale and loading them all would fail, so there LC_ALL is
    // expected.
    const struct {
        const char* what;
        Environment before;
        Environment after;
    } cases[] = {
        {"nothing set", {none, none, none}, {none, "C.UTF-8", none}},
        {"LANG=C", {none, none, "C"}, {none, "C.UTF-8", "C"}},
        {"the character type alone not UTF-8",
         {none, "POSIX", "C.UTF-8"},
         {none, "C.UTF-8", "C.UTF-8"}},
        {"LC_ALL, which overrides the rest", {"C", "C.UTF-8", none}, {"C.UTF-8", "C.UTF-8", none}},
        {"a locale that is not installed", {none, none, "xx_YY"}, {"C.UTF-8", none, "xx_YY"}},
        {"an empty LC_ALL, which counts as unset", {"", none, "C"}, {"", "C.UTF-8", "C"}},
        {"already UTF-8", {none, none, "C.UTF-8"}, {none, none, "C.UTF-8"}},
        {"already UTF-8, written otherwise", {"C.utf8", none, none}, {"C.utf8", none, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes or unsets all three, so no case inherits from the previous one.
        Set(c.before);
        core::Utf8Locale::Choose();
        const Environment now = Current();
        EXPECT_EQ(now.all, c.after.all);
        EXPECT_EQ(now.ctype, c.after.ctype);
        EXPECT_EQ(now.lang, c.after.lang);
        EXPECT_EQ(Codeset(), "UTF-8");
    }
}

} // namespace
