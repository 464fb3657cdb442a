/*
 * Keeps the send task's current row apart from the operator's deletes through one mutex. Reservar
 * records the row id only while its status reads "False". DeletarPendente refuses that id and
 * otherwise updates only rows still "False".
 */
#include "dispatch/LinhaEmEnvio.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

TLinhaEmEnvio::TLinhaEmEnvio(QString ATabela) : m_tabela(std::move(ATabela)) {}

QString TLinhaEmEnvio::Status(const QString& AId) const
{
    return frmTelaConexao
        ->QryResult(QStringLiteral("select enviado from %1 where id = %2").arg(m_tabela, QuotedStr(AId)))
        .FieldByName(QStringLiteral("ENVIADO"));
}

bool TLinhaEmEnvio::Reservar(const QString& AId)
{
    std::lock_guard trava(m_mutex);
    if (Status(AId) != QLatin1String("False"))
        return false;
    m_id = AId;
    return true;
}

void TLinhaEmEnvio::Liberar()
{
    std::lock_guard trava(m_mutex);
    m_id.clear();
}

bool TLinhaEmEnvio::DeletarPendente(const QString& AId)
{
    std::lock_guard trava(m_mutex);
    if (AId == m_id)
        return false;
    ExecutarComando(QStringLiteral("update %1 set enviado = 'Deletado' where id = %2 and enviado = 'False'")
                        .arg(m_tabela, QuotedStr(AId)));
    // The status is read again to report whether the conditional update matched.
    return Status(AId) == QLatin1String("Deletado");
}

void TLinhaEmEnvio::DeletarProcessada(const QString& ATabela, const QString& AId)
{
    // This takes no lock. A status X becomes "XDeletado"; one already ending in Deletado is left
    // alone, unless it is exactly "Deletado".
    ExecutarComando(QStringLiteral("update %1 set enviado = enviado || 'Deletado' where id = %2 "
                                   "and (enviado not like '%Deletado' or enviado = 'Deletado')")
                        .arg(ATabela, QuotedStr(AId)));
}
