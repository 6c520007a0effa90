/*
 * Loads one field of a table as a list, turning an error met during the walk into a stored one so
 * that the entries already read survive.
 */
#include "data/ListRead.h"

#include "data/Variants.h"
#include "db/ColumnTexts.h"

namespace data {

ListRead ReadList(db::TTable& table, QStringView field) {
    table.Open();
    table.First();
    auto texts = std::make_shared<db::ColumnTexts>(table);
    ListRead read{texts, nullptr};
    try {
        while (!table.Eof()) {
            const db::Value value = table.FieldValue(field);
            texts->Add(table.RecNo(), table.FieldNumber(field), value, VarToStr);
            table.Next();
        }
        // Inside the try, so an error from closing is kept in stop too.
        table.Close();
    } catch (...) {
        read.stop = std::current_exception();
    }
    return read;
}

} // namespace data
