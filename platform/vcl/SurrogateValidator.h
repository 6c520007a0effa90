#pragma once

#include <QValidator>

namespace vcl {

// Keeps an edit field's text whole: a surrogate without its partner, which no keyboard types but a
// paste of broken text can bring, becomes U+FFFD, as Qt decodes invalid UTF-8. The box then shows
// what a table file can hold and read back, and a cut to a field's size counts what it shows.
class SurrogateValidator : public QValidator {
    Q_OBJECT

public:
    explicit SurrogateValidator(QObject* parent);

    // Repairs the text in place; its length, and so the cursor, stay as they were.
    State validate(QString& input, int& pos) const override;
};

} // namespace vcl
