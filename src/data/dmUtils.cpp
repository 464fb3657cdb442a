#include "data/dmUtils.h"
#include "platform/Erros.h"

#include <QTreeWidget>
#include <charconv>

TdtmUtils* dtmUtils = nullptr;

namespace {

// An optional sign followed by at least one ASCII digit, nothing else.
bool InteiroEscrito(const QString& ATexto)
{
    qsizetype i = (ATexto.startsWith(QLatin1Char('+')) || ATexto.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (i == ATexto.size())
        return false;
    for (; i < ATexto.size(); ++i)
        if (ATexto[i] < QLatin1Char('0') || ATexto[i] > QLatin1Char('9'))
            return false;
    return true;
}

bool NomeSimples(const QString& ANome)
{
    if (ANome.isEmpty())
        return false;
    for (qsizetype i = 0; i < ANome.size(); ++i) {
        const char16_t c = ANome[i].unicode();
        const bool letra = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digito = (c >= u'0' && c <= u'9') || c == u'$';
        if (!letra && !(i > 0 && digito))
            return false;
    }
    return true;
}

// Appends the number, with a "0" in front when it is below 10. The panels
// write this for every row of a long queue, so nothing is made in between.
void AcrescentarDoisDigitos(QString& ATexto, int AValor)
{
    if (AValor < 10)
        ATexto += QLatin1Char('0');
    char digitos[12];
    const char* fim = std::to_chars(digitos, digitos + sizeof digitos, AValor).ptr;
    ATexto += QLatin1StringView(digitos, fim - digitos);
}

} // namespace

std::optional<QString> TdtmUtils::NumeroSql(const QString& AId)
{
    if (const std::optional<qlonglong> valor = InteiroSql(AId))
        return QString::number(*valor);
    return std::nullopt;
}

std::optional<qlonglong> TdtmUtils::InteiroSql(const QString& AId)
{
    if (!InteiroEscrito(AId))
        return std::nullopt;
    bool ok = false;
    const qlonglong valor = AId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return valor;
}

QString TdtmUtils::NomeSql(const QString& ANome)
{
    if (!NomeSimples(ANome))
        throw TErro(QStringLiteral("Nome de tabela ou coluna inválido: \"%1\"").arg(ANome));
    return ANome;
}

QString TdtmUtils::ConvertNumber(const QString& ANumber)
{
    if (ANumber.size() == 11 && ANumber[2] == QLatin1Char('9'))
        return QStringLiteral("55") + ANumber.left(2) + ANumber.mid(3);
    if (ANumber.size() == 10)
        return QStringLiteral("55") + ANumber;
    return {};
}

QString TdtmUtils::ConvertSegundosToMinutos(int ASegundos)
{
    QString texto;
    AcrescentarDoisDigitos(texto, ASegundos / 60);
    texto += QLatin1Char(':');
    AcrescentarDoisDigitos(texto, ASegundos % 60);
    return texto;
}

bool TdtmUtils::IsNumber(const QString& ANumber)
{
    QString texto = ANumber;
    texto.remove(QLatin1Char('.'));
    if (texto.isEmpty())
        return true;
    if (!InteiroEscrito(texto))
        return false;
    bool ok = false;
    texto.toInt(&ok);
    return ok;
}

bool TdtmUtils::MyContains(const QString& AContain, const QStringList& ALista)
{
    return ALista.contains(AContain, Qt::CaseSensitive);
}

bool TdtmUtils::TemCheckBoxMarcado(const QTreeWidget* ALista)
{
    if (!ALista)
        return false;
    for (int i = 0; i < ALista->topLevelItemCount(); ++i)
        if (ALista->topLevelItem(i)->checkState(0) == Qt::Checked)
            return true;
    return false;
}

TBoletoEmPdf TdtmUtils::GerarPdf(const QString& AId, const QString& ATabela) const
{
    const std::optional<TTituloDaFila> titulo = TituloDaFila(AId, ATabela);
    if (!titulo)
        throw TErroBoleto(QStringLiteral("A mensagem %1 não está mais na fila.").arg(AId));
    return FBoletoPdf.GerarPdf(*titulo);
}
