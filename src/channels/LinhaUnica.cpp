#include "channels/LinhaUnica.h"

#include "data/TelaConexao.h"

void GravarLinhaUnica(const QString& ATabela, const QString& AInsert, const QString& AUpdate)
{
    const bool temLinha = !frmTelaConexao->QryResult(QStringLiteral("select first 1 1 from ") + ATabela).IsEmpty();
    ExecutarComando(temLinha ? AUpdate : AInsert);
}
