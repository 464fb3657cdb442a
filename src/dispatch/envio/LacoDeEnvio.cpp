#include "dispatch/envio/LacoDeEnvio.h"
#include "data/TelaConexao.h"
#include "platform/Dialogos.h"
#include "platform/FormatoBrasileiro.h"
#include "platform/Tarefas.h"
#include "platform/TextoSql.h"

#include <QScopeGuard>
#include <utility>

TLacoDeEnvio::TLacoDeEnvio(IPainelDoLaco& APainel, const TEstadoDoEnvio& AEstado, const TCanalDeEnvio& ACanal,
                           const QString& AFila, const TTextosDoLaco& ATextos)
    : m_painel(APainel), m_estado(AEstado), m_fila(AFila), m_textos(ATextos), m_linhaEmEnvio(AFila),
      m_controle(AEstado.Enviando, ACanal), m_diario(ACanal.Nome)
{
}

void TLacoDeEnvio::NaJanela(const std::function<void()>& AFazer)
{
    Sincronizar(AFazer);
}

void TLacoDeEnvio::Avisar(const QString& ATexto)
{
    MostrarMensagemSemEsperar(ATexto);
}

void TLacoDeEnvio::IniciarExecucao(std::function<void()> AComecar)
{
    if (m_encerrando)
        return;
    if (m_estado.ClicouNoBotao) {
        MostrarMensagem(m_textos.JaIniciou);
        return;
    }
    const QString recusa = m_controle.ReservarCanal();
    if (!recusa.isEmpty()) {
        MostrarMensagem(recusa);
        return;
    }
    // Started by the operator before a pending restart: it is not needed.
    m_painel.CancelarReinicio();
    try {
        m_estado.ClicouNoBotao = true;
        m_painel.MostrarEmEnvio(true);
        m_painel.PrepararEnvio();
    } catch (...) {
        m_estado.ClicouNoBotao = false;
        m_painel.MostrarEmEnvio(false);
        m_controle.DevolverCanal();
        throw;
    }

    // The sending flag is set only here, once the run is numbered: a task
    // that was stopped never sees it set for itself again.
    const int geracao = m_controle.Comecar();
    m_controle.IniciarTarefa([this, geracao, comecar = std::move(AComecar)] {
        {
            std::lock_guard minhaVez(m_vez);
            m_tarefaComOCanal = true;
            try {
                comecar();
                ProcessarFilaDeEnvio(geracao);
                m_controle.ConferirReserva();
            } catch (const std::exception& e) {
                MostrarErroSemEsperar(TextoDoErro(e));
            }
            try {
                NaJanela([&] { EnvioTerminou(geracao); });
            } catch (const std::exception& e) {
                MostrarErroSemEsperar(TextoDoErro(e));
            }
            DevolverCanalDaTarefa();
        }
    });
}

void TLacoDeEnvio::DevolverCanalDaTarefa()
{
    if (std::exchange(m_tarefaComOCanal, false))
        m_controle.DevolverCanal();
}

void TLacoDeEnvio::ConferirCanal()
{
    m_controle.ConferirCanal();
}

void TLacoDeEnvio::EnvioTerminou(int AGeracao)
{
    if (!m_controle.EhAtual(AGeracao))
        return;
    FicarEmRepouso();
}

void TLacoDeEnvio::Interromper()
{
    // The operator's stop is never undone by a restart still to come.
    m_painel.CancelarReinicio();
    FicarEmRepouso();
}

void TLacoDeEnvio::FicarEmRepouso()
{
    m_controle.Parar();
    m_estado.ClicouNoBotao = false;
    m_painel.MostrarEmEnvio(false);
}

void TLacoDeEnvio::Parar()
{
    Interromper();
    AoParar();
}

void TLacoDeEnvio::PararAoEncerrar()
{
    m_encerrando = true;
    m_estado.ClicouNoBotao = false;
    m_controle.Parar();
}

void TLacoDeEnvio::EncerrarEnvio()
{
    PararAoEncerrar();
    m_controle.AguardarTarefas();
}

void TLacoDeEnvio::ProcessarFilaDeEnvio(int AGeracao)
{
    while (m_controle.Vigente(AGeracao)) {
        // What an earlier run could not write, before the queue is read: it
        // may have sent rows the table still shows pending.
        m_diario.Aplicar();
        const QList<TQueryBase> linhas = LerPendentes();
        QString proximo;
        NaJanela([&] { proximo = m_painel.ProximoDaFila(); });
        if (proximo.isEmpty()) {
            // The box may stay open for long: meanwhile another computer may
            // send, and the channel's account be saved.
            DevolverCanalDaTarefa();
            NaJanela([this] { FinalizarEnvio(); });
            return;
        }
        // Checked once here: the steps below write it into their statements.
        const QString id = NumeroSql(proximo, QStringLiteral("Id"));
        // The row is taken by its id: the list may be older than the table.
        const auto linha = std::find_if(linhas.begin(), linhas.end(),
                                        [&](const TQueryBase& AL) { return AL.Id == id; });
        if (linha == linhas.end()) {
            NaJanela([this] { m_painel.AtualizarTela(); });
            continue;
        }
        if (!CanalDisponivel())
            return;
        if (!PularContagem() && !DiminuirContador(AGeracao, id, SegundosDaContagem(*linha)))
            return;

        // Taken only while still pending, so a delete that came first keeps
        // it from going, and one that comes later leaves it alone.
        if (!m_linhaEmEnvio.Reservar(id))
            continue;
        const auto liberar = qScopeGuard([this] { m_linhaEmEnvio.Liberar(); });

        // No line: a promissory note. A title no longer there is the
        // boleto's to report, as one that cannot be made.
        const std::optional<QString> linhaDigitavel = dtmUtils->LinhaDaFila(id, m_fila);
        if (linhaDigitavel && linhaDigitavel->isEmpty())
            MarcarPromissoria(*linha);
        else if (!EnviarBoleto(*linha, linhaDigitavel.value_or(QString())))
            return;

        RegistrarTentativa(id);
        NaJanela([this] { m_painel.AtualizarTela(); });
        LinhaProcessada();
    }
}

bool TLacoDeEnvio::DiminuirContador(int AGeracao, const QString& AId, int ATempo)
{
    const QString consultaDoStatus = QStringLiteral("select enviado from %1 where id = %2").arg(m_fila, AId);
    for (; ATempo >= 0; --ATempo) {
        if (!m_controle.Vigente(AGeracao))
            return false;
        const QString status = dtmUtils->GetCheckagem(consultaDoStatus).Enviado;
        if (status != QLatin1String("False")) {
            if (ContagemTerminaEm(status))
                return true;
            continue;
        }
        if (!ContarSegundo(AId, ATempo))
            return true;
        Dormir(1000);
    }
    return true;
}

void TLacoDeEnvio::FinalizarEnvio()
{
    m_painel.MostrarFimDaFila();
    Dialogos().Mensagem(m_textos.FimDaFila);
}

void TLacoDeEnvio::RegistrarTentativa(const QString& AId)
{
    ExecutarComando(QStringLiteral("update %1 set tentativa_de_envio = '%2' where id = %3")
                        .arg(m_fila, TDiarioDeEnvio::MomentoDaTentativa(), AId));
}

int InteiroDoBanco(const QString& ATexto)
{
    return ATexto.isEmpty() ? 0 : StrToInt(ATexto);
}
