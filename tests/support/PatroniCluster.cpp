/*
 * Drives a Patroni cluster by running the patroni-cluster script once for each operation. Every
 * command goes through Run with the cluster's folder, which is what ties the separate script runs
 * together; Url alone reads a file from that folder. A failed script becomes an exception, which
 * only the destructor swallows.
 */
#include "support/PatroniCluster.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace testsupport {

bool PatroniCluster::Installed() {
    return !QStandardPaths::findExecutable(QStringLiteral("patroni")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("etcd")).isEmpty();
}

int PatroniCluster::AgentMajorVersion() {
    QProcess p;
    p.start(QStringLiteral("patroni"), {QStringLiteral("--version")});
    // Also false when the program could not be started, which gives 0 as well.
    if (!p.waitForFinished(30000))
        return 0;
    // "patroni 4.0.7"
    const QString said = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // The last word is 4.0.7 and its first part 4; toInt gives 0 for text that is no number.
    return said.section(u' ', -1).section(u'.', 0, 0).toInt();
}

PatroniCluster::PatroniCluster(Store store) {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, the counter the clusters
    // within one program.
    folder_ = QDir::temp().filePath(
        QStringLiteral("unitselection-patroni-%1-%2").arg(::getpid()).arg(counter++));
    Run({QStringLiteral("start"), folder_,
         store == Store::EtcdV2 ? QStringLiteral("etcd") : QStringLiteral("etcd3")});
}

// An exception leaving a destructor would end the program, so a failed stop is dropped here.
PatroniCluster::~PatroniCluster() {
    try {
        Stop();
    } catch (const std::exception&) {
    }
}

// The script's error output goes straight to the test's own; its standard output is the result,
// returned trimmed. Each run may take up to 180 seconds.
QString PatroniCluster::Run(const QStringList& arguments) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(UNITSEL_SOURCE_DIR "/tests/support/patroni-cluster"), arguments);
    // How it failed, where the script itself said nothing: not started, ended by a signal, or
    // its exit code.
    if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(
            "patroni-cluster " + arguments.join(u' ').toStdString() + " failed: " +
            (p.error() != QProcess::UnknownError ? p.errorString()
                                                 : QStringLiteral("exit code %1").arg(p.exitCode()))
                .toStdString());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString PatroniCluster::Url() const {
    QFile url(folder_ + QStringLiteral("/url"));
    if (!url.open(QIODevice::ReadOnly))
        throw std::runtime_error("no URL of the Patroni cluster");
    return QString::fromUtf8(url.readLine()).trimmed();
}

QString PatroniCluster::Primary() const {
    return Run({QStringLiteral("primary"), folder_});
}

bool PatroniCluster::WaitPrimary(const QString& node, std::chrono::milliseconds bound) const {
    // The node is asked at least once, even with a bound of zero. The bound is checked only
    // between script runs, so a slow run can go past it.
    const auto end = std::chrono::steady_clock::now() + bound;
    // Asked of that node alone: a frozen one would cost each look its connection's timeout.
    while (Run({QStringLiteral("takes-writes"), folder_, node}) != u"t") {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

void PatroniCluster::KillMachine(const QString& node) const {
    Run({QStringLiteral("kill-machine"), folder_, node});
}

void PatroniCluster::KillPostmaster(const QString& node) const {
    Run({QStringLiteral("kill-postmaster"), folder_, node});
}

void PatroniCluster::Freeze(const QString& node, bool agentAsleep) const {
    Run({agentAsleep ? QStringLiteral("freeze-asleep") : QStringLiteral("freeze"), folder_, node});
}

void PatroniCluster::Thaw(const QString& node) const {
    Run({QStringLiteral("thaw"), folder_, node});
}

void PatroniCluster::Stop() {
    // Marked as stopped before the script runs, so the destructor does not repeat a Stop that was
    // called earlier, even one that threw.
    if (std::exchange(stopped_, true))
        return;
    Run({QStringLiteral("stop"), folder_});
}

} // namespace testsupport
