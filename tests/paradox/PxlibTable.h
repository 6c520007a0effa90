#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// A legacy table written by Debian's Paradox library (pxlib), an independent writer that the
// reader is held against. Tests only: the program never links it, and nothing reads through it.
class PxlibTable {
public:
    struct Date {
        int year, month, day;
    };
    // One value: a blank, a whole number (short, long integer), a number, a text in UTF-8 that
    // goes into the table in its code page, a logical, or a date.
    using Cell = std::variant<std::monostate, std::int64_t, double, std::string, bool, Date>;
    using Row = std::vector<Cell>;

    struct Field {
        std::string name;
        char type; // pxlib's pxfAlpha, pxfShort, ...
        int size;  // bytes in the record
    };

    std::string tableName = "table";
    std::vector<Field> fields;
    int version = 70;  // 50 for Paradox 5.0, 70 for 7.0
    int keyFields = 0; // leading key fields; a keyed table's rows must come in key order
    int codePage = 1256;
    std::vector<Row> rows;

    // Writes the table; a failure of pxlib fails the test.
    void Write(const QString& path) const;

    static Field Alpha(std::string name, int size);
    static Field Short(std::string name);
    static Field Long(std::string name);
    static Field Number(std::string name);
    static Field Logical(std::string name);
    static Field DateField(std::string name);
};
