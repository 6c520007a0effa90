#pragma once

#include "core/TextList.h"
#include "db/TTable.h"

#include <QStringView>
#include <exception>
#include <memory>

namespace data {

// What a list loading read: the entries in table order and, when a row stopped it, that row's
// error, the entries before the row kept. A window shows the entries, then raises the error.
struct ListRead {
    std::shared_ptr<const core::TextList> texts;
    std::exception_ptr stop;

    void ThrowIfStopped() const {
        if (stop)
            std::rethrow_exception(stop);
    }
};

// One field of every row, read as text, in table order. Opening the table or going to its first row
// raises at once; a row whose field cannot be read as text stops the list there, the table left
// open at that row; otherwise the table is closed.
ListRead ReadList(db::TTable& table, QStringView field);

} // namespace data
