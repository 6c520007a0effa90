#include "app/DatabaseSetting.h"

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
        if (section != u"database" || equals < 0 || line.left(equals).trimmed() != u"url")
            continue;
        url = line.mid(equals + 1).trimmed();
        if (url.size() >= 2 && url.startsWith(u'"') && url.endsWith(u'"'))
            url = url.mid(1, url.size() - 2);
    }
    return url;
}

QString DatabaseSetting::Url() {
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return UrlIn(QString::fromUtf8(file.readAll()));
}
