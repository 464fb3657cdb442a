/*
 * Keeps, for one queue table, the id of the row the send task holds, and runs the operator's
 * delete around it. Reservar, Liberar and Deletar all work under one mutex, so a reservation and a
 * delete never interleave. The task calls Reservar before a send and Liberar once the outcome is
 * written; Deletar runs the delete's updates and then reads back which pending rows ended up
 * "Deletado".
 */
#include "dispatch/envio/LinhaEmEnvio.h"
#include "data/TelaConexao.h"
#include "platform/TextoSql.h"

TLinhaEmEnvio::TLinhaEmEnvio(QString ATabela) : m_tabela(std::move(ATabela)) {}

QString TLinhaEmEnvio::Status(const QString& AId) const
{
    return frmTelaConexao->QryResult(QStringLiteral("select enviado from %1 where id = %2").arg(m_tabela, AId))
        .FieldByName(QStringLiteral("ENVIADO"));
}

bool TLinhaEmEnvio::Reservar(const QString& AId)
{
    const QString id = NumeroSql(AId, QStringLiteral("Id"));
    // The lock covers the status read as well, so Deletar cannot mark the row between this check
    // and the reservation.
    std::lock_guard trava(m_mutex);
    // Only the exact status "False" counts as pending; any other status, "Deletado" included,
    // refuses the reservation.
    if (Status(id) != QLatin1String("False"))
        return false;
    m_id = id;
    return true;
}

void TLinhaEmEnvio::Liberar()
{
    std::lock_guard trava(m_mutex);
    m_id.clear();
}

QList<qint64> TLinhaEmEnvio::Deletar(const QList<qint64>& APendentes, const QList<qint64>& AProcessadas)
{
    std::lock_guard trava(m_mutex);
    QList<qint64> pendentes = APendentes;
    bool emEnvio = false;
    // After Liberar the id is empty and fails to parse, so no row is spared then.
    const qint64 idEmEnvio = m_id.toLongLong(&emEnvio);
    if (emEnvio)
        pendentes.removeAll(idEmEnvio);
    const QStringList condicoesDosPendentes = CondicoesEmSql(QStringLiteral("id"), pendentes);
    QStringList comandos;
    for (const QString& condicao : condicoesDosPendentes)
        comandos << QStringLiteral("update %1 set enviado = 'Deletado' where enviado = 'False' and (%2)")
                        .arg(m_tabela, condicao);
    for (const QString& condicao : CondicoesEmSql(QStringLiteral("id"), AProcessadas))
        comandos << QStringLiteral("update %1 set enviado = enviado || 'Deletado' where (enviado not like "
                                   "'%Deletado' or enviado = 'Deletado') and (%2)")
                        .arg(m_tabela, condicao);
    if (!comandos.isEmpty())
        ExecutarComandos(comandos);
    QList<qint64> deletadas;
    // The read-back uses the same conditions, so the reserved row is never returned, and a row
    // sent meanwhile was left untouched by the update. Example: pending 5, 6 and 7, with 6
    // reserved and 7 already sent, returns only 5.
    for (const QString& condicao : condicoesDosPendentes) {
        const TResultado r = frmTelaConexao->QryResult(
            QStringLiteral("select id from %1 where enviado = 'Deletado' and (%2)").arg(m_tabela, condicao));
        for (const QStringList& linha : r.Linhas())
            deletadas.append(linha[0].toLongLong());
    }
    return deletadas;
}
