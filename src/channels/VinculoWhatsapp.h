#pragma once
#include <QImage>
#include <QString>

// Linking the operator's WhatsApp account to its gateway instance: the state
// check that every entry to the WhatsApp panel asks first, the QR code that
// links the account, and its profile photo.

// What the state check answers besides a photo address or empty text.
extern const QString CriarSessao;     // "criar_sessao": the gateway does not know the instance
extern const QString ShowQrCode;      // "show_qr_code": the instance exists but is not linked
extern const QString SemFotoDePerfil; // "Sem Foto de Perfil": linked, without a photo

// What the operator reads when the gateway gives no answer.
extern const QString VerifiqueSuaConexao;

// "criar_sessao" or "show_qr_code": the account must be linked by QR code.
bool PrecisaDeQrCode(const QString& AResultado);
// A photo address or "Sem Foto de Perfil": the account is linked.
bool EstaVinculada(const QString& AResultado);

// One state check, without any message box, so that each caller decides how
// often the operator hears of a failure.
struct TEstadoDaInstancia {
    enum class TFalha {
        Nenhuma,
        Conta,   // numero_zap could not be read
        Conexao, // the gateway gave no answer
    };
    // One of the results above, a photo address, or empty when the check has
    // no usable answer.
    QString Resultado;
    TFalha Falhou = TFalha::Nenhuma;
    // The error's own text for a failure.
    QString Erro;
};
TEstadoDaInstancia ConsultarInstancia();

// Tells the operator why a check failed: the database's own error in the
// standard error box, "Verifique sua conexão com a Internet!" for a gateway
// that gave no answer. Nothing when it did not fail. Main thread.
void InformarFalha(const TEstadoDaInstancia& AEstado);

// The state check with its message, on the main thread.
QString CheckInstance();

// The Base64 text of the QR code that links the account, for the action
// "criar_sessao" or "show_qr_code"; empty for any other action and when the
// gateway gives none. An error reading the account is raised.
QString GenerateQrCode(const QString& AAction);

// The check a send makes before each row: true only when the gateway says
// the account's session is open. Raises TErroHttp when the gateway gives no
// answer, and the database's error when the account cannot be read.
bool SessaoAberta();
// What the operator reads when a send stops because the account is not linked.
extern const QString WhatsappDesconectado;

// Logs the account out of the gateway unless a send of WhatsApp messages
// runs here or on another computer, and holds the channel meanwhile so that
// none starts. Returns, in the operator's words, why it did not; empty when
// the request got an answer. Raises TErroHttp when it got none.
QString DesconectarSemEnvioEmAndamento(const QString& AInstancia);

// Downloads the profile photo at AEndereco (http or https; HTTPS peers are
// verified) in any image format Qt reads. Raises TErro with the reason when it
// cannot be downloaded or is not an image.
QImage BaixarFotoDePerfil(const QString& AEndereco);
