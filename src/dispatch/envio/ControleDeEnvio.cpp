/*
 * Keeps one panel's send runs apart and its channel held. ReservarCanal takes a TPosseDoCanal on
 * the first use and counts each later use. DevolverCanal gives a use back and drops the hold when
 * the count reaches zero. Comecar numbers a run and Parar retires it, so Vigente rejects any older
 * number. ConferirCanal refreshes the hold with the server outside the mutex, then throws when the
 * hold was lost.
 */
#include "dispatch/envio/ControleDeEnvio.h"

namespace {

const QString QuebraDeLinha = QStringLiteral("\r\n");

} // namespace

TControleDeEnvio::TControleDeEnvio(std::atomic<bool>& AEnviando, const TCanalDeEnvio& ACanal)
    : m_enviando(AEnviando), m_canal(ACanal)
{
}

TControleDeEnvio::~TControleDeEnvio()
{
    Parar();
    AguardarTarefas();
}

QString TControleDeEnvio::ReservarCanal()
{
    std::lock_guard trava(m_mutex);
    // Later uses join the existing hold, unless it is known to be lost; in that case nothing is
    // counted and the operator gets the reason.
    if (m_usos > 0) {
        if (m_posse && !m_posse->Mantida())
            return QStringLiteral("A conexão com o banco de dados que reservava este envio caiu.%1"
                                  "Aguarde alguns segundos e inicie o envio novamente.")
                .arg(QuebraDeLinha);
        ++m_usos;
        return {};
    }
    TPosseDoCanal::TRecusa recusa;
    std::unique_ptr<TPosseDoCanal> posse = TPosseDoCanal::Tomar(m_canal, recusa);
    // Two refusals are told apart: another copy of the program on this computer, or any other
    // holder.
    if (!posse && recusa == TPosseDoCanal::TRecusa::NesteComputador)
        return QStringLiteral("Outra cópia do programa já está enviando estas mensagens neste computador.%1"
                              "Aguarde o fim daquele envio ou encerre-o antes de iniciar este.")
            .arg(QuebraDeLinha);
    if (!posse)
        return QStringLiteral(
                   "Outro computador (ou outra cópia do programa) já está enviando %1 deste banco de dados!%2"
                   "Este envio só poderá ser iniciado quando aquele terminar.")
            .arg(m_canal.Mensagens, QuebraDeLinha);
    // Kept in a shared_ptr so that ConferirCanal's copy stays usable even if DevolverCanal resets
    // m_posse meanwhile.
    m_posse = std::move(posse);
    ++m_usos;
    return {};
}

void TControleDeEnvio::DevolverCanal()
{
    std::lock_guard trava(m_mutex);
    --m_usos;
    SoltarSeLivre();
}

void TControleDeEnvio::SoltarSeLivre()
{
    if (m_usos > 0)
        return;
    // Here, so that a start that follows finds the channel free, not still
    // held by this program.
    m_posse.reset();
}

int TControleDeEnvio::Comecar()
{
    // Numbered before the flag is set, so Vigente of any earlier run already fails when the flag
    // turns true again.
    const int geracao = ++m_geracao;
    m_enviando = true;
    return geracao;
}

void TControleDeEnvio::IniciarTarefa(std::function<void()> ATarefa)
{
    m_tarefas.Iniciar(std::move(ATarefa));
}

void TControleDeEnvio::ConferirReserva() const
{
    if (!ReservaMantida())
        throw TErroEnvioInterrompido(
            QStringLiteral("A conexão com o banco de dados que reservava este envio caiu. Para que nenhuma "
                           "mensagem saia duas vezes, o programa parou de enviar %1.%2Inicie o envio novamente.")
                .arg(m_canal.Mensagens, QuebraDeLinha));
}

void TControleDeEnvio::ConferirCanal()
{
    std::shared_ptr<TPosseDoCanal> posse;
    {
        std::lock_guard trava(m_mutex);
        posse = m_posse;
    }
    // The round trip is made outside the lock: the main thread's start and
    // stop need not wait for the server.
    if (posse)
        posse->Confirmar();
    ConferirReserva();
}

void TControleDeEnvio::Parar()
{
    m_enviando = false;
    ++m_geracao;
}

bool TControleDeEnvio::ReservaMantida() const
{
    std::lock_guard trava(m_mutex);
    // Having no hold counts as kept, so Vigente does not stop a run just for lacking one.
    return !m_posse || m_posse->Mantida();
}

bool TControleDeEnvio::Vigente(int AGeracao) const
{
    return m_enviando && m_geracao == AGeracao && ReservaMantida();
}

bool TControleDeEnvio::EhAtual(int AGeracao) const
{
    return m_geracao == AGeracao;
}

int TControleDeEnvio::TarefasAtivas() const
{
    return m_tarefas.EmCurso();
}

void TControleDeEnvio::AguardarTarefas() const
{
    m_tarefas.Aguardar();
}
