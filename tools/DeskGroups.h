#pragma once

#include <QString>

// The line that tells the administrator whether the desks' group roles were made and granted
// their rights on the new tables.
QString DeskGroupsLine(bool made);
