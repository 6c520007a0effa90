/*
 * Registers replacement families with QFont for the two designed font names, taking the lists from
 * SubstitutesFor.
 */
#include "vcl/FontSetup.h"

#include <QFont>

namespace vcl {

QStringList FontSetup::SubstitutesFor(const QString& designedFamily) {
    if (designedFamily == QLatin1String("Arial"))
        return {QStringLiteral("Liberation Sans"), QStringLiteral("FreeFarsi"),
                QStringLiteral("DejaVu Sans")};
    if (designedFamily == QLatin1String("MS Sans Serif"))
        return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                QStringLiteral("FreeFarsi")};
    return {};
}

void FontSetup::Install() {
    for (const QString& family : {QStringLiteral("Arial"), QStringLiteral("MS Sans Serif")}) {
        // insertSubstitutions adds to a list that is already there, so clearing it first keeps the
        // order as given, even when Install runs again.
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, SubstitutesFor(family));
    }
}

} // namespace vcl
