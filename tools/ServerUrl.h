#pragma once

#include <QString>

// Whether a place named on tabletool's command line is a PostgreSQL server's database (a URL
// postgresql://... or postgres://...) rather than a folder or a file.
inline bool IsServerUrl(const QString& place) {
    return place.startsWith(QLatin1String("postgresql://")) ||
           place.startsWith(QLatin1String("postgres://"));
}
