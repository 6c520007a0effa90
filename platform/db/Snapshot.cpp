#include "db/Snapshot.h"

#include <sys/resource.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace db {

void Snapshot::EndLoad() {
    for (SnapshotColumn& column : columns_)
        column.EndLoad();
}

Snapshot::~Snapshot() {
    FinishTextIndexes();
}

void Snapshot::StartTextIndexes() {
    if (wanted_.empty() || indexer_.joinable() || rows_ < IndexedFrom())
        return;
    indexes_.resize(columns_.size());
    std::vector<int> columns = std::exchange(wanted_, {});
    try {
        indexer_ = std::thread([this, columns = std::move(columns)] {
            // After the window's thread, as the reads are.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
            for (const int column : columns)
                indexes_[static_cast<std::size_t>(column)] = std::make_shared<const TextIndex>(
                    columns_[static_cast<std::size_t>(column)], rows_);
            indexed_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: each index is made at its first look-up.
    }
}

std::shared_ptr<const TextIndex> Snapshot::TextIndexOf(int column) const {
    if (indexer_.joinable() && !indexed_.load(std::memory_order_acquire))
        return nullptr;
    FinishTextIndexes();
    const auto marked = static_cast<std::size_t>(column);
    if (rows_ < IndexedFrom() || marked >= lookedUp_.size() || !lookedUp_[marked])
        return nullptr;
    const auto c = static_cast<std::size_t>(column);
    // Rows appended after the index are passed one by one: a few registrations are nothing, but
    // a table that grew by an eighth is indexed again.
    const bool missing = indexes_.size() <= c || !indexes_[c];
    if (missing || rows_ - indexes_[c]->Rows() > 4096 + rows_ / 8)
        MakeTextIndex(column);
    return indexes_[c];
}

void Snapshot::MakeTextIndex(int column) const {
    FinishTextIndexes();
    const auto c = static_cast<std::size_t>(column);
    if (indexes_.size() <= c)
        indexes_.resize(columns_.size());
    indexes_[c] = std::make_shared<const TextIndex>(columns_[c], rows_);
}

std::size_t Snapshot::Bytes() const {
    FinishTextIndexes();
    std::size_t bytes =
        sizeof(*this) + (columns_.capacity() - columns_.size()) * sizeof(SnapshotColumn);
    for (const SnapshotColumn& column : columns_)
        bytes += column.Bytes();
    for (const std::shared_ptr<const TextIndex>& index : indexes_)
        bytes += index ? index->Bytes() : 0;
    return bytes;
}

void Snapshot::JoinReader(std::thread& reader, const OwningThread& starter,
                          const std::shared_ptr<Snapshot>& rows) {
    starter.Check();
    if (!reader.joinable())
        return;
    reader.join();
    // Read only now: the reader wrote it.
    if (rows)
        rows->Adopt();
}

} // namespace db
