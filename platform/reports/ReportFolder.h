#pragma once

#include <QString>

namespace reports {

// Where the program finds its report project rav1.rav. An installed program (or an unpacked
// package, run in place) has it in its data folder, found relative to the program itself; a
// program in a build tree has it in the build's own folder. So one build serves both, and the
// package is made from the tree that was built and tested.
class ReportFolder {
public:
    // The file rav1.rav, as an absolute path, for the program that is running.
    static QString DefaultProject();
    // The same for a program in programFolder; the build's folder when nothing is found there.
    static QString DefaultProjectFor(const QString& programFolder);
};

} // namespace reports
