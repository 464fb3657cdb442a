/*
 * Reads and writes the database connection settings kept in CONFIG.ini beside the executable,
 * under section "Software"; every value but the connection type is stored encrypted with KeyCript.
 * GetDadosArqIni lets the Database key decide whether anything is configured, then reads each key
 * through LerChave, so a missing, undecryptable or out-of-range value becomes one error naming the
 * file and the key. SetDadosArqIni writes the same keys, and SetarDadosNoBanco hands what was read
 * to the connection window.
 */
#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "platform/ArquivoIni.h"
#include "platform/Caminhos.h"
#include "platform/Codec.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <QDir>

namespace {
const QString kSecao = QStringLiteral("Software");
// Default for a missing key; a stored value equal to it also reads as missing.
const QString kNulo = QStringLiteral("NullKey");

// A file that cannot be read as the settings: the operator is told which
// file and how to put it right, then what was wrong with it.
TErro ArquivoDanificado(const QString& AChave, const QString& ADefeito)
{
    return TErro(QStringLiteral("O arquivo de configuração \"%1\" está danificado e a conexão com o banco de dados "
                                "não pôde ser lida. Configure a conexão novamente em \"Configurar Banco de Dados\".\n"
                                "Detalhe: %2: %3")
                     .arg(QDir::toNativeSeparators(CaminhoArquivoIni()), AChave, ADefeito));
}

// What ALer reads of key AChave, or the error that names the file and the key.
template <typename Fn>
auto LerChave(const QString& AChave, Fn&& ALer)
{
    try {
        // Only TErro is rewrapped with the file and key; any other exception passes through
        // unchanged.
        return ALer();
    } catch (const TErro& e) {
        throw ArquivoDanificado(AChave, e.Texto());
    }
}

QString Valor(const TArquivoIni& AIni, const QString& AChave)
{
    const QString valor = AIni.ReadString(kSecao, AChave, kNulo);
    if (valor == kNulo)
        throw TErro(QStringLiteral("a chave não está no arquivo"));
    return valor;
}

QString Decifrado(const TArquivoIni& AIni, const QString& AChave)
{
    // Any TErro from finding or decrypting the key is reported under this key's name.
    return LerChave(AChave, [&] { return Descriptografar(Valor(AIni, AChave), KeyCript); });
}

// One of the types the settings dialog offers.
int TipoDeConexao(const TArquivoIni& AIni)
{
    const QString chave = QStringLiteral("TipoDeConexao");
    return LerChave(chave, [&] {
        const int tipo = StrToInt(Valor(AIni, chave));
        // A stored "3", for instance, raises "3 não é um tipo de conexão (0, 1 ou 2)", wrapped
        // with the file and the key.
        if (tipo < 0 || tipo > 2)
            throw TErro(QStringLiteral("%1 não é um tipo de conexão (0, 1 ou 2)").arg(tipo));
        return tipo;
    });
}

} // namespace

const QString KeyCript = QStringLiteral("cobranca@molv.in");

QString Criptografar(const QString& Texto, const QString& Chave)
{
    return CifrarTexto(Texto, Chave);
}

QString Descriptografar(const QString& TextoCriptografado, const QString& Chave)
{
    return DecifrarTexto(TextoCriptografado, Chave);
}

QString CaminhoArquivoIni()
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("CONFIG.ini"));
}

DadosArqIni GetDadosArqIni()
{
    const TArquivoIni ini(CaminhoArquivoIni());
    DadosArqIni dados;
    const QString database = ini.ReadString(kSecao, QStringLiteral("Database"), kNulo);
    // Only the Database key decides: without it the default record (type 0, empty texts) comes
    // back. With it, every other key must be present and valid, or an error is raised.
    if (database == kNulo)
        return dados;

    // The type is read first, so a bad type is reported before any value is decrypted.
    dados.TipoDeConexao = TipoDeConexao(ini);
    dados.Servidor = Decifrado(ini, QStringLiteral("Servidor"));
    dados.Porta = Decifrado(ini, QStringLiteral("Porta"));
    dados.CaminhoBancoDeDados = Decifrado(ini, QStringLiteral("Database"));
    dados.Usuario = Decifrado(ini, QStringLiteral("Usuario"));
    dados.Senha = Decifrado(ini, QStringLiteral("Senha"));
    return dados;
}

void SetDadosArqIni(const DadosArqIni& ADados)
{
    const TArquivoIni ini(CaminhoArquivoIni());
    ini.WriteString(kSecao, QStringLiteral("Database"), Criptografar(ADados.CaminhoBancoDeDados, KeyCript));
    // Written as a plain number, matching TipoDeConexao, which reads it without decrypting.
    ini.WriteString(kSecao, QStringLiteral("TipoDeConexao"), QString::number(ADados.TipoDeConexao));
    ini.WriteString(kSecao, QStringLiteral("Servidor"), Criptografar(ADados.Servidor, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Porta"), Criptografar(ADados.Porta, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Usuario"), Criptografar(ADados.Usuario, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Senha"), Criptografar(ADados.Senha, KeyCript));
}

void SetarDadosNoBanco()
{
    // With no file or no Database key, the empty record is what gets applied.
    frmTelaConexao->AplicarDados(GetDadosArqIni());
}
