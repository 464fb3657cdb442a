/*
 * Turns the ERP's Sicoob title fields into the bar code and typeable line. Campo checks and
 * zero-pads each field. The our-number's check digit is worked out from cooperative, beneficiary
 * and our-number. The 25-digit free field (carteira 1, cooperative 4, modality 2, beneficiary 7,
 * our-number 7, its digit 1, installment 3) then goes, with due date and amount, to
 * MontarCodigoDeBarras. A bad field raises TErro before anything is built.
 */
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/DigitosVerificadores.h"
#include "platform/Erros.h"

namespace {

// Only the characters 0 to 9 pass; an empty text passes too, so Campo tests emptiness itself.
bool SoDigitos(const QString& ATexto)
{
    for (QChar c : ATexto)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The field padded with zeros on the left to its width in the bar code.
QString Campo(const QString& AValor, int ALargura, const QString& ANome)
{
    // Blanks around the value are dropped before the checks, while the error message quotes the
    // value as given.
    const QString t = AValor.trimmed();
    if (t.isEmpty() || !SoDigitos(t))
        throw TErro(QStringLiteral("%1 do boleto inválido: '%2' (só dígitos).").arg(ANome, AValor));
    if (t.size() > ALargura)
        throw TErro(QStringLiteral("%1 do boleto '%2' maior que %3 dígitos.").arg(ANome, t).arg(ALargura));
    // Example: " 42" with width 4 becomes "0042".
    return t.rightJustified(ALargura, QLatin1Char('0'));
}

} // namespace

TBoletoSicoob CalcularBoletoSicoob(const TDadosBoletoSicoob& AD)
{
    const QString carteira = Campo(AD.Carteira, 1, QStringLiteral("Carteira"));
    const QString cooperativa = Campo(AD.Cooperativa, 4, QStringLiteral("Agência"));
    const QString modalidade = Campo(AD.Modalidade, 2, QStringLiteral("Modalidade"));
    const QString beneficiario = Campo(AD.CodigoBeneficiario, 7, QStringLiteral("Código do beneficiário"));
    // The ERP's our-number may take up to 8 characters, but the bank's field
    // holds 7 digits and the check digit: a wider value would shift the bar code.
    QString nosso = Campo(AD.NossoNumero, 8, QStringLiteral("Nosso número"));
    // After padding to 8, the value fits 7 digits only when its first character is '0': "1234567"
    // becomes "01234567" and then "1234567", while "12345678" is refused.
    if (nosso.front() != u'0')
        throw TErro(QStringLiteral("Nosso número do boleto '%1' maior que 7 dígitos mais o dígito verificador.")
                        .arg(AD.NossoNumero.trimmed()));
    nosso = nosso.mid(1);
    if (AD.Parcela < 0 || AD.Parcela > 999)
        throw TErro(QStringLiteral("Parcela do boleto %1 maior que 3 dígitos.").arg(AD.Parcela));

    // The check digit takes the 7-digit beneficiary widened to 10 digits, while the free field
    // keeps it at 7.
    const int dvNosso = DigitoNossoNumeroSicoob(cooperativa, beneficiario.rightJustified(10, QLatin1Char('0')), nosso);
    TBoletoSicoob b;
    b.NossoNumero = nosso + QLatin1Char('-') + QString::number(dvNosso);
    // The installment goes in as three digits, 5 as "005"; the range check above keeps it within
    // that width.
    b.CampoLivre = carteira + cooperativa + modalidade + beneficiario + nosso + QString::number(dvNosso) +
                   QStringLiteral("%1").arg(AD.Parcela, 3, 10, QLatin1Char('0'));
    b.CodigoDeBarras = MontarCodigoDeBarras(kBancoSicoob, AD.Vencimento, AD.Valor, b.CampoLivre);
    b.LinhaDigitavel = LinhaDigitavelDoCodigo(b.CodigoDeBarras);
    return b;
}
