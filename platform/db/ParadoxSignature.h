#pragma once

#include <QByteArray>

namespace db {

// Where a Paradox table's header keeps what tells it apart, little-endian: the table files check it
// to point to the import instead of calling such a file damaged, and the legacy reader reads the
// header by the same offsets.
namespace paradoxheader {
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockKiB = 0x05;
constexpr int kFieldCount = 0x21;
constexpr int kVersionId = 0x39;
constexpr int kShortHeader = 0x58;
constexpr int kFirstVersion = 3;
constexpr int kLastVersion = 12;

// A block size code of the header: 1, 2, 3, 4, 8, 16 or 32 KiB.
constexpr bool ValidBlockCode(unsigned code) {
    return (code >= 1 && code <= 4) || code == 8 || code == 16 || code == 32;
}
} // namespace paradoxheader

// The signature of the old program's Paradox tables.
class ParadoxSignature {
public:
    // Whether a file that starts with these bytes (the first 128 are enough) is a Paradox table.
    static bool Matches(const QByteArray& firstBytes);
};

} // namespace db
