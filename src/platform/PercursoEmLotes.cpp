#include "platform/PercursoEmLotes.h"

#include <exception>
#include <utility>

void TLotesACaminho::EsperarVaga(const std::function<bool()>& AParar)
{
    while (!HaVaga() && !AParar()) {
        m_threadDoCursor.EsperarTrabalho([&] { return HaVaga() || AParar(); });
        m_threadDoCursor.Atender();
    }
}

void TLotesACaminho::Tomado()
{
    --m_aCaminho;
    m_threadDoCursor.Acordar();
}

namespace {

// Makes the texts of fetched rows and hands them over, on a thread of its
// own, batch by batch in the order they were sent: for a long read, making
// texts costs about as much as fetching, so the two go side by side.
class TConversaoAParte {
public:
    TConversaoAParte(TConversorDeLinhas AConversor, const TEntregarLinhas& AEntregar,
                     const std::atomic<bool>& ACancelar, TTrabalhador& AThreadDoCursor)
        : m_conversor(std::move(AConversor)), m_entregar(AEntregar), m_cancelar(ACancelar),
          m_threadDoCursor(AThreadDoCursor)
    {
    }

    void Enviar(TLinhasGuardadas ALinhas)
    {
        m_thread.Enfileirar([this, linhas = std::move(ALinhas)] { Converter(linhas); });
    }
    // No batch follows.
    void Encerrar()
    {
        m_thread.Enfileirar([this] {
            m_terminou = true;
            m_threadDoCursor.Acordar();
        });
    }
    // Every batch sent before Encerrar was handed over, or skipped once
    // handing one over failed.
    bool Terminou() const { return m_terminou; }
    bool Falhou() const { return m_falhou; }
    // Once it has ended: what handing a batch over raised, if anything.
    std::exception_ptr Erro() const { return m_erro; }

private:
    void Converter(const TLinhasGuardadas& ALinhas)
    {
        if (m_cancelar || m_falhou)
            return;
        try {
            m_entregar(m_conversor.Textos(ALinhas));
        } catch (...) {
            m_erro = std::current_exception();
            m_falhou = true;
            // It may be holding the fetch for a place.
            m_threadDoCursor.Acordar();
        }
    }

    const TConversorDeLinhas m_conversor;
    const TEntregarLinhas& m_entregar;
    const std::atomic<bool>& m_cancelar;
    TTrabalhador& m_threadDoCursor;
    std::atomic<bool> m_terminou = false;
    std::atomic<bool> m_falhou = false;
    std::exception_ptr m_erro;
    // Last: it ends first, while everything it uses still exists.
    TTrabalhador m_thread;
};

void LerConvertendoAParte(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                          TTrabalhador& AThreadDoCursor, TLotesACaminho& ALotes, const std::atomic<bool>& ACancelar)
{
    std::exception_ptr erroDaBusca;
    TConversaoAParte conversao(ACursor.Conversor(), AEntregar, ACancelar, AThreadDoCursor);
    const auto parar = [&] { return ACancelar || conversao.Falhou(); };
    const auto enviar = [&](TLinhasGuardadas&& ALote) {
        ALotes.Saiu();
        conversao.Enviar(std::move(ALote));
    };
    TLinhasGuardadas lote;
    try {
        for (;;) {
            if (lote.Quantas == 0)
                ALotes.EsperarVaga(parar);
            if (parar() || !ACursor.Buscar())
                break;
            ACursor.GuardarLinha(lote);
            AThreadDoCursor.Atender();
            if (lote.Quantas == ATamanhoDoLote)
                enviar(std::exchange(lote, {}));
        }
    } catch (...) {
        erroDaBusca = std::current_exception();
    }
    // A batch cut short by a failing fetch is not handed over.
    if (lote.Quantas > 0 && !erroDaBusca)
        enviar(std::move(lote));
    conversao.Encerrar();
    // The batches still being handed over may wait for statements of this
    // thread.
    while (!conversao.Terminou()) {
        AThreadDoCursor.EsperarTrabalho([&] { return conversao.Terminou(); });
        AThreadDoCursor.Atender();
    }
    if (conversao.Erro())
        std::rethrow_exception(conversao.Erro());
    if (erroDaBusca)
        std::rethrow_exception(erroDaBusca);
}

// A BLOB's text is read through the attachment, so all is made here.
void LerConvertendoAqui(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                        TLotesACaminho& ALotes, const std::atomic<bool>& ACancelar)
{
    const auto parar = [&] { return bool(ACancelar); };
    const auto entregar = [&](QList<QStringList>&& ALote) {
        ALotes.Saiu();
        AEntregar(std::move(ALote));
    };
    QList<QStringList> lote;
    QStringList linha;
    for (;;) {
        if (lote.isEmpty())
            ALotes.EsperarVaga(parar);
        if (ACancelar || !ACursor.Proxima(linha))
            break;
        lote.append(std::move(linha));
        if (lote.size() == ATamanhoDoLote)
            entregar(std::exchange(lote, {}));
    }
    if (!lote.isEmpty() && !ACancelar)
        entregar(std::move(lote));
}

} // namespace

void PercorrerEmLotes(TCursorFirebird& ACursor, qsizetype ATamanhoDoLote, const TEntregarLinhas& AEntregar,
                      TTrabalhador& AThreadDoCursor, TLotesACaminho& ALotes, const std::atomic<bool>& ACancelar)
{
    if (ACursor.Conversor().ConverteSozinho())
        LerConvertendoAParte(ACursor, ATamanhoDoLote, AEntregar, AThreadDoCursor, ALotes, ACancelar);
    else
        LerConvertendoAqui(ACursor, ATamanhoDoLote, AEntregar, ALotes, ACancelar);
}
