#pragma once

#include "vcl/TComboBox.h"

#include <QString>
#include <QStringList>

namespace data {

// Gathers a list's entries and hands them to the box in one go when it ends, also when an error
// ends the loading: the box then keeps the entries read before the failing row.
class ListFill {
public:
    explicit ListFill(vcl::TComboBox& box) : box_(box) {}
    ~ListFill() { box_.AddItems(entries_); }
    ListFill(const ListFill&) = delete;
    ListFill& operator=(const ListFill&) = delete;

    void Add(QString entry) { entries_ << std::move(entry); }

private:
    vcl::TComboBox& box_;
    QStringList entries_;
};

} // namespace data
