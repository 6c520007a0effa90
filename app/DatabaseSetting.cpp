/*
 * Locates a user's setting file, loads it as text and picks single values out of it. A caller
 * passes the text from Read to UrlIn and TimeoutIn, which both scan it through ValueIn, and the
 * timeout's text on to DeadlineOf, which checks it. No state is kept between the calls. A file
 * that does not exist and a key that is not set both come out as an empty string, while a file
 * that is refused throws.
 */
#include "app/DatabaseSetting.h"

#include "core/Exception.h"
#include "db/server/ServerConnection.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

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

// Scans to the end without stopping at a match, so the last entry for the key in [database] wins,
// even an empty one, and the section may appear more than once. A key before the first section
// header is skipped. Only the first equals sign splits a line: url = "a?b=c" gives a?b=c.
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
        if (section != u"database" || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        url = line.mid(equals + 1).trimmed();
        if (url.size() >= 2 && url.startsWith(u'"') && url.endsWith(u'"'))
            url = url.mid(1, url.size() - 2);
    }
    return url;
}

void DatabaseSetting::Refuse(const QString& path, const QString& reason) {
    throw core::Exception(
        QStringLiteral("The setting file %1 cannot be read: %2.").arg(path, reason),
        QStringLiteral("EDatabaseError"));
}

namespace {

QString KindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no file");
}

} // namespace

QString DatabaseSetting::Read(const QString& path) {
    // Opened without waiting: a FIFO in the file's place would block an ordinary open for good.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (error == ENOENT)
            return {};
        Refuse(path, error == ENXIO
                         ? QStringLiteral("it is a socket, not a regular file")
                         : QString::fromStdString(std::generic_category().message(error)));
    }
    // Takes over the descriptor before the checks below, so that a throw from Refuse still closes
    // it.
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    struct stat st{};
    // Asks about the open descriptor, not the path, so the checks hold for the very file that is
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        Refuse(path, QString::fromStdString(std::generic_category().message(errno)));
    if (!S_ISREG(st.st_mode))
        Refuse(path, QStringLiteral("it is %1, not a regular file").arg(KindOf(st.st_mode)));
    const QString tooLarge = QStringLiteral("it is larger than %1 KiB").arg(MaxBytes / 1024);
    if (st.st_size > MaxBytes)
        Refuse(path, tooLarge);
    // Never more than the bound, should the file grow meanwhile.
    const QByteArray bytes = file.read(MaxBytes + 1);
    // One byte more than the bound was asked for: 65536 bytes pass, 65537 show that the file is
    // too large.
    if (bytes.size() > MaxBytes)
        Refuse(path, tooLarge);
    // A NUL would cut a value short where it stands, and the rest would be lost unseen.
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0)
        Refuse(path,
               QStringLiteral("its line %1 holds a NUL byte").arg(bytes.left(nul).count('\n') + 1));
    return QString::fromUtf8(bytes);
}

std::chrono::milliseconds DatabaseSetting::DeadlineOf(const QString& timeout) {
    if (timeout.isEmpty())
        return db::ServerConnection::DefaultDeadline;
    bool ok = false;
    // Text that is no int, such as 10s, clears ok; 3 and 600 themselves pass, 2 and 601 throw.
    const int seconds = timeout.toInt(&ok);
    if (!ok || seconds < 3 || seconds > 600)
        throw core::Exception(
            QStringLiteral("The timeout of the section [database] in %1 is not a whole number of "
                           "seconds from 3 to 600: %2")
                .arg(FilePath(), timeout),
            QStringLiteral("EDatabaseError"));
    return std::chrono::seconds(seconds);
}
