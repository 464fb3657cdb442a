#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "support/ImpressaoQt.h"

#include <QTemporaryDir>
#include <atomic>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

std::atomic<int> g_derivacoes = 0;

} // namespace

// Counts the keys the program derives: this test program's own
// PKCS5_PBKDF2_HMAC stands in front of OpenSSL's and hands each call on.
extern "C" int PKCS5_PBKDF2_HMAC(const char* AFrase, int ATamanhoDaFrase, const unsigned char* ASal, int ATamanhoDoSal,
                                 int AIteracoes, const EVP_MD* AResumo, int ATamanhoDaChave, unsigned char* AChave)
{
    using TDerivacao = int (*)(const char*, int, const unsigned char*, int, int, const EVP_MD*, int, unsigned char*);
    static const auto openssl = reinterpret_cast<TDerivacao>(dlsym(RTLD_NEXT, "PKCS5_PBKDF2_HMAC"));
    ++g_derivacoes;
    return openssl(AFrase, ATamanhoDaFrase, ASal, ATamanhoDoSal, AIteracoes, AResumo, ATamanhoDaChave, AChave);
}

// The start reads CONFIG.ini and applies it to the connection before the
// window is first painted: five values to decrypt, each time. Deriving the
// key is slow by design; it is derived once.
TEST(Codec, SettingsDeriveTheKeyOnce)
{
    QTemporaryDir pasta;
    DefinirPastaDoExecutavel(pasta.path());
    TfrmTelaConexao conexao;
    frmTelaConexao = &conexao;
    g_derivacoes = 0;
    SetDadosArqIni({QStringLiteral("/dados/erp.fdb"), QStringLiteral("3050"), QStringLiteral("servidor"), 1,
                    QStringLiteral("SYSDBA"), QStringLiteral("senha")});
    const DadosArqIni dados = GetDadosArqIni();
    SetarDadosNoBanco();
    EXPECT_EQ(dados.Senha, QStringLiteral("senha"));
    EXPECT_EQ(conexao.Banco.Param(QStringLiteral("Database")), QStringLiteral("/dados/erp.fdb"));
    EXPECT_LE(g_derivacoes, 1);
    frmTelaConexao = nullptr;
}

TEST(Codec, EachPassPhraseHasItsOwnKey)
{
    const QString outra = QStringLiteral("outra@frase.com");
    const QString cifrado = Criptografar(QStringLiteral("valor"), outra);
    const QString cifradoComAChave = Criptografar(QStringLiteral("valor"), KeyCript);
    EXPECT_EQ(Descriptografar(cifrado, outra), QStringLiteral("valor"));
    EXPECT_EQ(Descriptografar(cifradoComAChave, KeyCript), QStringLiteral("valor"));
    // Another key either fails the padding check or gives other bytes.
    QString lido;
    try {
        lido = Descriptografar(cifrado, KeyCript);
    } catch (const TErro&) {
    }
    EXPECT_NE(lido, QStringLiteral("valor"));
    EXPECT_EQ(Descriptografar(cifrado, outra), QStringLiteral("valor"));
}
