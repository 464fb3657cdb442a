#pragma once
#include <QString>
#include <stdexcept>

// Every failure the system reports to the operator is one of these, carrying
// the text the operator sees.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString& texto) : std::runtime_error(texto.toStdString()), m_texto(texto) {}
    const QString& Texto() const { return m_texto; }

private:
    QString m_texto;
};

// The database driver's own error text.
class ErroBanco : public Erro {
public:
    using Erro::Erro;
};

// A text that does not convert to a number or a date.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

// The text of any exception, for the operator's error box.
QString TextoDoErro(const std::exception& e);
