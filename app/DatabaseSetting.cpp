/*
 * Looks up single keys in the user's configuration file and turns the timeout's text into a
 * deadline. The readers that open the file and those that are handed its text end in the same line
 * scan, so both follow the same rules. The file is read again at each lookup, and one that cannot
 * be opened counts as one without the key. Reading checks no values; a bad timeout is refused when
 * its text is converted.
 */
#include "app/DatabaseSetting.h"

#include "core/Exception.h"
#include "db/server/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QStringList>

QString DatabaseSetting::FilePath() {
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and is ignored, as the XDG base directory rules say.
    if (!QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    return home + QStringLiteral("/unitselection/unitselection.conf");
}

QString DatabaseSetting::UrlIn(const QString& text) {
    return ValueIn(text, u"url");
}

QString DatabaseSetting::TimeoutIn(const QString& text) {
    return ValueIn(text, u"timeout");
}

// The scan goes on to the end of the text, so the last match wins: of two url lines in [database]
// the second counts, even when it is empty.
QString DatabaseSetting::ValueIn(const QString& text, QStringView key) {
    QString section;
    QString url;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // The first equals sign ends the key, so further ones stay in the value, as in a URL with
        // ?a=b.
        if (section != u"database" || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        url = line.mid(equals + 1).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (url.size() >= 2 && url.startsWith(u'"') && url.endsWith(u'"'))
            url = url.mid(1, url.size() - 2);
    }
    return url;
}

QString DatabaseSetting::Value(QStringView key) {
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ValueIn(QString::fromUtf8(file.readAll()), key);
}

QString DatabaseSetting::Url() {
    return Value(u"url");
}

QString DatabaseSetting::Timeout() {
    return Value(u"timeout");
}

// Text that is no plain integer, such as 10s, is refused just like 2 or 601.
std::chrono::milliseconds DatabaseSetting::DeadlineOf(const QString& timeout) {
    if (timeout.isEmpty())
        return db::ServerConnection::DefaultDeadline;
    bool ok = false;
    const int seconds = timeout.toInt(&ok);
    if (!ok || seconds < 3 || seconds > 600)
        throw core::Exception(
            QStringLiteral("The timeout of the section [database] in %1 is not a whole number of "
                           "seconds from 3 to 600: %2")
                .arg(FilePath(), timeout),
            QStringLiteral("EDatabaseError"));
    return std::chrono::seconds(seconds);
}
