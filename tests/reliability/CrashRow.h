#pragma once

#include "db/Value.h"

#include <QList>
#include <QString>
#include <cstdint>

// The self-checking student row that the crash and operator tests write: every field follows from
// the row's number, and the last one is a checksum of the others, so a row that is not whole, or
// whole but mixed from two rows, is seen at once.
struct CrashRow {
    std::int32_t code = 0;
    QString fname;
    QString lname;
    std::int32_t entered = 0;
    std::int32_t nidnumber = 0;

    // The row written for number n; text lengths vary with n so that rows and pages differ in size.
    static CrashRow For(std::int32_t n);
    static std::int32_t Checksum(std::int32_t code, const QString& fname, const QString& lname,
                                 std::int32_t entered);

    // The five values in the student table's column order.
    QList<db::Value> Values() const;
    // The row these values make, when they are exactly the values written for its number.
    static bool IsWhole(const QList<db::Value>& values);
};
