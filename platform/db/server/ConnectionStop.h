#pragma once

#include <atomic>

namespace db {

// The word that stops a connection's work from another thread (a table closed while its rows are
// still being read): set once, it wakes every wait of the connection at once, without waiting for
// the server's next bytes.
class ConnectionStop {
public:
    ConnectionStop();
    ~ConnectionStop();
    ConnectionStop(const ConnectionStop&) = delete;
    ConnectionStop& operator=(const ConnectionStop&) = delete;

    void Request() noexcept;
    bool Requested() const noexcept { return requested_; }
    // Readable once the stop is requested: polled beside the connection's socket.
    int Descriptor() const noexcept { return event_; }

private:
    std::atomic<bool> requested_ = false;
    int event_ = -1;
};

} // namespace db
