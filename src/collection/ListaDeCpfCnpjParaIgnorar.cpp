#include "collection/ListaDeCpfCnpjParaIgnorar.h"

#include "collection/SemBrancosNoFim.h"
#include "platform/Caminhos.h"
#include "platform/ClienteFirebird.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Trims both ends of every character up to the blank, control characters included.
QString Aparar(const QString& ATexto)
{
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    while (inicio < fim && ATexto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && ATexto.at(fim - 1).unicode() <= 32)
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

// The entries of the file in file order. A line of blanks between two
// entries stands for an empty CPF/CNPJ; empty lines stand for nothing.
QStringList EntradasDaLista()
{
    const QString texto = LerListaDeCpfCnpj();
    QStringList entradas;
    if (texto.isEmpty())
        return entradas;
    static const QRegularExpression quebra(QStringLiteral("[\r\n]"));
    for (const QString& pedaco : Aparar(texto).split(quebra))
        if (!pedaco.isEmpty())
            entradas << Aparar(pedaco);
    return entradas;
}

// An entry as the engine compares it with the column: in WIN1252, where
// what WIN1252 lacks is '?'.
QString ComoOBancoGuarda(const QString& AEntrada)
{
    const QByteArray bytes = CodificarWin1252(AEntrada);
    return DecodificarWin1252(bytes.constData(), bytes.size());
}

} // namespace

QString LerListaDeCpfCnpj()
{
    QFile arquivo(CaminhoNaPastaDoExecutavel(QStringLiteral("CPF_CNPJ.txt")));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QString();
    QString conteudo = QString::fromUtf8(arquivo.readAll());
    if (arquivo.error() != QFileDevice::NoError)
        return QString();
    if (conteudo.startsWith(QChar(0xFEFF)))
        conteudo.remove(0, 1);
    if (conteudo.isEmpty())
        return QString();

    static const QRegularExpression fimDeLinha(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = conteudo.split(fimDeLinha);
    // A final line break ends the last line; it does not start another one.
    if (linhas.last().isEmpty())
        linhas.removeLast();
    QString texto;
    for (const QString& linha : linhas)
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

TListaDeCpfCnpj::TListaDeCpfCnpj()
{
    const QStringList entradas = EntradasDaLista();
    m_todos = entradas.isEmpty();
    m_entradas.reserve(entradas.size());
    for (const QString& entrada : entradas)
        m_entradas.insert(ComoOBancoGuarda(entrada));
}

bool TListaDeCpfCnpj::Admite(const QString& ACpfCnpj, bool ANulo) const
{
    if (m_todos)
        return true;
    if (ANulo)
        return false;
    return m_entradas.contains(SemBrancosNoFim(ACpfCnpj));
}
