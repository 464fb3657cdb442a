#include "platform/PercursoEmLotes.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// Makes the texts of fetched rows on a thread of its own, batch by batch in
// the order they were sent: for a long read, making texts costs about as
// much as fetching, so the two go side by side.
class TConversaoAParte {
public:
    explicit TConversaoAParte(TConversorDeLinhas conversor)
        : m_conversor(std::move(conversor)), m_thread([this] { Converter(); })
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
    // The next batch's texts when they are made; with AEsperar, waits for
    // them. None once every batch sent after Encerrar has been taken.
    std::optional<QList<QStringList>> Proximo(bool AEsperar)
    {
        std::unique_lock lock(m_mutex);
        if (AEsperar)
            m_mudou.wait(lock, [&] { return !m_saida.empty() || !m_convertendo; });
        if (m_saida.empty())
            return std::nullopt;
        QList<QStringList> textos = std::move(m_saida.front());
        m_saida.pop_front();
        return textos;
    }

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
            QList<QStringList> textos = m_conversor.Textos(linhas);
            std::lock_guard lock(m_mutex);
            m_saida.push_back(std::move(textos));
            m_mudou.notify_all();
        }
        std::lock_guard lock(m_mutex);
        m_convertendo = false;
        m_mudou.notify_all();
    }

    const TConversorDeLinhas m_conversor;
    std::mutex m_mutex;
    std::condition_variable m_mudou;
    std::deque<TLinhasGuardadas> m_entrada;
    std::deque<QList<QStringList>> m_saida;
    bool m_fim = false;
    bool m_convertendo = true;
    // Last: it starts once everything it uses exists.
    std::thread m_thread;
};

void LerConvertendoAParte(TCursorFirebird& cursor, qsizetype tamanhoDoLote, const TEntregarLinhas& entregar,
                          const std::atomic<bool>& cancelar)
{
    TConversaoAParte conversao(cursor.Conversor());
    std::optional<QList<QStringList>> textos;
    std::exception_ptr erroDaBusca;
    const auto buscar = [&] {
        try {
            return cursor.Buscar();
        } catch (...) {
            erroDaBusca = std::current_exception();
            return false;
        }
    };
    TLinhasGuardadas lote;
    while (!cancelar && buscar()) {
        cursor.GuardarLinha(lote);
        if (lote.Quantas < tamanhoDoLote)
            continue;
        conversao.Enviar(std::exchange(lote, {}));
        while (!cancelar && (textos = conversao.Proximo(false)))
            entregar(std::move(*textos));
    }
    // A batch cut short by a failing fetch is not handed over.
    if (lote.Quantas > 0 && !erroDaBusca)
        conversao.Enviar(std::move(lote));
    conversao.Encerrar();
    while (!cancelar && (textos = conversao.Proximo(true)))
        entregar(std::move(*textos));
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
                      const std::atomic<bool>& ACancelar)
{
    if (ACursor.Conversor().ConverteSozinho())
        LerConvertendoAParte(ACursor, ATamanhoDoLote, AEntregar, ACancelar);
    else
        LerConvertendoAqui(ACursor, ATamanhoDoLote, AEntregar, ACancelar);
}
