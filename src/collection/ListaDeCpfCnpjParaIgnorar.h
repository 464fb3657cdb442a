#pragma once
#include <QString>

// The optional "CPF_CNPJ.txt" beside the executable: when it lists CPF/CNPJ
// numbers (one a line, as clientes.cpf_cnpj stores them), only those
// customers are offered for collection. It is read afresh on every use.

// The file's lines, each followed by CR LF; empty when the file is missing,
// empty or unreadable.
QString LerListaDeCpfCnpj();

// The operands of "c.cpf_cnpj in %s": the listed entries, each quoted, as
// ('A','B'), in file order and at most 1,500 to an operand; without entries,
// the one sub-select of every customer's CPF/CNPJ.
QStringList GetTuplasCpfCnpj();

// The whole condition the customer listings put on c.cpf_cnpj, for a list of
// any length: one IN per operand, joined by OR. Without a list it also admits
// customers whose cpf_cnpj is NULL, whom an IN can never match.
QString CondicaoCpfCnpj();
