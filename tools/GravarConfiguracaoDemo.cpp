// Writes "CONFIG.ini" beside the program for the demo database, the way the
// settings dialog would, unless a database is already configured there.
// Usage: gravar-configuracao-demo <program folder> <database file>
#include "data/Configuracao.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <program folder> <database file>\n", argv[0]);
        return 2;
    }
    DefinirPastaDoExecutavel(QString::fromLocal8Bit(argv[1]));
    try {
        if (!GetDadosArqIni().CaminhoBancoDeDados.isEmpty())
            return 0;
    } catch (const std::exception&) {
        // A garbled file is the operator's to mend in the settings dialog.
        return 0;
    }
    DadosArqIni dados;
    dados.CaminhoBancoDeDados = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    dados.TipoDeConexao = 0;
    dados.Usuario = QStringLiteral("SYSDBA");
    dados.Senha = QStringLiteral("masterkey");
    try {
        SetDadosArqIni(dados);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", TextoDoErro(e).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
