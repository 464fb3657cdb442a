#include "dispatch/paineis/RecargaDoPainel.h"
#include "platform/Dialogos.h"
#include "platform/Erros.h"
#include "platform/Tarefas.h"

#include <QLabel>
#include <QPointer>
#include <QTreeWidgetItem>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

QString TextoDaFalha(const std::exception_ptr& AErro)
{
    try {
        std::rethrow_exception(AErro);
    } catch (const std::exception& e) {
        return TextoDoErro(e);
    } catch (...) {
        return QStringLiteral("Erro desconhecido ao recarregar o painel.");
    }
}

} // namespace

// A read of the changes, and what it found. It runs on a task, unless
// whoever waits for it finds it not yet begun and runs it there: the task
// then finds it taken and does nothing.
struct TPainelDeMensagens::TRecarga::TEmCurso {
    enum class TEstado { Aguardando, Lendo, Terminou };
    std::mutex mutex;
    std::condition_variable mudou;
    TEstado estado = TEstado::Aguardando;
    TMudancasDaFila mudancas;
    std::exception_ptr erro;

    // Takes the read to run it; false when it was taken already.
    bool Tomar()
    {
        std::lock_guard lock(mutex);
        if (estado != TEstado::Aguardando)
            return false;
        estado = TEstado::Lendo;
        return true;
    }
    void Ler(TLeituraDaFila& ALeitura, const TFilaConhecida& AConhecida)
    {
        try {
            mudancas = ALeitura.LerMudancas(AConhecida);
        } catch (...) {
            erro = std::current_exception();
        }
        std::lock_guard lock(mutex);
        estado = TEstado::Terminou;
        mudou.notify_all();
    }
    bool Terminou()
    {
        std::lock_guard lock(mutex);
        return estado == TEstado::Terminou;
    }
    // Ends the read: runs it here when no task has taken it.
    void Concluir(TLeituraDaFila& ALeitura, const TFilaConhecida& AConhecida)
    {
        if (Tomar()) {
            Ler(ALeitura, AConhecida);
            return;
        }
        std::unique_lock lock(mutex);
        mudou.wait(lock, [this] { return estado == TEstado::Terminou; });
    }
};

TPainelDeMensagens::TRecarga::TRecarga(TPainelDeMensagens& APainel, const TConsultaDaFila& AConsulta,
                                       const TLeituraDaFila::TLeitor& ALer)
    : m_painel(APainel), m_fila(APainel), m_leitura(AConsulta, ALer)
{
}

TPainelDeMensagens::TRecarga::~TRecarga()
{
    // The task reads what the views' side knows: it ends first, or does
    // not start.
    if (m_emCurso && !m_emCurso->Tomar())
        m_emCurso->Concluir(m_leitura, m_fila.Conhecida());
}

void TPainelDeMensagens::TRecarga::Recarregar()
{
    Aguardar();
    try {
        if (m_fila.Lida()) {
            m_fila.Aplicar(m_leitura.LerMudancas(m_fila.Conhecida()));
        } else {
            m_fila.ComecarInteira();
            // The views take the last rows while the engine closes the statement.
            m_leitura.LerInteira([this](QList<TQueryBase>&& ALote) { m_fila.AcrescentarLote(std::move(ALote)); },
                                 {[this] { m_fila.EsperarInteira(); }, [this] { m_fila.TerminarInteira(); },
                                  [this] { return m_fila.MedirAoEsperar(); }});
            if (!m_fila.Lida())
                m_fila.TerminarInteira();
        }
    } catch (...) {
        Falhar();
        throw;
    }
    m_painel.AtualizarContador();
}

void TPainelDeMensagens::TRecarga::Pedir()
{
    if (m_falha)
        return;
    if (!m_fila.Lida()) {
        Recarregar();
        return;
    }
    if (m_emCurso) {
        m_deNovo = true;
        return;
    }
    const auto emCurso = std::make_shared<TEmCurso>();
    m_emCurso = emCurso;
    const QPointer<TPainelDeMensagens> painel(&m_painel);
    IniciarTarefa([this, emCurso, painel] {
        if (!emCurso->Tomar())
            return;
        emCurso->Ler(m_leitura, m_fila.Conhecida());
        // From here on the reload may go with its panel.
        NaThreadPrincipal([painel] {
            if (painel)
                painel->m_recarga->Receber();
        });
    });
}

void TPainelDeMensagens::TRecarga::Retirar(const QList<qint64>& AIds)
{
    TMudancasDaFila saem;
    for (qint64 id : AIds)
        saem.insert(id, {});
    m_fila.Aplicar(std::move(saem));
    m_painel.AtualizarContador();
}

void TPainelDeMensagens::TRecarga::Receber()
{
    if (m_emCurso && m_emCurso->Terminou())
        Mostrar(std::exchange(m_emCurso, nullptr), false);
}

void TPainelDeMensagens::TRecarga::Concluir()
{
    Esperar(true);
    if (m_falha)
        std::rethrow_exception(std::exchange(m_falha, nullptr));
}

void TPainelDeMensagens::TRecarga::Aguardar()
{
    Esperar(false);
}

void TPainelDeMensagens::TRecarga::Esperar(bool AErroAQuemEspera)
{
    // Showing one may ask for the next.
    while (m_emCurso) {
        const std::shared_ptr<TEmCurso> emCurso = std::exchange(m_emCurso, nullptr);
        emCurso->Concluir(m_leitura, m_fila.Conhecida());
        Mostrar(emCurso, AErroAQuemEspera);
    }
}

void TPainelDeMensagens::TRecarga::MostrarFalhaGuardada()
{
    if (m_falha)
        MostrarErroSemEsperar(TextoDaFalha(std::exchange(m_falha, nullptr)));
}

void TPainelDeMensagens::TRecarga::Mostrar(const std::shared_ptr<TEmCurso>& AEmCurso, bool AErroAQuemEspera)
{
    try {
        if (AEmCurso->erro)
            std::rethrow_exception(AEmCurso->erro);
        m_fila.Aplicar(std::move(AEmCurso->mudancas));
    } catch (...) {
        Falhar();
        if (AErroAQuemEspera || m_painel.m_enviando)
            m_falha = std::current_exception();
        else
            MostrarErroSemEsperar(TextoDaFalha(std::current_exception()));
        return;
    }
    m_painel.AtualizarContador();
    if (std::exchange(m_deNovo, false))
        Pedir();
}

void TPainelDeMensagens::TRecarga::Falhar()
{
    // A queue not read whole has no count: the counter claims nothing,
    // neither the last reload's count nor "Envios Concluídos!".
    m_fila.Esvaziar();
    m_painel.m_c.TextEnviosPendentes->clear();
    m_deNovo = false;
}

void LiberarDepois(QList<QTreeWidgetItem*> AItens)
{
    if (AItens.isEmpty())
        return;
    // Started from the event loop once the reload has returned: a task
    // started here could take the processor from the reload's last steps.
    NaThreadPrincipal([tiradas = std::move(AItens)]() mutable {
        IniciarTarefa([tiradas = std::move(tiradas)]() mutable { qDeleteAll(tiradas); });
    });
}
