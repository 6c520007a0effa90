#pragma once

#include <QString>

// A folder named on tabletool's command line, checked before anything is read or written there.
class FolderPlace {
public:
    // Raises the refusal that names the path as given unless it is a folder that may be searched.
    static void Require(const QString& path);
    // The path of a table file in the folder, made absolute: the engine opens exactly that file,
    // whatever the working folder.
    static QString TableFile(const QString& folder, const QString& fileName);
};
