/*
 * Encrypts and decrypts texts with AES-256-CBC under a key derived by PBKDF2-HMAC-SHA256 from a
 * pass phrase. CifrarTexto draws a random IV, has Aplicar encrypt the UTF-8 bytes, and returns
 * Base64 of the IV followed by the cipher text. DecifrarTexto checks the sizes, splits the IV off
 * again and has Aplicar decrypt the rest. Both get their key from ChaveDa, which keeps the last
 * key derived and its pass phrase under a mutex.
 */
#include "platform/Codec.h"
#include "platform/Erros.h"

#include <QByteArray>
#include <memory>
#include <mutex>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

// One AES block. DecifrarTexto reads exactly this many leading bytes back as the IV.
constexpr int kTamanhoIv = 16;
constexpr int kIteracoes = 10000;
const QByteArray kSal = QByteArrayLiteral("Molvarin.CONFIG");

QByteArray DerivarChave(const QString& AFraseSenha)
{
    const QByteArray frase = AFraseSenha.toUtf8();
    QByteArray chave(32, '\0');
    if (PKCS5_PBKDF2_HMAC(frase.constData(), int(frase.size()),
                          reinterpret_cast<const unsigned char*>(kSal.constData()), int(kSal.size()), kIteracoes,
                          EVP_sha256(), int(chave.size()), reinterpret_cast<unsigned char*>(chave.data())) != 1)
        throw TErro(QStringLiteral("Falha ao derivar a chave de criptografia."));
    return chave;
}

// Deriving a key takes milliseconds by design, and the program has one pass
// phrase: its key is derived once and kept.
QByteArray ChaveDa(const QString& AFraseSenha)
{
    static std::mutex mutex;
    static QString frase;
    static QByteArray chave;
    std::lock_guard lock(mutex);
    // A derived key is always 32 bytes, so an empty key means none has been derived yet. A new
    // pass phrase replaces the kept one, so only the last phrase is cached.
    if (chave.isEmpty() || frase != AFraseSenha) {
        chave = DerivarChave(AFraseSenha);
        frase = AFraseSenha;
    }
    return chave;
}

using TContexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

QByteArray Aplicar(bool ACifrar, const QByteArray& AChave, const QByteArray& AIv, const QByteArray& AEntrada)
{
    TContexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                                  reinterpret_cast<const unsigned char*>(AChave.constData()),
                                  reinterpret_cast<const unsigned char*>(AIv.constData()), ACifrar ? 1 : 0) != 1)
        return {};
    // Padding adds at most one 16-byte block, so 32 extra bytes always suffice. For example, 20
    // input bytes cipher to 32; the final resize trims to n1 + n2.
    QByteArray saida(AEntrada.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(saida.data()), &n1,
                         reinterpret_cast<const unsigned char*>(AEntrada.constData()), int(AEntrada.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(saida.data()) + n1, &n2) != 1)
        throw TErro(QStringLiteral("Texto criptografado inválido para esta chave."));
    saida.resize(n1 + n2);
    return saida;
}

} // namespace

QString CifrarTexto(const QString& ATexto, const QString& AFraseSenha)
{
    if (ATexto.isEmpty())
        return {};
    QByteArray iv(kTamanhoIv, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(iv.data()), kTamanhoIv) != 1)
        throw TErro(QStringLiteral("Falha ao gerar o vetor de inicialização."));
    const QByteArray cifrado = Aplicar(true, ChaveDa(AFraseSenha), iv, ATexto.toUtf8());
    // Base64 is plain ASCII, so Latin-1 carries it unchanged.
    return QString::fromLatin1((iv + cifrado).toBase64());
}

QString DecifrarTexto(const QString& ATextoCifrado, const QString& AFraseSenha)
{
    if (ATextoCifrado.isEmpty())
        return {};
    // Trimming tolerates a surrounding newline or spaces. Any invalid Base64 aborts decoding and
    // leaves bytes empty, which the size check below rejects.
    const auto decodificado = QByteArray::fromBase64Encoding(ATextoCifrado.trimmed().toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray bytes = decodificado ? decodificado.decoded : QByteArray();
    // At least the IV plus one whole block is needed, and the cipher text must be whole blocks.
    // For example, 32 bytes pass, while 16 or 40 fail.
    if (bytes.size() <= kTamanhoIv || (bytes.size() - kTamanhoIv) % 16 != 0)
        throw TErro(QStringLiteral("Texto criptografado inválido: \"%1\".").arg(ATextoCifrado.left(40)));
    const QByteArray texto = Aplicar(false, ChaveDa(AFraseSenha), bytes.left(kTamanhoIv), bytes.mid(kTamanhoIv));
    return QString::fromUtf8(texto);
}
