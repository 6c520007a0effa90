#include "DeskGroups.h"

#include "data/DefaultSchema.h"

QString DeskGroupsLine(bool made) {
    if (!made)
        return QStringLiteral("desk groups not made: this role may not make roles; grant the "
                              "desks their rights as README \"Several desks\" tells");
    return QStringLiteral("desk groups: %1 (registers), %2 (only looks)")
        .arg(data::DefaultSchema::RegisteringGroup, data::DefaultSchema::LookingGroup);
}
