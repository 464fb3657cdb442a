#include "data/Configuracao.h"
#include "data/TelaConexao.h"
#include "platform/ArquivoIni.h"
#include "platform/Caminhos.h"
#include "platform/Codec.h"
#include "platform/FormatoBrasileiro.h"

namespace {
const QString kSecao = QStringLiteral("Software");
const QString kNulo = QStringLiteral("NullKey");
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
    if (database == kNulo)
        return dados;

    dados.TipoDeConexao = StrToInt(ini.ReadString(kSecao, QStringLiteral("TipoDeConexao"), kNulo));
    const QString servidor = ini.ReadString(kSecao, QStringLiteral("Servidor"), kNulo);
    const QString porta = ini.ReadString(kSecao, QStringLiteral("Porta"), kNulo);
    dados.Servidor = servidor.isEmpty() ? QString() : Descriptografar(servidor, KeyCript);
    dados.Porta = porta.isEmpty() ? QString() : Descriptografar(porta, KeyCript);
    dados.CaminhoBancoDeDados = Descriptografar(database, KeyCript);
    dados.Usuario = Descriptografar(ini.ReadString(kSecao, QStringLiteral("Usuario"), kNulo), KeyCript);
    dados.Senha = Descriptografar(ini.ReadString(kSecao, QStringLiteral("Senha"), kNulo), KeyCript);
    return dados;
}

void SetDadosArqIni(const DadosArqIni& ADados)
{
    const TArquivoIni ini(CaminhoArquivoIni());
    ini.WriteString(kSecao, QStringLiteral("Database"), Criptografar(ADados.CaminhoBancoDeDados, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("TipoDeConexao"), QString::number(ADados.TipoDeConexao));
    ini.WriteString(kSecao, QStringLiteral("Servidor"), Criptografar(ADados.Servidor, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Porta"), Criptografar(ADados.Porta, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Usuario"), Criptografar(ADados.Usuario, KeyCript));
    ini.WriteString(kSecao, QStringLiteral("Senha"), Criptografar(ADados.Senha, KeyCript));
}

void SetarDadosNoBanco()
{
    frmTelaConexao->AplicarDados(GetDadosArqIni());
}
