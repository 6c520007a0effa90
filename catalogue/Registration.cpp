/*
 * Checks that boxes are filled in and stores their texts as a new row unless the code is taken.
 * Register holds one write around both steps: CountTaken walks the table first, and Store runs
 * when it found no match. The class keeps no state; table, boxes and field names come from the
 * caller at each call.
 */
#include "catalogue/Registration.h"

#include "core/IntegerText.h"
#include "data/Scan.h"
#include "data/Variants.h"
#include "db/WriteTransaction.h"
#include "vcl/TApplication.h"

#include <algorithm>
#include <exception>

namespace catalogue {

bool Registration::Complete(std::initializer_list<const vcl::TEdit*> boxes) {
    return std::none_of(boxes.begin(), boxes.end(),
                        [](const vcl::TEdit* box) { return box->Text().isEmpty(); });
}

void Registration::CountTaken(db::TTable& table, const vcl::TEdit& codeBox, int& taken) {
    data::Walk(table, [&] {
        const db::Value stored = table.FieldValue(QStringLiteral("code"));
        const std::int32_t typed = core::IntegerText::StrToInt(codeBox.Text());
        if (data::VarEquals(stored, typed, {u"code", table}))
            ++taken;
    });
}

bool Registration::Register(db::TTable& table, const vcl::TEdit& codeBox,
                            const QString& takenMessage, std::initializer_list<Entry> entries) {
    // Counted through a reference, so the matches survive an error in the walk: if the third row
    // raises after two matches, the message comes twice and then the error goes on to the caller.
    int taken = 0;
    std::exception_ptr failure;
    {
        db::WriteTransaction write(table);
        try {
            CountTaken(table, codeBox, taken);
        } catch (...) {
            // Held back rather than let through, because the messages have to come first, and they
            // wait until the write has ended.
            failure = std::current_exception();
        }
        if (!failure && taken == 0) {
            // An error in here skips Commit and leaves at once, with no message shown, since no
            // row matched.
            Store(table, entries);
            write.Commit();
            return true;
        }
    }
    // The boxes wait for the operator: they come once the write no longer holds other desks.
    for (int i = 0; i < taken; ++i)
        vcl::ShowMessage(takenMessage);
    if (failure)
        std::rethrow_exception(failure);
    return false;
}

void Registration::Store(db::TTable& table, std::initializer_list<Entry> entries) {
    table.Open();
    table.Append();
    for (const Entry& entry : entries)
        table.SetFieldValue(entry.field, db::Value(entry.box->Text()));
    // Until the row is posted, the values belong to a row still being filled in.
    table.Post();
    table.Close();
}

} // namespace catalogue
