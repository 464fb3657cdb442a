/*
 * Guards one panel's send channel and numbers its runs. ReservarCanal takes the lock file and then
 * the database reservation on the first hold; later holds only raise m_usos. DevolverCanal and
 * Terminou lower the count and let both go when it reaches zero, all under m_mutex. Comecar and
 * Parar move the shared run number, and Vigente lets a task check the flag, the number and the
 * reservation together. The destructor stops the current run before it waits.
 */
#include "dispatch/ControleDeEnvio.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "platform/ReservaDeTabela.h"

// Nome gives the lock file name, here envio-whatsapp.lock beside the executable; TabelaDaConta is
// the table reserved in the database.
const TCanalDeEnvio CanalWhatsapp{QStringLiteral("whatsapp"), QStringLiteral("numero_zap"),
                                  QStringLiteral("as mensagens do Whatsapp")};
const TCanalDeEnvio CanalEmail{QStringLiteral("email"), QStringLiteral("email_zap"), QStringLiteral("os E-mails")};

namespace {

const QString QuebraDeLinha = QStringLiteral("\r\n");

} // namespace

TControleDeEnvio::TControleDeEnvio(std::atomic<bool>& AEnviando, const TCanalDeEnvio& ACanal)
    : m_enviando(AEnviando), m_canal(ACanal)
{
}

TControleDeEnvio::~TControleDeEnvio()
{
    // Stopping first clears the flag and retires the run, so a task polling Vigente leaves its
    // loop and the wait below can end.
    Parar();
    AguardarTarefas();
}

QString TControleDeEnvio::ArquivoDeTrava(const QString& ANomeDoCanal)
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("envio-%1.lock").arg(ANomeDoCanal));
}

QString TControleDeEnvio::ReservarCanal()
{
    std::lock_guard trava(m_mutex);
    if (m_usos > 0) {
        // A later start shares the existing hold, but not once the server has dropped the
        // reservation. With m_reserva null only the count matters.
        if (m_reserva && !m_reserva->Mantida())
            return QStringLiteral("A conexão com o banco de dados que reservava este envio caiu.%1"
                                  "Aguarde alguns segundos e inicie o envio novamente.")
                .arg(QuebraDeLinha);
        ++m_usos;
        return {};
    }
    auto arquivo = std::make_unique<QLockFile>(ArquivoDeTrava(m_canal.Nome));
    // Stale only when the copy that took it is gone, however long it sends.
    arquivo->setStaleLockTime(0);
    // tryLock(0) does not wait: a lock held by another process fails at once.
    if (!arquivo->tryLock(0))
        return QStringLiteral("Outra cópia do programa já está enviando estas mensagens neste computador.%1"
                              "Aguarde o fim daquele envio ou encerre-o antes de iniciar este.")
            .arg(QuebraDeLinha);
    // If reserving throws, arquivo is destroyed on the way out and its lock released, so nothing
    // stays taken. Other exceptions pass up the same way.
    try {
        m_reserva = frmTelaConexao->Banco.Reservar(m_canal.TabelaDaConta);
    } catch (const TErroTabelaReservada&) {
        return QStringLiteral(
                   "Outro computador (ou outra cópia do programa) já está enviando %1 deste banco de dados!%2"
                   "Este envio só poderá ser iniciado quando aquele terminar.")
            .arg(m_canal.Mensagens, QuebraDeLinha);
    }
    // The file lock is kept only once the reservation is in hand, and the count then goes from
    // zero to one.
    m_trava = std::move(arquivo);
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
    m_reserva.reset();
    m_trava.reset();
}

int TControleDeEnvio::Comecar()
{
    // Parar also advances the number, so an older run's number stops matching. Example: a run gets
    // 3, Parar makes the number 4 and Vigente(3) turns false; the next start gets 5.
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
        throw TErro(
            QStringLiteral("A conexão com o banco de dados que reservava este envio caiu. Para que nenhuma "
                           "mensagem saia duas vezes, o programa parou de enviar %1.%2Inicie o envio novamente.")
                .arg(m_canal.Mensagens, QuebraDeLinha));
}

void TControleDeEnvio::Terminou()
{
    std::lock_guard trava(m_mutex);
    --m_usos;
    SoltarSeLivre();
}

void TControleDeEnvio::Parar()
{
    m_enviando = false;
    ++m_geracao;
}

bool TControleDeEnvio::ReservaMantida() const
{
    std::lock_guard trava(m_mutex);
    // Without a reservation object the hold counts as kept.
    return !m_reserva || m_reserva->Mantida();
}

bool TControleDeEnvio::Vigente(int AGeracao) const
{
    // ReservaMantida locks m_mutex, which is not recursive, so this must not be called while that
    // mutex is held.
    return m_enviando && m_geracao == AGeracao && ReservaMantida();
}

bool TControleDeEnvio::EhAtual(int AGeracao) const
{
    // Unlike Vigente, this ignores the flag and the reservation, so a run's closing steps learn
    // only whether a newer run began.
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
