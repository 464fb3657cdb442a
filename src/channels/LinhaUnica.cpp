#include "channels/LinhaUnica.h"

#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

void GravarLinhaUnica(const QString& ATabela, const QString& AInsert, const QString& AUpdate)
{
    const bool temLinha =
        !frmTelaConexao->QryResult(QStringLiteral("select first 1 1 from ") + NomeSql(ATabela)).IsEmpty();
    // A send loop may hold the table reserved (numero_zap): from this program
    // the save goes through the reservation, from elsewhere it is refused at once.
    frmTelaConexao->Banco.ExecutarNaTabela(ATabela, temLinha ? AUpdate : AInsert);
}
