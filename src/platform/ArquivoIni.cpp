/*
 * Reads and writes one INI key per call, keeping no state but the path. Each call rereads the
 * whole file as UTF-8 lines and finds the key with Localizar. WriteString then rewrites every line
 * with CR LF endings through QSaveFile, so the old file is replaced only when commit succeeds.
 */
#include "platform/ArquivoIni.h"
#include "platform/Erros.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList LerLinhas(const QString& ACaminho)
{
    QFile f(ACaminho);
    // A missing or unreadable file gives no lines: reads return the default, and a write starts a
    // new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString texto = QString::fromUtf8(f.readAll());
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Drops the empty piece after the final newline, so each rewrite does not add a blank line.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas;
}

bool EhSecao(const QString& ALinha, QString* ANome = nullptr)
{
    const QString t = ALinha.trimmed();
    // Trimmed, so " [Geral] " is a section, and spaces inside the brackets are dropped from the
    // name.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        if (ANome)
            *ANome = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Index of the key's line inside the section, -1 when absent; *fimDaSecao is
// where a new key of the section goes (-1 when the section is missing).
int Localizar(const QStringList& ALinhas, const QString& ASecao, const QString& AChave, int* AFimDaSecao)
{
    bool dentro = false;
    *AFimDaSecao = -1;
    for (int i = 0; i < ALinhas.size(); ++i) {
        QString nome;
        if (EhSecao(ALinhas[i], &nome)) {
            // The next header ends the search, so keys in a later repeat of the same section are
            // never found.
            if (dentro)
                return -1;
            dentro = nome.compare(ASecao, Qt::CaseInsensitive) == 0;
            if (dentro)
                *AFimDaSecao = i + 1;
            continue;
        }
        if (!dentro)
            continue;
        // Blank lines do not move the end, so a new key goes after the last non-blank line of its
        // section.
        if (!ALinhas[i].trimmed().isEmpty())
            *AFimDaSecao = i + 1;
        const int igual = int(ALinhas[i].indexOf(QLatin1Char('=')));
        // igual > 0 ignores lines that start with '=' or have none.
        if (igual > 0 && ALinhas[i].left(igual).trimmed().compare(AChave, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString TArquivoIni::ReadString(const QString& ASecao, const QString& AChave, const QString& APadrao) const
{
    const QStringList linhas = LerLinhas(m_caminho);
    int fim = 0;
    const int i = Localizar(linhas, ASecao, AChave, &fim);
    if (i < 0)
        return APadrao;
    // Takes everything after the first '=' and trims it, e.g. "Chave = a=b " gives "a=b".
    return linhas[i].mid(linhas[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TArquivoIni::WriteString(const QString& ASecao, const QString& AChave, const QString& AValor) const
{
    QStringList linhas = LerLinhas(m_caminho);
    int fim = 0;
    const int i = Localizar(linhas, ASecao, AChave, &fim);
    const QString linha = AChave + QLatin1Char('=') + AValor;
    if (i >= 0) {
        linhas[i] = linha;
    } else if (fim >= 0) {
        linhas.insert(fim, linha);
    } else {
        // A blank line is added before the new section unless the file already ends with one.
        if (!linhas.isEmpty() && !linhas.last().trimmed().isEmpty())
            linhas << QString();
        linhas << QLatin1Char('[') + ASecao + QLatin1Char(']') << linha;
    }

    QSaveFile f(m_caminho);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !f.commit())
        throw TErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(m_caminho, f.errorString()));
}
