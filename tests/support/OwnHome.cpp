#include "OwnHome.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

void UseOwnHome() {
    // Lives until the program ends; a test that fails half-way still leaves no folder behind.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/unitsel-home-XXXXXX"));
    if (!home.isValid()) {
        std::fprintf(stderr, "cannot make a home folder for the tests: %s\n",
                     qPrintable(home.errorString()));
        std::exit(1);
    }
    const QByteArray path = QFile::encodeName(home.path());
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_STATE_HOME", path + "/.local/state");
}

} // namespace testsupport
