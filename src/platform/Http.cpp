/*
 * Runs one HTTP request through libcurl and gathers the response body in memory.
 * ExecutarRequisicao gets a handle from NovaConexaoCurl with the shared certificate file, then
 * sets the method, headers and body, and turns a failed transfer into TErroHttp. A
 * TInterrupcaoDeRequisicoes sets a per-thread predicate that a curl progress callback polls, and
 * it nests with any earlier one on the same thread. A mutex guards the certificate path, which
 * every thread reads.
 */
#include "platform/Http.h"
#include "platform/ConexaoCurl.h"

#include <memory>
#include <mutex>

namespace {

// An unreachable gateway is reported in seconds; the rest of a request may
// carry a large PDF.
constexpr long SegundosParaConectar = 5;
constexpr long SegundosNoTotal = 120;

std::mutex g_mutexCertificados;
QString g_arquivoDeCertificados;

// The innermost living interruption of this thread, or null; each request reads it once, when it
// starts.
thread_local const std::function<bool()>* t_interromper = nullptr;

// Called by the client while a request runs, at least about once a second.
int VerificarInterrupcao(void* AInterromper, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes curl abort the transfer, so perform fails and the request raises
    // TErroHttp.
    return (*static_cast<const std::function<bool()>*>(AInterromper))() ? 1 : 0;
}

size_t GuardarConteudo(char* ADados, size_t ATamanho, size_t AQuantidade, void* ADestino)
{
    static_cast<QByteArray*>(ADestino)->append(ADados, qsizetype(ATamanho * AQuantidade));
    // Returning less than the size given would make curl stop with a write error, so the whole
    // chunk is always taken.
    return ATamanho * AQuantidade;
}

struct TLiberarCurl {
    void operator()(CURL* AC) const { curl_easy_cleanup(AC); }
};
struct TLiberarLista {
    void operator()(curl_slist* AL) const { curl_slist_free_all(AL); }
};

} // namespace

TInterrupcaoDeRequisicoes::TInterrupcaoDeRequisicoes(std::function<bool()> AInterromper)
    : m_interromper(std::move(AInterromper)), m_anterior(t_interromper)
{
    t_interromper = &m_interromper;
}

TInterrupcaoDeRequisicoes::~TInterrupcaoDeRequisicoes()
{
    t_interromper = m_anterior;
}

void DefinirArquivoDeCertificados(const QString& ACaminho)
{
    std::lock_guard trava(g_mutexCertificados);
    g_arquivoDeCertificados = ACaminho;
}

QString ArquivoDeCertificados()
{
    std::lock_guard trava(g_mutexCertificados);
    return g_arquivoDeCertificados;
}

TRespostaRest ExecutarRequisicao(const TRequisicaoRest& ARequisicao)
{
    // Handed to NovaConexaoCurl and later to TextoDoErroCurl, which uses it to build the failure
    // text.
    char detalhe[CURL_ERROR_SIZE];
    std::unique_ptr<CURL, TLiberarCurl> curl(NovaConexaoCurl("http,https", SegundosParaConectar,
                                                             ArquivoDeCertificados(), detalhe));
    if (!curl)
        throw TErroHttp(QStringLiteral("Não foi possível iniciar o cliente HTTP."));
    CURL* c = curl.get();

    const QByteArray url = ARequisicao.Url.toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_TIMEOUT, SegundosNoTotal);
    // The progress callback is enabled only when an interruption is active on this thread.
    if (t_interromper) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, VerificarInterrupcao);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, t_interromper);
    }

    switch (ARequisicao.Metodo) {
    case TMetodoHttp::Get: curl_easy_setopt(c, CURLOPT_HTTPGET, 1L); break;
    case TMetodoHttp::Post: curl_easy_setopt(c, CURLOPT_POST, 1L); break;
    case TMetodoHttp::Delete: curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "DELETE"); break;
    }

    curl_slist* cabecalhos = nullptr;
    for (const auto& [nome, valor] : ARequisicao.Cabecalhos)
        cabecalhos = curl_slist_append(cabecalhos, (nome + ": " + valor).constData());
    if (ARequisicao.CorpoJson) {
        cabecalhos = curl_slist_append(cabecalhos, "Content-Type: application/json");
        // Large bodies (a PDF) would otherwise wait for a "100 Continue".
        cabecalhos = curl_slist_append(cabecalhos, "Expect:");
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(ARequisicao.CorpoJson->size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, ARequisicao.CorpoJson->constData());
    } else if (ARequisicao.Metodo == TMetodoHttp::Post) {
        // A POST without a body still sends an empty one of length zero, so curl does not fall
        // back to its default read callback.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, "");
    }
    // The header list is freed only after perform, because curl uses it during the transfer.
    std::unique_ptr<curl_slist, TLiberarLista> lista(cabecalhos);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);

    TRespostaRest resposta;
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, GuardarConteudo);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.Conteudo);

    const CURLcode codigo = curl_easy_perform(c);
    if (codigo != CURLE_OK)
        throw TErroHttp(TextoDoErroCurl(codigo, detalhe));
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    resposta.StatusCode = int(status);
    return resposta;
}
