#include "platform/PercursoEmLotes.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Makes the texts of fetched rows and hands them over, on a thread of its
// own, batch by batch in the order they were sent: for a long read, making
// texts costs about as much as fetching, so the two go side by side.
class TConversaoAParte {
public:
    TConversaoAParte(TConversorDeLinhas AConversor, const TEntregarLinhas& AEntregar,
                     const std::atomic<bool>& ACancelar, std::function<void()> AAoTerminar)
        : m_conversor(std::move(AConversor)), m_entregar(AEntregar), m_cancelar(ACancelar),
          m_aoTerminar(std::move(AAoTerminar)), m_thread([this] { Converter(); })
    {
    }
    ~TConversaoAParte()
    {
        Encerrar();
        m_thread.join();
    }
    TConversaoAParte(const TConversaoAParte&) = delete;
    TConversaoAParte& operator=(const TConversaoAParte&) = delete;

    void Enviar(TLinhasGuardadas ALinhas)
    {
        std::lock_guard lock(m_mutex);
        m_entrada.push_back(std::move(ALinhas));
        m_mudou.notify_all();
    }
    // No batch follows.
    void Encerrar()
    {
        std::lock_guard lock(m_mutex);
        m_fim = true;
        m_mudou.notify_all();
    }
    // Every batch sent before Encerrar was handed over, or handing one over
    // failed.
    bool Terminou() const { return m_terminou; }
    bool Falhou() const { return m_falhou; }
    // Once it has ended: what handing a batch over raised, if anything.
    std::exception_ptr Erro() const { return m_erro; }

private:
    void Converter()
    {
        for (;;) {
            TLinhasGuardadas linhas;
            {
                std::unique_lock lock(m_mutex);
                m_mudou.wait(lock, [&] { return !m_entrada.empty() || m_fim; });
                if (m_entrada.empty())
                    break;
                linhas = std::move(m_entrada.front());
                m_entrada.pop_front();
            }
            if (m_cancelar)
                continue;
            try {
                m_entregar(m_conversor.Textos(linhas));
            } catch (...) {
                m_erro = std::current_exception();
                m_falhou = true;
                break;
            }
        }
        m_terminou = true;
        m_aoTerminar();
    }

    const TConversorDeLinhas m_conversor;
    const TEntregarLinhas& m_entregar;
    const std::atomic<bool>& m_cancelar;
    const std::function<void()> m_aoTerminar;
    std::mutex m_mutex;
    std::condition_variable m_mudou;
    std::deque<TLinhasGuardadas> m_entrada;
    bool m_fim = false;
    std::atomic<bool> m_terminou = false;
    std::atomic<bool> m_falhou = false;
    std::exception_ptr m_erro;
    // Last: it starts once everything it uses exists.
    std::thread m_thread;
};

void LerConvertendoAParte(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                          const TAtendimento& AAtendimento, const std::atomic<bool>& ACancelar)
{
    std::exception_ptr erroDaBusca;
    TConversaoAParte conversao(ACursor.Conversor(), AEntregar, ACancelar, AAtendimento.Acordar);
    TLinhasGuardadas lote;
    try {
        while (!ACancelar && !conversao.Falhou() && ACursor.Buscar()) {
            ACursor.GuardarLinha(lote);
            AAtendimento.Atender();
            if (lote.Quantas == ATamanhoDoLote)
                conversao.Enviar(std::exchange(lote, {}));
        }
    } catch (...) {
        erroDaBusca = std::current_exception();
    }
    // A batch cut short by a failing fetch is not handed over.
    if (lote.Quantas > 0 && !erroDaBusca)
        conversao.Enviar(std::move(lote));
    conversao.Encerrar();
    // The batches still being handed over may wait for statements of this
    // thread.
    while (!conversao.Terminou()) {
        AAtendimento.Esperar([&] { return conversao.Terminou(); });
        AAtendimento.Atender();
    }
    if (conversao.Erro())
        std::rethrow_exception(conversao.Erro());
    if (erroDaBusca)
        std::rethrow_exception(erroDaBusca);
}

// A BLOB's text is read through the attachment, so all is made here.
void LerConvertendoAqui(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                        const std::atomic<bool>& ACancelar)
{
    QList<QStringList> lote;
    QStringList linha;
    while (!ACancelar && ACursor.Proxima(linha)) {
        lote.append(std::move(linha));
        if (lote.size() == ATamanhoDoLote)
            AEntregar(std::exchange(lote, {}));
    }
    if (!lote.isEmpty() && !ACancelar)
        AEntregar(std::move(lote));
}

} // namespace

void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      const TAtendimento& AAtendimento, const std::atomic<bool>& ACancelar)
{
    if (ACursor.Conversor().ConverteSozinho())
        LerConvertendoAParte(ACursor, ATamanhoDoLote, AEntregar, AAtendimento, ACancelar);
    else
        LerConvertendoAqui(ACursor, ATamanhoDoLote, AEntregar, ACancelar);
}
