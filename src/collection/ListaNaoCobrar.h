#pragma once
#include <QList>
#include <QString>

// One entry of the do-not-charge list; every field is text. NomCli is empty
// when no customer has the code.
struct TIdParaIgnorar {
    QString Id;
    QString CodCli;
    QString NomCli;
};

// The do-not-charge list (table nao_cobrar): the customers whose titles are
// never offered for collection. Codes and ids are texts as the operator typed
// or the list showed them; one that is not a whole number raises TErro.
namespace ListaNaoCobrar {

// The largest code the list's column (INTEGER) holds.
constexpr qlonglong MaiorCodigo = 2147483647;

// Whether ACodigo is a whole number the list's column holds as it is.
bool CodigoCabe(const QString& ACodigo);

// Every entry by id, also those whose customer no longer exists.
QList<TIdParaIgnorar> GetClientesIgnorados();
// True when no entry has this code.
bool ClienteNaoCadastrado(const QString& ACodigo);
void Incluir(const QString& ACodigo);
// Gives the entry AId the code ACodigo, even one another entry has: two
// entries of one customer leave it out of the collection all the same.
void TrocarCodigo(const QString& AId, const QString& ACodigo);
void Excluir(const QString& AId);

} // namespace ListaNaoCobrar
