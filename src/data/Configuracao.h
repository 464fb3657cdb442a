#pragma once
#include <QString>

// The decrypted settings of "CONFIG.ini". The empty record means that no
// database is configured.
struct DadosArqIni {
    QString CaminhoBancoDeDados;
    QString Porta;
    QString Servidor;
    int TipoDeConexao = 0;
    QString Usuario;
    QString Senha;
};

// The pass phrase of the settings codec.
extern const QString KeyCript;

QString Criptografar(const QString& Texto, const QString& Chave);
QString Descriptografar(const QString& TextoCriptografado, const QString& Chave);

QString CaminhoArquivoIni();
// Reads and decrypts "CONFIG.ini". No file, or no database key, gives the
// empty record; a garbled file raises an error.
DadosArqIni GetDadosArqIni();
// Encrypts and writes the six values; raises an error when the file cannot
// be written.
void SetDadosArqIni(const DadosArqIni& ADados);
// Reads the file and applies it to the connection.
void SetarDadosNoBanco();
