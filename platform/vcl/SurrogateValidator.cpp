/*
 * Steps over each whole high-low pair and overwrites whatever surrogate is left, one unit for one,
 * then accepts the result, so no edit is refused.
 */
#include "vcl/SurrogateValidator.h"

namespace vcl {

SurrogateValidator::SurrogateValidator(QObject* parent) : QValidator(parent) {}

QValidator::State SurrogateValidator::validate(QString& input, int& /*pos*/) const {
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate())
            ++i;
        else if (input[i].isSurrogate())
            input[i] = QChar::ReplacementCharacter;
    }
    return Acceptable;
}

} // namespace vcl
