#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

// The line that shows a long import at work on a terminal: the table, the rows done of its total
// and the rate, redrawn in place a few times a second. Small tables, and output that goes to a
// file or a pipe, get none of it, so that logs hold only the closing lines.
class ImportProgress {
public:
    // Tables of more rows than this show progress.
    static constexpr qsizetype kShownFrom = 10000;

    // A progress line on the error stream, when it is a terminal and the table is large enough.
    ImportProgress(QString table, qsizetype total);
    // Takes the line away again, so that the closing lines start on a clean line.
    ~ImportProgress();
    ImportProgress(const ImportProgress&) = delete;
    ImportProgress& operator=(const ImportProgress&) = delete;

    // One more row written; cheap enough to call for every row.
    void Row() {
        ++done_;
        if (shown_ && (done_ & 1023) == 0)
            MaybeDraw();
    }

private:
    void MaybeDraw();
    void Draw();

    QString table_;
    qsizetype total_ = 0;
    qsizetype done_ = 0;
    bool shown_ = false;
    std::FILE* terminal_ = stderr;
    QElapsedTimer clock_;
    qint64 drawnAt_ = 0;
};
