/*
 * Turns an item's content string into an ordered list of parts in one pass from left to right.
 * Parse gathers literal characters and hands the token between two braces to Placeholder, which
 * picks the kind and checks the arguments. Both report a fault through Fail, so a caller gets
 * either the whole list or an exception.
 */
#include "reports/ContentParser.h"

#include "core/Exception.h"

namespace reports {

namespace {

[[noreturn]] void Fail(const QString& message) {
    throw core::Exception(message, QStringLiteral("EReportError"));
}

bool IsName(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        if (!c.isLetterOrNumber() && c != u'_') {
            return false;
        }
    }
    return true;
}

void AppendLiteral(QList<ContentPart>& parts, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    if (!parts.isEmpty() && parts.back().kind == ContentPart::Kind::Literal) {
        parts.back().text += text;
    } else {
        parts.append({ContentPart::Kind::Literal, text, {}});
    }
}

} // namespace

QList<ContentPart> ContentParser::Parse(const QString& content) {
    QList<ContentPart> parts;
    QString literal;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content[i];
        if (c == u'}') {
            if (i + 1 < content.size() && content[i + 1] == u'}') {
                literal += u'}';
                ++i;
                continue;
            }
            Fail(QStringLiteral("a \"}\" without its \"{\" (write \"}}\" for a brace)"));
        }
        if (c != u'{') {
            literal += c;
            continue;
        }
        if (i + 1 < content.size() && content[i + 1] == u'{') {
            literal += u'{';
            ++i;
            continue;
        }
        // The token ends at the first closing brace, so a date format cannot hold one. "Total:
        // {sum:fee}" gives the literal "Total: " and then the token "sum:fee".
        const qsizetype end = content.indexOf(u'}', i + 1);
        if (end < 0) {
            Fail(QStringLiteral("a \"{\" without its \"}\" (write \"{{\" for a brace)"));
        }
        AppendLiteral(parts, literal);
        literal.clear();
        parts.append(Placeholder(content.mid(i + 1, end - i - 1)));
        i = end;
    }
    AppendLiteral(parts, literal);
    return parts;
}

ContentPart ContentParser::Placeholder(const QString& token) {
    using Kind = ContentPart::Kind;
    const qsizetype colon = token.indexOf(u':');
    const QString head = colon < 0 ? token : token.left(colon);
    const QString rest = colon < 0 ? QString() : token.mid(colon + 1);
    // split keeps empty pieces, so {sum:fee:} has two arguments and fails the name check on the
    // second instead of passing as a sum without a scope.
    const QStringList args = rest.isEmpty() ? QStringList() : rest.split(u':');

    // The format is rest and not args, so further colons stay part of it; {date} and {date:} both
    // take the default.
    if (head == u"date") {
        return {Kind::Date, rest.isEmpty() ? QStringLiteral("yyyy/MM/dd") : rest, {}};
    }
    if (head == u"page" || head == u"pages" || head == u"row") {
        if (colon >= 0) {
            Fail(QStringLiteral("the placeholder {%1} takes no argument").arg(head));
        }
        return {head == u"page" ? Kind::Page : head == u"pages" ? Kind::Pages : Kind::Row, {}, {}};
    }
    if (head == u"count") {
        if (args.size() > 1 || (colon >= 0 && !IsName(rest))) {
            Fail(QStringLiteral("{count} takes at most a scope: {count:group}"));
        }
        return {Kind::Count, {}, rest};
    }
    if (head == u"sum") {
        if (args.isEmpty() || args.size() > 2 || !IsName(args[0]) ||
            (args.size() == 2 && !IsName(args[1]))) {
            Fail(QStringLiteral("{sum} needs a column and may name a scope: {sum:column:group}"));
        }
        return {Kind::Sum, args[0], args.size() == 2 ? args[1] : QString()};
    }
    if (head == u"field") {
        if (!IsName(rest)) {
            Fail(QStringLiteral("{field:name} needs a field name"));
        }
        return {Kind::Field, rest, {}};
    }
    // Comes last, so a column named like one of the words above, such as page, is reached only as
    // {field:page}.
    if (colon < 0 && IsName(token)) {
        return {Kind::Field, token, {}};
    }
    Fail(QStringLiteral("the placeholder {%1} is not known").arg(token));
}

} // namespace reports
