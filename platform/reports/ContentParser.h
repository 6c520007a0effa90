#pragma once

#include "reports/ContentPart.h"

#include <QList>
#include <QString>

namespace reports {

// Reads a text item's content. Literal text stands as it is; a placeholder is written in braces:
// {field} or {field:name}, {sum:column}, {sum:column:scope}, {count}, {count:scope}, {row},
// {page}, {pages}, {date} or {date:format}; "{{" and "}}" stand for literal braces.
class ContentParser {
public:
    // Raises core::Exception with a plain description of the fault, for the reader to place.
    static QList<ContentPart> Parse(const QString& content);

private:
    static ContentPart Placeholder(const QString& token);
};

} // namespace reports
