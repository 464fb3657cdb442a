/*
 * Wraps the shared database object Banco in a widget and passes its queries, commands and
 * connection parameters through. Free functions send every command through the global
 * frmTelaConexao, so that object must exist before any command runs. Its destructor clears the
 * global, so a later call does not reach a destroyed object. AplicarDados rewrites the parameters
 * from saved settings, and BancoIsConnected only checks whether a Database parameter is set.
 */
#include "data/TelaConexao.h"
#include "data/Configuracao.h"

TfrmTelaConexao* frmTelaConexao = nullptr;

TfrmTelaConexao::TfrmTelaConexao(QWidget* AParent) : QWidget(AParent)
{
    setWindowTitle(QStringLiteral("Tela Conexao"));
}

TfrmTelaConexao::~TfrmTelaConexao()
{
    // The global is cleared only when it points at this instance, so destroying another instance
    // leaves the registered one in place.
    if (frmTelaConexao == this)
        frmTelaConexao = nullptr;
}

bool TfrmTelaConexao::BancoIsConnected() const
{
    return !Banco.Param(QStringLiteral("Database")).isEmpty();
}

TResultado TfrmTelaConexao::QryResult(const QString& AConsultaSQL)
{
    return Banco.Consultar(AConsultaSQL);
}

TResultado TfrmTelaConexao::QryResultAlt(const QString& AConsultaSql)
{
    return Banco.Consultar(AConsultaSql);
}

bool TfrmTelaConexao::ExecutarComando(const QString& AComando)
{
    Banco.Executar(AComando);
    // The result is always true, whatever Banco.Executar did.
    return true;
}

void TfrmTelaConexao::ExecutarComandos(const QStringList& AComandos)
{
    Banco.ExecutarJuntos(AComandos);
}

QList<QStringList> TfrmTelaConexao::GetQueryResults(const QString& AConsultaSQL)
{
    return QryResult(AConsultaSQL).Linhas();
}

void TfrmTelaConexao::AplicarDados(const DadosArqIni& ADados)
{
    // Server and Port are only ever added together, Server first.
    if (Banco.TemParam(QStringLiteral("Port"))) {
        Banco.RemoverParam(QStringLiteral("Port"));
        Banco.RemoverParam(QStringLiteral("Server"));
    }
    // Connection type 0 gets no Server or Port, so a local connection keeps neither once the
    // removal above has run. Any other type adds both from the settings.
    if (ADados.TipoDeConexao != 0) {
        Banco.AddParam(QStringLiteral("Server"), ADados.Servidor);
        Banco.AddParam(QStringLiteral("Port"), ADados.Porta);
    }
    Banco.SetParam(QStringLiteral("User_Name"), ADados.Usuario);
    Banco.SetParam(QStringLiteral("Password"), ADados.Senha);
    Banco.SetParam(QStringLiteral("Database"), ADados.CaminhoBancoDeDados);
}

bool ExecutarComando(const QString& AComando)
{
    // Dereferences the global with no check, so it needs frmTelaConexao to be set.
    return frmTelaConexao->ExecutarComando(AComando);
}

void ExecutarComandos(const QStringList& AComandos)
{
    frmTelaConexao->ExecutarComandos(AComandos);
}
