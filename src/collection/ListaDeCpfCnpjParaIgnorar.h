#pragma once
#include <QSet>
#include <QString>

// The optional "CPF_CNPJ.txt" beside the executable: when it lists CPF/CNPJ
// numbers (one a line, as clientes.cpf_cnpj stores them), only those
// customers are offered for collection. It is read afresh on every use.

// The file's lines, each followed by CR LF; empty when the file is missing,
// empty or unreadable.
QString LerListaDeCpfCnpj();

// The customers the file admits, read from it once. Each entry is trimmed
// of blanks and control characters at both ends; a line of blanks between
// two entries is an empty CPF/CNPJ. A CPF/CNPJ is admitted as the engine's
// own comparison with the entries would admit it: equal to an entry once
// both are in WIN1252 (what WIN1252 lacks is '?'), case and accents
// counting, blanks at its end not; never a customer without one (NULL).
// Without entries every customer passes, those without one too.
class TListaDeCpfCnpj {
public:
    TListaDeCpfCnpj();

    bool Admite(const QString& ACpfCnpj, bool ANulo) const;

private:
    bool m_todos = true;
    QSet<QString> m_entradas;
};
