#pragma once

#include <QString>

namespace db {

// One field of a legacy Paradox table as its header describes it. Only the kinds that the
// importer can carry over have a name here; the reader refuses every other kind.
struct ParadoxField {
    enum class Type : unsigned char {
        Alpha = 0x01,  // fixed width text, NUL padded; all NUL is blank
        Date = 0x02,   // days since 1 January of year 1, stored as a long integer
        Short = 0x03,  // 16-bit whole number
        Long = 0x04,   // 32-bit whole number
        Number = 0x06, // IEEE double
        Logical = 0x09 // one byte, 0x80 false, 0x81 true
    };

    QString name;
    Type type = Type::Alpha;
    int size = 0;   // bytes in the record
    int offset = 0; // bytes from the start of the record
};

} // namespace db
