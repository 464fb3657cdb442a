#include "dispatch/ControleDeEnvio.h"
#include "platform/Caminhos.h"
#include "platform/Dialogos.h"
#include "platform/Tarefas.h"

#include <QCoreApplication>
#include <QThread>

TControleDeEnvio::TControleDeEnvio(std::atomic<bool>& AEnviando, const QString& ANomeDoCanal)
    : m_enviando(AEnviando), m_nomeDoCanal(ANomeDoCanal)
{
}

TControleDeEnvio::~TControleDeEnvio()
{
    Parar();
    AguardarTarefas();
}

QString TControleDeEnvio::ArquivoDeTrava(const QString& ANomeDoCanal)
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("envio-%1.lock").arg(ANomeDoCanal));
}

bool TControleDeEnvio::ReservarCanal()
{
    std::lock_guard trava(m_mutex);
    if (m_trava)
        return true;
    auto arquivo = std::make_unique<QLockFile>(ArquivoDeTrava(m_nomeDoCanal));
    // Stale only when the copy that took it is gone, however long it sends.
    arquivo->setStaleLockTime(0);
    if (!arquivo->tryLock(0))
        return false;
    m_trava = std::move(arquivo);
    return true;
}

void TControleDeEnvio::LiberarCanalSeOcioso()
{
    std::lock_guard trava(m_mutex);
    if (m_ativas == 0)
        m_trava.reset();
}

void TControleDeEnvio::Iniciar(std::function<void(int)> ACorpo, std::function<void(int)> AAoTerminar)
{
    const int geracao = ++m_geracao;
    m_enviando = true;
    {
        std::lock_guard trava(m_mutex);
        ++m_ativas;
    }
    IniciarTarefa([this, geracao, vez = m_vez, corpo = std::move(ACorpo), aoTerminar = std::move(AAoTerminar)] {
        {
            std::lock_guard minhaVez(*vez);
            try {
                corpo(geracao);
            } catch (const std::exception& e) {
                const QString texto = TextoDoErro(e);
                NaThreadPrincipal([texto] { Dialogos().Erro(texto); });
            }
            try {
                Sincronizar([&] { aoTerminar(geracao); });
            } catch (const std::exception& e) {
                const QString texto = TextoDoErro(e);
                NaThreadPrincipal([texto] { Dialogos().Erro(texto); });
            }
        }
        Terminou();
    });
}

void TControleDeEnvio::Terminou()
{
    std::lock_guard trava(m_mutex);
    if (--m_ativas == 0)
        m_trava.reset();
}

void TControleDeEnvio::Parar()
{
    m_enviando = false;
    ++m_geracao;
}

bool TControleDeEnvio::Vigente(int AGeracao) const
{
    return m_enviando && m_geracao == AGeracao;
}

bool TControleDeEnvio::EhAtual(int AGeracao) const
{
    return m_geracao == AGeracao;
}

int TControleDeEnvio::TarefasAtivas() const
{
    std::lock_guard trava(m_mutex);
    return m_ativas;
}

void TControleDeEnvio::AguardarTarefas() const
{
    while (TarefasAtivas() > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}
