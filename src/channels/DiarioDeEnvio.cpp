#include "channels/DiarioDeEnvio.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/TextoSql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <mutex>

namespace {

// What a journal may write: the send's own columns of the two queues.
const QSet<QString> Filas{QStringLiteral("mensagens_zap"), QStringLiteral("mensagens_email")};
const QSet<QString> Colunas{QStringLiteral("enviado"),        QStringLiteral("status_telcel1"),
                            QStringLiteral("status_telcel2"), QStringLiteral("log_erro"),
                            QStringLiteral("log_erro2"),      QStringLiteral("tentativa_de_envio")};

// The channels' journals are read and rewritten whole: one at a time.
std::mutex& MutexDosDiarios()
{
    static std::mutex mutex;
    return mutex;
}

QList<QByteArray> Ler(const QString& ACaminho)
{
    QFile f(ACaminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> linhas;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (!linha.isEmpty())
            linhas.append(linha);
    return linhas;
}

// The whole file written anew and flushed to the disk before it takes the
// old one's place, so it is never found half written. Empty on success.
QString Gravar(const QString& ACaminho, const QList<QByteArray>& ALinhas)
{
    QSaveFile f(ACaminho);
    if (f.open(QIODevice::WriteOnly)) {
        for (const QByteArray& linha : ALinhas)
            f.write(linha + '\n');
        if (f.commit())
            return {};
    }
    return QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2")
        .arg(QDir::toNativeSeparators(ACaminho), f.errorString());
}

QByteArray Linha(const QString& ATabela, const QString& AId, const TDiarioDeEnvio::TColunas& AColunas)
{
    QJsonObject colunas;
    for (const auto& [coluna, valor] : AColunas)
        colunas.insert(coluna, valor);
    return QJsonDocument(QJsonObject{{"tabela", ATabela}, {"id", AId}, {"colunas", colunas}})
        .toJson(QJsonDocument::Compact);
}

// The statement of one line; none for a line that is not one of ours.
std::optional<QString> Comando(const QByteArray& ALinha)
{
    const QJsonObject o = QJsonDocument::fromJson(ALinha).object();
    const QString tabela = o.value(QStringLiteral("tabela")).toString();
    const std::optional<QString> id = NumeroSql(o.value(QStringLiteral("id")).toString());
    const QJsonObject colunas = o.value(QStringLiteral("colunas")).toObject();
    if (!Filas.contains(tabela) || !id || colunas.isEmpty())
        return std::nullopt;
    QStringList atribuicoes;
    for (auto c = colunas.begin(); c != colunas.end(); ++c) {
        if (!Colunas.contains(c.key()) || !c.value().isString())
            return std::nullopt;
        atribuicoes << c.key() + QStringLiteral(" = ") + QuotedStr(c.value().toString());
    }
    return QStringLiteral("update %1 set %2 where id = %3").arg(tabela, atribuicoes.join(QStringLiteral(", ")), *id);
}

// Writes the lines into the database, all or none, then lets the file go.
void GravarNoBanco(const QString& ACaminho, const QList<QByteArray>& ALinhas)
{
    QStringList comandos;
    for (const QByteArray& linha : ALinhas)
        if (const std::optional<QString> comando = Comando(linha))
            comandos << *comando;
    try {
        if (!comandos.isEmpty())
            ExecutarComandos(comandos);
    } catch (const std::exception& e) {
        throw TErroEnvioInterrompido(
            QStringLiteral("O envio parou porque o banco de dados não registrou o que já foi enviado. O registro "
                           "ficou guardado neste computador e será gravado no banco antes de qualquer outro envio, "
                           "para que nada saia duas vezes.\r\n%1")
                .arg(TextoDoErro(e)));
    }
    // Lost only by a crash right here: the lines are then written again, to
    // the same values.
    QFile::remove(ACaminho);
}

} // namespace

TDiarioDeEnvio::TDiarioDeEnvio(const QString& ANomeDoCanal) : m_canal(ANomeDoCanal) {}

QString TDiarioDeEnvio::Arquivo(const QString& ANomeDoCanal)
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("envio-%1.diario").arg(ANomeDoCanal));
}

QString TDiarioDeEnvio::MomentoDaTentativa()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void TDiarioDeEnvio::Registrar(const QString& ATabela, const QString& AId, const TColunas& AColunas)
{
    const QString caminho = Arquivo(m_canal);
    std::lock_guard trava(MutexDosDiarios());
    const QByteArray linha = Linha(ATabela, AId, AColunas);
    if (!Comando(linha))
        throw TErro(QStringLiteral("Registro de envio inválido: %1").arg(QString::fromUtf8(linha)));
    QList<QByteArray> linhas = Ler(caminho);
    linhas.append(linha);
    const QString falhaDoArquivo = Gravar(caminho, linhas);
    GravarNoBanco(caminho, linhas);
    // Written all the same, but a journal that cannot be kept would let the
    // next step that the database misses go twice.
    if (!falhaDoArquivo.isEmpty())
        throw TErroEnvioInterrompido(falhaDoArquivo);
}

void TDiarioDeEnvio::Aplicar()
{
    const QString caminho = Arquivo(m_canal);
    std::lock_guard trava(MutexDosDiarios());
    const QList<QByteArray> linhas = Ler(caminho);
    if (!linhas.isEmpty())
        GravarNoBanco(caminho, linhas);
}
