#include "support/WithoutBlocking.h"

#include "core/Exception.h"

#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

QString ErrorWithoutBlocking(const QString& fifo, const std::function<void()>& action) {
    std::atomic<bool> done = false;
    std::thread unblocker([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            const int fd = open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    QString error;
    try {
        action();
    } catch (const core::Exception& e) {
        error = e.Message();
    }
    done = true;
    unblocker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it waited";
    return error;
}

} // namespace testsupport
