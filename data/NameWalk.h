#pragma once

#include "data/Variants.h"
#include "db/Snapshot.h"
#include "db/TTable.h"

#include <QString>
#include <QStringView>
#include <concepts>

namespace data {

// Whether a row's value in a column equals a typed text, as VarEquals tells, read straight from the
// column: a text of another length is passed by without looking at its characters.
inline bool ColumnEquals(const db::SnapshotColumn& column, qsizetype row, const QString& typed) {
    switch (column.KindAt(row)) {
    case db::Value::Kind::Text: {
        if (column.TextSizeAt(row) != static_cast<std::uint64_t>(typed.size()))
            return false;
        if (typed.isEmpty())
            return true;
        // Names of one length mostly differ at an end (a number, a first letter): those are told
        // apart without a call to compare the whole text.
        const QStringView text = column.TextAt(row);
        return text.back() == typed.back() && text.front() == typed.front() && text == typed;
    }
    case db::Value::Kind::Null:
        return false;
    default:
        return VarEquals(column.At(row), typed);
    }
}

// The walk of the student table (Walk) for the rows whose "lname" equals a text, the table open and
// just gone to its first row: the action runs on each of those rows in table order, the table
// standing at it. On every other row the walk would only read the last name and
// compare it, which never raises and changes nothing, so the action meets the same rows in the
// same order with the same errors as in the walk; passing the others by costs a few nanoseconds a
// row. As in the walk, the first read of "lname" raises when the table has rows but no such field.
template <std::invocable Action>
void WalkLastName(db::TTable& students, const QString& lastName, Action&& onRow) {
    if (students.Eof())
        return;
    const db::SnapshotColumn& lastNames =
        students.ScanRows()->Column(students.FieldNumber(u"lname"));
    const qsizetype rows = students.RowCount();
    for (qsizetype row = 0; row < rows; ++row) {
        if (!ColumnEquals(lastNames, row, lastName))
            continue;
        students.MoveBy(row - students.RecNo());
        onRow();
    }
}

} // namespace data
