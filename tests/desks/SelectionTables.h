#pragma once

#include "support/TestServer.h"

#include <QStringList>

namespace deskstest {

// The four tables with one student, Sara Karimi (77), and six courses of three units, "Course 1"
// to "Course 6"; gives the courses' names.
inline QStringList SelectionTables(const testsupport::TestDatabase& database) {
    using db::Value;
    database.CreateDefaultTables();
    database.Insert(QStringLiteral("stdata"),
                    {{Value(77), Value(u"Sara"), Value(u"Karimi"), Value(1401), Value(5)}});
    QStringList courses;
    for (int c = 1; c <= 6; ++c) {
        database.Insert(QStringLiteral("bdata"),
                        {{Value(c), Value(QStringLiteral("Course %1").arg(c)), Value(3)}});
        courses << QStringLiteral("Course %1").arg(c);
    }
    return courses;
}

} // namespace deskstest
