// Typed letters become capitals as they are typed (Cyrillic too).
#pragma once

#include <QValidator>

namespace ambrel::cards {

class UpperCase : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input) c = c.toUpper();
        return Acceptable;
    }
};

}  // namespace ambrel::cards
