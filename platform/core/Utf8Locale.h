#pragma once

namespace core {

// Called first in main, before the Qt application object: where the environment's locale does
// not encode characters as UTF-8 (nothing set, "C", a locale not installed), the program's
// environment names the UTF-8 form of that locale, or C.UTF-8 where that is missing. The Persian
// texts need UTF-8 anyway; Qt 6.8 would switch by itself but says so on every start, and
// programs started from this one inherit the choice.
class Utf8Locale {
public:
    static void Choose();
};

} // namespace core
