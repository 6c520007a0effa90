#pragma once

#include <QString>

namespace vcl {

// Qt's own dialogs (printer choice, page setup, file choice, the standard buttons of our dialogs)
// speak Persian where Qt ships a Persian catalogue; the program's own texts are Persian already.
class Translations {
public:
    // Loads Qt's Persian catalogue once per QApplication. The application's reading order stays
    // as it was: the catalogue would turn it right to left, but the windows set their own order
    // and the boxes keep left to right. Returns whether the catalogue is in use; without it Qt
    // speaks English.
    static bool Install();
    // The catalogue file, in Qt's translations folder.
    static QString CatalogueFile();
};

} // namespace vcl
