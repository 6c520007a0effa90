#pragma once

#include "core/PrefixMatch.h"

#include <QStringList>
#include <QStringView>

namespace core {

// A list of texts read by position, whoever holds them: a window's list shows the texts that the
// table layer read without a copy of its own. Immutable once made, and read from one thread only.
class TextList {
public:
    TextList() = default;
    TextList(const TextList&) = delete;
    TextList& operator=(const TextList&) = delete;
    virtual ~TextList() = default;

    virtual qsizetype Count() const = 0;
    // The text at a position in [0, Count()); valid while the list lives.
    virtual QStringView At(qsizetype index) const = 0;

    // The first position whose text begins with `typed`, letter case aside (PrefixMatch), or -1.
    // A list whose texts lie elsewhere looks there itself, without a call per text.
    virtual qsizetype FindPrefix(QStringView typed) const {
        const PrefixMatch match(typed);
        for (qsizetype i = 0; i < Count(); ++i)
            if (match(At(i)))
                return i;
        return -1;
    }

    // The first position whose text is `text`, character for character, or -1.
    virtual qsizetype FindText(QStringView text) const {
        for (qsizetype i = 0; i < Count(); ++i)
            if (At(i) == text)
                return i;
        return -1;
    }

    // A copy of every text, in order.
    QStringList ToStringList() const {
        QStringList texts;
        texts.reserve(Count());
        for (qsizetype i = 0; i < Count(); ++i)
            texts << At(i).toString();
        return texts;
    }
};

} // namespace core
