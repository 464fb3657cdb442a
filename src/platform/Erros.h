#pragma once
#include <QString>
#include <stdexcept>

// Every failure the system reports to the operator is one of these, carrying
// the text the operator sees.
class TErro : public std::runtime_error {
public:
    explicit TErro(const QString& ATexto) : std::runtime_error(ATexto.toStdString()), m_texto(ATexto) {}
    const QString& Texto() const { return m_texto; }

private:
    QString m_texto;
};

// The database driver's own error text.
class TErroBanco : public TErro {
public:
    using TErro::TErro;
};

// A text that does not convert to a number or a date.
class TErroConversao : public TErro {
public:
    using TErro::TErro;
};

// The text of any exception, for the operator's error box.
QString TextoDoErro(const std::exception& AE);

// What the operator reads of a failure a library reports in its own words
// (often English): AFrase, in Portuguese, says what happened and what to do;
// the library's text follows it.
QString ExplicarErro(const QString& AFrase, const QString& ATextoOriginal);
