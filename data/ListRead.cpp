#include "data/ListRead.h"

#include "data/ColumnTexts.h"

namespace data {

ListRead ReadList(db::TTable& table, QStringView field) {
    table.Open();
    table.First();
    auto texts = std::make_shared<ColumnTexts>(table.ScanRows());
    ListRead read{texts, nullptr};
    try {
        while (!table.Eof()) {
            const db::Value value = table.FieldValue(field);
            texts->Add(table.RecNo(), table.FieldNumber(field), value);
            table.Next();
        }
        table.Close();
    } catch (...) {
        read.stop = std::current_exception();
    }
    return read;
}

} // namespace data
