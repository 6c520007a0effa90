#include "Utf8Locale.h"

#include <QByteArray>
#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace core {
namespace {

bool Exists(const QByteArray& name) {
    const locale_t found = ::newlocale(LC_CTYPE_MASK, name.constData(), locale_t{});
    if (found == locale_t{})
        return false;
    ::freelocale(found);
    return true;
}

// The character encoding of the locale that the environment names, as setlocale(LC_ALL, "")
// would take it: empty where one of its names is not installed and that call would fail.
QByteArray EnvironmentCodeset() {
    const locale_t all = ::newlocale(LC_ALL_MASK, "", locale_t{});
    if (all == locale_t{})
        return {};
    const QByteArray codeset = ::nl_langinfo_l(CODESET, all);
    ::freelocale(all);
    return codeset;
}

// The locale that decides the character type: the first of these set, as glibc reads them.
QByteArray CharacterLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const QByteArray name = qgetenv(variable); !name.isEmpty())
            return name;
    return "C";
}

} // namespace

void Utf8Locale::Choose() {
    const QByteArray codeset = EnvironmentCodeset().toLower();
    if (codeset == "utf-8" || codeset == "utf8")
        return;
    QByteArray name = CharacterLocaleName();
    const qsizetype end = name.indexOf('.') >= 0 ? name.indexOf('.') : name.indexOf('@');
    if (end >= 0)
        name.truncate(end);
    name += ".UTF-8";
    if (!Exists(name))
        name = "C.UTF-8";
    // LC_ALL overrides every other name, and a name not installed fails the whole locale.
    const bool whole = !qEnvironmentVariableIsEmpty("LC_ALL") || codeset.isEmpty();
    qputenv(whole ? "LC_ALL" : "LC_CTYPE", name);
}

} // namespace core
