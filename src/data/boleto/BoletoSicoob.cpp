#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/DigitosVerificadores.h"
#include "platform/Erros.h"

namespace {

bool SoDigitos(const QString& texto)
{
    for (QChar c : texto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The field padded with zeros on the left to its width in the bar code.
QString Campo(const QString& valor, int largura, const QString& nome)
{
    const QString t = valor.trimmed();
    if (t.isEmpty() || !SoDigitos(t))
        throw TErro(QStringLiteral("%1 do boleto inválido: '%2' (só dígitos).").arg(nome, valor));
    if (t.size() > largura)
        throw TErro(QStringLiteral("%1 do boleto '%2' maior que %3 dígitos.").arg(nome, t).arg(largura));
    return t.rightJustified(largura, QLatin1Char('0'));
}

}  // namespace

TBoletoSicoob CalcularBoletoSicoob(const TDadosBoletoSicoob& d)
{
    const QString carteira = Campo(d.Carteira, 1, QStringLiteral("Carteira"));
    const QString cooperativa = Campo(d.Cooperativa, 4, QStringLiteral("Agência"));
    const QString modalidade = Campo(d.Modalidade, 2, QStringLiteral("Modalidade"));
    const QString beneficiario = Campo(d.CodigoBeneficiario, 7, QStringLiteral("Código do beneficiário"));
    // The ERP's our-number may take up to 8 characters, but the bank's field
    // holds 7 digits and the check digit: a wider value would shift the bar code.
    QString nosso = Campo(d.NossoNumero, 8, QStringLiteral("Nosso número"));
    if (nosso.front() != u'0')
        throw TErro(QStringLiteral("Nosso número do boleto '%1' maior que 7 dígitos mais o dígito verificador.")
                       .arg(d.NossoNumero.trimmed()));
    nosso = nosso.mid(1);
    if (d.Parcela < 0 || d.Parcela > 999)
        throw TErro(QStringLiteral("Parcela do boleto %1 maior que 3 dígitos.").arg(d.Parcela));

    const int dvNosso = DigitoNossoNumeroSicoob(cooperativa, beneficiario.rightJustified(10, QLatin1Char('0')), nosso);
    TBoletoSicoob b;
    b.NossoNumero = nosso + QLatin1Char('-') + QString::number(dvNosso);
    b.CampoLivre = carteira + cooperativa + modalidade + beneficiario + nosso + QString::number(dvNosso)
        + QStringLiteral("%1").arg(d.Parcela, 3, 10, QLatin1Char('0'));
    b.CodigoDeBarras = MontarCodigoDeBarras(kBancoSicoob, d.Vencimento, d.Valor, b.CampoLivre);
    b.LinhaDigitavel = LinhaDigitavelDoCodigo(b.CodigoDeBarras);
    return b;
}
