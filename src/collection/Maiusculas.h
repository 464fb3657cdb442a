#pragma once
#include <QValidator>

// Upper-cases what is typed or pasted into a name edit, as the name
// searches expect.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& AEntrada, int&) const override
    {
        AEntrada = AEntrada.toUpper();
        return Acceptable;
    }
};
