#include "platform/ArquivoIni.h"
#include "platform/Erros.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList LerLinhas(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

bool EhSecao(const QString& linha, QString* nome = nullptr)
{
    const QString t = linha.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        if (nome)
            *nome = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Index of the key's line inside the section, -1 when absent; *fimDaSecao is
// where a new key of the section goes (-1 when the section is missing).
int Localizar(const QStringList& linhas, const QString& secao, const QString& chave, int* fimDaSecao)
{
    bool dentro = false;
    *fimDaSecao = -1;
    for (int i = 0; i < linhas.size(); ++i) {
        QString nome;
        if (EhSecao(linhas[i], &nome)) {
            if (dentro)
                return -1;
            dentro = nome.compare(secao, Qt::CaseInsensitive) == 0;
            if (dentro)
                *fimDaSecao = i + 1;
            continue;
        }
        if (!dentro)
            continue;
        if (!linhas[i].trimmed().isEmpty())
            *fimDaSecao = i + 1;
        const int igual = int(linhas[i].indexOf(QLatin1Char('=')));
        if (igual > 0 && linhas[i].left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TArquivoIni::ReadString(const QString& secao, const QString& chave, const QString& padrao) const
{
    const QStringList linhas = LerLinhas(m_caminho);
    int fim = 0;
    const int i = Localizar(linhas, secao, chave, &fim);
    if (i < 0)
        return padrao;
    return linhas[i].mid(linhas[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TArquivoIni::WriteString(const QString& secao, const QString& chave, const QString& valor) const
{
    QStringList linhas = LerLinhas(m_caminho);
    int fim = 0;
    const int i = Localizar(linhas, secao, chave, &fim);
    const QString linha = chave + QLatin1Char('=') + valor;
    if (i >= 0) {
        linhas[i] = linha;
    } else if (fim >= 0) {
        linhas.insert(fim, linha);
    } else {
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
            linhas << QString();
        linhas << QLatin1Char('[') + secao + QLatin1Char(']') << linha;
    }

    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 ||
        !f.commit())
        throw TErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_caminho, f.errorString()));
}
