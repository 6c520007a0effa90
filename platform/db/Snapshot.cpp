#include "db/Snapshot.h"

namespace db {

void Snapshot::EndLoad() {
    for (SnapshotColumn& column : columns_)
        column.EndLoad();
}

std::size_t Snapshot::Bytes() const {
    std::size_t bytes =
        sizeof(*this) + (columns_.capacity() - columns_.size()) * sizeof(SnapshotColumn);
    for (const SnapshotColumn& column : columns_)
        bytes += column.Bytes();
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
