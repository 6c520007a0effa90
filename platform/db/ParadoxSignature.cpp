/*
 * Tells a table by plausibility: several little-endian header fields must all lie in range at
 * once, as no single magic number is tested.
 */
#include "db/ParadoxSignature.h"

namespace db {
namespace {

unsigned U8(const QByteArray& b, qsizetype at) {
    return static_cast<unsigned char>(b[at]);
}
unsigned U16(const QByteArray& b, qsizetype at) {
    return U8(b, at) | (U8(b, at + 1) << 8);
}

} // namespace

bool ParadoxSignature::Matches(const QByteArray& firstBytes) {
    using namespace paradoxheader;
    // Every offset read below, the highest being kVersionId at 0x39, lies under kShortHeader, so
    // this check keeps the reads inside the array.
    if (firstBytes.size() < kShortHeader)
        return false;
    const unsigned fileType = U8(firstBytes, kFileType);
    const unsigned version = U8(firstBytes, kVersionId);
    const unsigned fields = U16(firstBytes, kFieldCount);
    const unsigned recordSize = U16(firstBytes, kRecordSize);
    return (fileType == 0 || fileType == 2) && ValidBlockCode(U8(firstBytes, kBlockKiB)) &&
           version >= kFirstVersion && version <= kLastVersion && fields >= 1 && fields <= 255 &&
           recordSize >= fields && U16(firstBytes, kHeaderSize) >= kShortHeader;
}

} // namespace db
