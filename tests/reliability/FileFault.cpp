/*
 * Damages a database file in one of several ways and puts it back afterwards, so that a test can
 * see how its readers behave. The constructor keeps the file's whole contents in memory before it
 * does the damage, and Heal, which the destructor also calls, undoes it from that copy. Read-only
 * and locked kinds leave the contents alone, so healing them only gives back the permissions or
 * the lock. The folder is reached as ".", so the working folder must stay the same from
 * construction to healing.
 */
#include "FileFault.h"

#include "support/FileContents.h"
#include "support/TableFixture.h"

#include <QDir>
#include <QFile>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace reliability {

using testsupport::Contents;
using testsupport::WriteContents;

// The same seed gives the same bytes on each run, so a failure can be repeated.
QByteArray RandomBytes(qsizetype size, std::uint32_t seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(random() & 0xff);
    return bytes;
}

QByteArray WithMiddlePage(QByteArray file, const QByteArray& page) {
    // The SQLite header keeps the page size big-endian in bytes 16 and 17: 0x10 0x00 is 4096. A
    // file of 10 such pages is overwritten from offset 5 * 4096 = 20480. The page passed in must
    // be at least that long, or the file would shrink.
    const int pageSize =
        (static_cast<unsigned char>(file[16]) << 8) | static_cast<unsigned char>(file[17]);
    const qsizetype pages = file.size() / pageSize;
    file.replace((pages / 2) * pageSize, pageSize, page.left(pageSize));
    return file;
}

namespace {

// The file with the middle one of its table's pages overwritten, so that the fault is met by
// every read of the rows and never falls on a free page.
QByteArray WithTablePage(const QString& file, QByteArray bytes, const QByteArray& page) {
    // The table is taken to be named as the file is up to its first dot: "stdata.db" asks for
    // "stdata".
    const auto pages = testsupport::TableFixture::Query(
        file, QStringLiteral("SELECT pageno FROM dbstat WHERE name = '%1' ORDER BY pageno")
                  .arg(file.section(u'.', 0, 0)));
    EXPECT_FALSE(pages.isEmpty()) << file.toStdString();
    if (pages.isEmpty())
        return bytes;
    const qsizetype number = pages[pages.size() / 2][0].Integer();
    const int pageSize =
        (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
    // SQLite counts pages from 1, so page 3 of 4096 bytes starts at offset 8192.
    bytes.replace((number - 1) * pageSize, pageSize, page.left(pageSize));
    return bytes;
}

} // namespace

FileFault::FileFault(Kind kind, QString file)
    : kind_(kind), file_(std::move(file)), original_(Contents(file_)) {
    switch (kind_) {
    case Kind::Missing:
        QFile::remove(file_);
        break;
    case Kind::ReadOnlyFile:
        chmod(file_.toLocal8Bit().constData(), 0444);
        break;
    case Kind::ReadOnlyFolder:
        chmod(".", 0555);
        break;
    case Kind::Locked:
        lock_ = std::make_unique<LockHolder>(file_, "BEGIN EXCLUSIVE");
        break;
    case Kind::RandomBytes:
        WriteContents(file_, RandomBytes(original_.size(), 1));
        break;
    case Kind::Truncated:
        WriteContents(file_, original_.left(original_.size() / 2));
        break;
    case Kind::CutInsidePage:
        // SQLite pages are at least 512 bytes, so losing 100 always leaves the last one partial.
        WriteContents(file_, original_.left(original_.size() - 100));
        break;
    case Kind::ZeroLength:
        WriteContents(file_, {});
        break;
    case Kind::MiddlePage:
        // 65536 is SQLite's largest page size, so the random bytes fill a page of any size.
        WriteContents(file_, WithTablePage(file_, original_, RandomBytes(65536, 2)));
        break;
    case Kind::Fifo:
        QFile::remove(file_);
        EXPECT_EQ(mkfifo(QFile::encodeName(file_).constData(), 0644), 0);
        break;
    case Kind::Socket: {
        QFile::remove(file_);
        socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(file_).constData(),
                     sizeof address.sun_path - 1);
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        break;
    }
    case Kind::Folder:
        QFile::remove(file_);
        EXPECT_TRUE(QDir().mkdir(file_));
        break;
    }
}

FileFault::~FileFault() {
    Heal();
}

void FileFault::Heal() {
    // An explicit call followed by the destructor heals only once, so later changes to the file
    // are not overwritten.
    if (healed_)
        return;
    healed_ = true;
    // Comes first, because entries cannot be removed or created in a read-only folder.
    chmod(".", 0755);
    lock_.reset();
    if (socket_ >= 0)
        close(socket_);
    // The special entry must go before the contents are written, since opening a FIFO for writing
    // can block without a reader. rmdir takes only a folder and remove takes the others; the call
    // that does not fit just fails.
    if (NotARegularFile(kind_)) {
        QDir().rmdir(file_);
        QFile::remove(file_);
    }
    if (kind_ == Kind::ReadOnlyFile)
        chmod(file_.toLocal8Bit().constData(), 0644);
    else if (kind_ != Kind::ReadOnlyFolder && kind_ != Kind::Locked)
        WriteContents(file_, original_);
}

const char* FileFault::Name(Kind kind) {
    switch (kind) {
    case Kind::Missing:
        return "missing file";
    case Kind::ReadOnlyFile:
        return "read-only file";
    case Kind::ReadOnlyFolder:
        return "read-only folder";
    case Kind::Locked:
        return "locked by another program";
    case Kind::RandomBytes:
        return "random bytes";
    case Kind::Truncated:
        return "truncated to half";
    case Kind::CutInsidePage:
        return "cut inside its last page";
    case Kind::ZeroLength:
        return "zero length";
    case Kind::MiddlePage:
        return "a page in the middle overwritten";
    case Kind::Fifo:
        return "a FIFO";
    case Kind::Socket:
        return "a socket";
    case Kind::Folder:
        return "a folder";
    }
    return "?";
}

} // namespace reliability
