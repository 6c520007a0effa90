#include "catalogue/Registration.h"

#include "core/IntegerText.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "vcl/TApplication.h"

#include <algorithm>

namespace catalogue {

bool Registration::Complete(std::initializer_list<const vcl::TEdit*> boxes) {
    return std::none_of(boxes.begin(), boxes.end(),
                        [](const vcl::TEdit* box) { return box->Text().isEmpty(); });
}

bool Registration::CodeTaken(db::TTable& table, const vcl::TEdit& codeBox, const QString& message) {
    bool taken = false;
    data::Walk(table, [&] {
        const db::Value stored = table.FieldValue(QStringLiteral("code"));
        const std::int32_t typed = core::IntegerText::StrToInt(codeBox.Text());
        if (data::VarEquals(stored, typed)) {
            vcl::ShowMessage(message);
            taken = true;
        }
    });
    return taken;
}

void Registration::Store(db::TTable& table, std::initializer_list<Entry> entries) {
    table.Open();
    table.Append();
    for (const Entry& entry : entries)
        table.SetFieldValue(entry.field, db::Value(entry.box->Text()));
    table.Post();
    table.Close();
}

} // namespace catalogue
