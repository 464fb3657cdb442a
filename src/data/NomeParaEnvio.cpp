#include "data/NomeParaEnvio.h"

#include <QRegularExpression>

namespace {

// Characters to spare for the extension a caller adds, within the 255 that
// file systems allow in one name.
constexpr qsizetype TamanhoMaximoDoNome = 120;

bool Separador(QChar AC)
{
    const QChar::Category categoria = AC.category();
    return categoria == QChar::Other_Control || categoria == QChar::Separator_Line ||
           categoria == QChar::Separator_Paragraph;
}

bool ProibidoEmArquivo(QChar AC)
{
    return QStringView(u"\\/:*?\"<>|").contains(AC);
}

// Windows takes a device name before any extension for the device itself.
QString ForaDeDispositivo(QString ANome)
{
    static const QRegularExpression dispositivo(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(?= *(\\.|$))"),
                                                QRegularExpression::CaseInsensitiveOption);
    return ANome.replace(dispositivo, QStringLiteral("\\1_"));
}

// Without blanks and dots at either end.
QString SemPontasVazias(const QString& ANome)
{
    const auto vazio = [](QChar AC) { return AC == QLatin1Char(' ') || AC == QLatin1Char('.'); };
    qsizetype inicio = 0;
    qsizetype fim = ANome.size();
    while (inicio < fim && vazio(ANome[inicio]))
        ++inicio;
    while (fim > inicio && vazio(ANome[fim - 1]))
        --fim;
    return ANome.mid(inicio, fim - inicio);
}

} // namespace

QString NomeParaEnvio(const QString& ANome)
{
    QString nome;
    nome.reserve(ANome.size());
    bool emSeparador = false;
    for (const QChar c : ANome) {
        if (Separador(c)) {
            if (!emSeparador)
                nome += QLatin1Char(' ');
            emSeparador = true;
            continue;
        }
        emSeparador = false;
        if (c.category() != QChar::Other_Format)
            nome += c;
    }
    return nome;
}

QString NomeDeArquivoParaEnvio(const QString& ANome)
{
    QString nome = NomeParaEnvio(ANome);
    for (QChar& c : nome)
        if (ProibidoEmArquivo(c))
            c = QLatin1Char('_');
    nome = SemPontasVazias(nome);
    if (nome.size() > TamanhoMaximoDoNome) {
        // Never between the two halves of a character outside the BMP.
        nome.truncate(nome[TamanhoMaximoDoNome - 1].isHighSurrogate() ? TamanhoMaximoDoNome - 1 : TamanhoMaximoDoNome);
        nome = SemPontasVazias(nome);
    }
    return nome.isEmpty() ? QStringLiteral("boleto") : ForaDeDispositivo(nome);
}
