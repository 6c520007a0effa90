#pragma once

namespace db {

// The numbers of a legacy Paradox table header that the reader works from.
struct ParadoxHeader {
    int recordSize = 0;
    int headerSize = 0; // data blocks start here
    int fileType = 0;   // 0 keyed table, 2 unkeyed table; other values are index files
    int blockSize = 0;  // bytes per data block
    long long recordCount = 0;
    int fileBlocks = 0; // blocks in the file, used or free
    int firstBlock = 0; // first block of the table order, 1-based; 0 when there is none
    int fieldCount = 0;
    int keyFieldCount = 0; // leading fields that form the key of a keyed table
    int versionId = 0;     // 3 Paradox 3.0, 4 3.5, 5 to 9 4.x, 10 and 11 5.x, 12 7.x
    int codePage = 0;      // as the file declares it; 0 when the file names none

    bool Keyed() const { return fileType == 0; }
};

} // namespace db
