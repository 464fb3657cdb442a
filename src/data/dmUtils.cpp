#include "data/dmUtils.h"
#include "platform/TextoSql.h"

#include <QTreeWidget>
#include <charconv>
#include <limits>

TdtmUtils* dtmUtils = nullptr;

namespace {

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
    // A blank makes a word, not a number, though a statement would take it.
    if (texto != texto.trimmed())
        return false;
    const std::optional<qlonglong> valor = InteiroSql(texto);
    return valor && *valor >= std::numeric_limits<int>::min() && *valor <= std::numeric_limits<int>::max();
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
