/*
 * Switches the working directory to a temporary folder and back.
 */
#include "support/TempFolder.h"

#include <QDir>

namespace testsupport {

TempFolder::TempFolder() : previous_(QDir::currentPath()) {
    QDir::setCurrent(dir_.path());
}

// Leaves the folder before dir_ is destroyed and removes it.
TempFolder::~TempFolder() {
    QDir::setCurrent(previous_);
}

} // namespace testsupport
