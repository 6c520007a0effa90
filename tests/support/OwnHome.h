#pragma once

namespace testsupport {

// Gives the test program, and every program and dialog it starts, a home of its own: HOME and the
// XDG base folders point into a fresh temporary folder, removed when the program ends. So nothing
// a test runs (Qt's file dialog keeps its history in the configuration folder) writes the user's
// own home. Called first in every test main, before Qt reads its environment.
void UseOwnHome();

} // namespace testsupport
