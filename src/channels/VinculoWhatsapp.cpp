/*
 * Works out the state of the account's WhatsApp gateway instance and acts on it.
 * ConsultarInstancia reads the account, asks the gateway for the connection state and reduces the
 * answer to one result string: CriarSessao or ShowQrCode when a QR code is needed, a photo address
 * or SemFotoDePerfil when linked, empty otherwise. Failures are kept in the returned state for
 * InformarFalha to report. GenerateQrCode turns a needing result into the QR code's base64 part.
 * Logout goes through DesconectarSemEnvioEmAndamento, which first takes ownership of the channel.
 */
#include "channels/VinculoWhatsapp.h"
#include "channels/GatewayWhatsapp.h"
#include "channels/PosseDoCanal.h"
#include "data/dmUtils.h"
#include "platform/Dialogos.h"

const QString CriarSessao = QStringLiteral("criar_sessao");
const QString ShowQrCode = QStringLiteral("show_qr_code");
const QString SemFotoDePerfil = QStringLiteral("Sem Foto de Perfil");
const QString VerifiqueSuaConexao = QStringLiteral("Verifique sua conexão com a Internet!");
const QString WhatsappDesconectado = QStringLiteral(
    "O envio parou porque o Whatsapp não está conectado; as mensagens que faltam continuam na fila.\r\n"
    "Conecte-o em \"Configurar Whatsapp\" > \"Gerar QR Code\" e inicie o envio novamente.");

namespace {

// The result of a state answer that has arrived. Raises when the answer, or
// the profile-picture request that an open instance needs, cannot be read.
QString LerEstado(const TRespostaRest& AResposta, const QString& AInstancia, const QueryTelefoneSenha& AConta)
{
    // Any status other than 200 is read as an instance still to be created.
    if (AResposta.StatusCode != 200)
        return CriarSessao;
    const QString estado = LerTexto(AResposta, QStringLiteral("instance.state"));
    if (estado == QLatin1String("open")) {
        // An open instance costs a second request, the profile picture for the account's converted
        // number. A missing address still counts as linked.
        const QString foto = LerTexto(GetFotoDePerfil(AInstancia, TdtmUtils::ConvertNumber(AConta.NumeroDeTelefone)),
                                      QStringLiteral("profilePictureUrl"));
        return foto.isEmpty() ? SemFotoDePerfil : foto;
    }
    if (estado == QLatin1String("close") || estado == QLatin1String("connecting"))
        return ShowQrCode;
    // Any other state reads as no usable answer.
    return QString();
}

// The QR code of the connect request.
QString Conectar(const QString& AInstancia)
{
    const TRespostaRest resposta = ConectarInstancia(AInstancia);
    if (resposta.StatusCode != 200)
        return QString();
    return ParteBase64DoQrCode(LerTexto(resposta, QStringLiteral("base64")));
}

} // namespace

bool PrecisaDeQrCode(const QString& AResultado)
{
    // The two results that GenerateQrCode acts on.
    return AResultado == CriarSessao || AResultado == ShowQrCode;
}

bool EstaVinculada(const QString& AResultado)
{
    // Linked means any non-empty result other than those two, so an address or SemFotoDePerfil.
    return !AResultado.isEmpty() && !PrecisaDeQrCode(AResultado);
}

TEstadoDaInstancia ConsultarInstancia()
{
    TEstadoDaInstancia estado;
    QueryTelefoneSenha conta;
    try {
        conta = GetTelefoneESenha(ConsultaTelefoneESenha);
    } catch (const std::exception& e) {
        estado.Falhou = TEstadoDaInstancia::TFalha::Conta;
        estado.Erro = TextoDoErro(e);
        return estado;
    }
    const QString instancia = NomeDaInstancia(conta);
    TRespostaRest resposta;
    try {
        resposta = GetEstadoDaConexao(instancia);
    } catch (const TErroHttp& e) {
        estado.Falhou = TEstadoDaInstancia::TFalha::Conexao;
        estado.Erro = e.Texto();
        return estado;
    }
    try {
        estado.Resultado = LerEstado(resposta, instancia, conta);
    } catch (const std::exception&) {
        // The gateway answered something unreadable: no usable answer, and
        // nothing the operator could act on.
    }
    // A response read without success leaves Resultado empty and Falhou at Nenhuma, so callers see
    // no result and no failure.
    return estado;
}

void InformarFalha(const TEstadoDaInstancia& AEstado)
{
    switch (AEstado.Falhou) {
    case TEstadoDaInstancia::TFalha::Nenhuma: break;
    // Nenhuma shows nothing. An account failure shows its own text as an error, while a connection
    // failure shows only the fixed internet hint.
    case TEstadoDaInstancia::TFalha::Conta: Dialogos().Erro(AEstado.Erro); break;
    case TEstadoDaInstancia::TFalha::Conexao: Dialogos().Mensagem(VerifiqueSuaConexao); break;
    }
}

// Checks the instance and reports any failure in one call, returning only the result.
QString CheckInstance()
{
    const TEstadoDaInstancia estado = ConsultarInstancia();
    InformarFalha(estado);
    return estado.Resultado;
}

QString GenerateQrCode(const QString& AAction)
{
    if (!PrecisaDeQrCode(AAction))
        return QString();
    const QString instancia = GetInstancia();
    try {
        if (AAction == ShowQrCode)
            return Conectar(instancia);
        // CriarSessao creates the instance. A 201 carries the QR code in its own answer, under
        // qrcode.base64 rather than base64.
        const TRespostaRest resposta = CriarInstancia(instancia);
        if (resposta.StatusCode == 201)
            return ParteBase64DoQrCode(LerTexto(resposta, QStringLiteral("qrcode.base64")));
        // 200: the instance exists already and only needs connecting.
        if (resposta.StatusCode == 200)
            return Conectar(instancia);
        return QString();
    } catch (const std::exception&) {
        // No answer, or one without a QR code: the window stays as it is.
        return QString();
    }
}

bool SessaoAberta()
{
    // Only reading the state is guarded here; an exception from the request itself reaches the
    // caller.
    const TRespostaRest resposta = GetEstadoDaConexao(GetInstancia());
    try {
        return resposta.StatusCode == 200 &&
               LerTexto(resposta, QStringLiteral("instance.state")) == QLatin1String("open");
    } catch (const TErro&) {
        // An answer without a state says nothing of a session.
        return false;
    }
}

QString DesconectarSemEnvioEmAndamento(const QString& AInstancia)
{
    TPosseDoCanal::TRecusa recusa;
    // If the channel cannot be taken, a send of WhatsApp messages holds it, and the logout is
    // refused.
    const std::unique_ptr<TPosseDoCanal> posse = TPosseDoCanal::Tomar(CanalWhatsapp, recusa);
    if (!posse)
        return QStringLiteral("O Whatsapp não pode ser desconectado enquanto as mensagens estão sendo enviadas "
                              "(neste ou em outro computador, ou por outra cópia do programa).\r\n"
                              "Aguarde o fim daquele envio ou pare-o antes de desconectar.");
    // The instance is logged out while the channel is held; ownership is given back when posse
    // goes out of scope on return.
    DesconectarInstancia(AInstancia);
    return {};
}

QImage BaixarFotoDePerfil(const QString& AEndereco)
{
    TRequisicaoRest requisicao;
    requisicao.Url = AEndereco;
    const TRespostaRest resposta = ExecutarRequisicao(requisicao);
    // Any status outside 200 to 299 fails; a 304, for example, raises with its code in the text.
    if (resposta.StatusCode < 200 || resposta.StatusCode > 299)
        throw TErro(QStringLiteral("A foto de perfil não pôde ser baixada (HTTP %1).").arg(resposta.StatusCode));
    QImage foto = QImage::fromData(resposta.Conteudo);
    // A success whose body is not an image fails too, so a returned photo is never null.
    if (foto.isNull())
        throw TErro(QStringLiteral("A foto de perfil não é uma imagem."));
    return foto;
}
