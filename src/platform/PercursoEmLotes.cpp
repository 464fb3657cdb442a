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
    TConversaoAParte(TConversorDeLinhas conversor, const TEntregarLinhas& entregar, const std::atomic<bool>& cancelar,
                     std::function<void()> aoTerminar)
        : m_conversor(std::move(conversor)),
          m_entregar(entregar),
          m_cancelar(cancelar),
          m_aoTerminar(std::move(aoTerminar)),
          m_thread([this] { Converter(); })
    {
    }
    ~TConversaoAParte()
    {
        Encerrar();
        m_thread.join();
    }
    TConversaoAParte(const TConversaoAParte&) = delete;
    TConversaoAParte& operator=(const TConversaoAParte&) = delete;

    void Enviar(TLinhasGuardadas linhas)
    {
        std::lock_guard lock(m_mutex);
        m_entrada.push_back(std::move(linhas));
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

void LerConvertendoAParte(TCursorFirebird& cursor, qsizetype tamanhoDoLote, const TEntregarLinhas& entregar,
                          const TAtendimento& atendimento, const std::atomic<bool>& cancelar)
{
    std::exception_ptr erroDaBusca;
    TConversaoAParte conversao(cursor.Conversor(), entregar, cancelar, atendimento.Acordar);
    TLinhasGuardadas lote;
    try {
        while (!cancelar && !conversao.Falhou() && cursor.Buscar()) {
            cursor.GuardarLinha(lote);
            atendimento.Atender();
            if (lote.Quantas == tamanhoDoLote)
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
        atendimento.Esperar([&] { return conversao.Terminou(); });
        atendimento.Atender();
    }
    if (conversao.Erro())
        std::rethrow_exception(conversao.Erro());
    if (erroDaBusca)
        std::rethrow_exception(erroDaBusca);
}

// A BLOB's text is read through the attachment, so all is made here.
void LerConvertendoAqui(TCursorFirebird& cursor, qsizetype tamanhoDoLote, const TEntregarLinhas& entregar,
                        const std::atomic<bool>& cancelar)
{
    QList<QStringList> lote;
    QStringList linha;
    while (!cancelar && cursor.Proxima(linha)) {
        lote.append(std::move(linha));
        if (lote.size() == tamanhoDoLote)
            entregar(std::exchange(lote, {}));
    }
    if (!lote.isEmpty() && !cancelar)
        entregar(std::move(lote));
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
