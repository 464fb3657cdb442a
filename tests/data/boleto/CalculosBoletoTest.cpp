/*
 * Checks the boleto calculations without a database. The tests cover check digits, the due-date
 * factor, the free field, the bar code and typeable line built from a title's data, and the
 * interleaved 2 of 5 encoder. Fixed bar codes and lines supply the expected values, so
 * Modulo11CodigoDeBarras, LinhaDigitavelDoCodigo, FormatarLinhaDigitavel and CalcularBoletoSicoob
 * are measured against figures not produced by this code. Errors are expected as TErro, whose text
 * names the field at fault.
 */
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/DigitosVerificadores.h"
#include "data/boleto/Intercalado2de5.h"
#include "platform/Erros.h"
#include "support/ImpressaoQt.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

QString SemFormato(QString ALinha)
{
    // Strips dots and spaces so the printed 47-digit line (10+11+11+1+14) can be compared with the
    // unformatted one.
    return ALinha.remove(QLatin1Char('.')).remove(QLatin1Char(' '));
}

// Bar codes and typeable lines published in the banks' and FEBRABAN's
// documentation examples (and Sicoob examples of the bank's layout).
struct TExemploPublicado {
    const char* origem;
    const char* codigo;
    const char* linha;
    // False where the example's digit at position 5 does not match its other digits; only that one
    // check is skipped.
    bool digitoGeralConfere = true;
};

const TExemploPublicado kExemplos[] = {
    {"Itaú", "34196166700000123451091234567880057123457000", "34191.09123 34567.880058 71234.570001 6 16670000012345",
     false}, // the manual's example illustrates the line only: its digit 6 is not its digits' (9)
    {"Itaú 2", "34196565500002680161572189766660167451459000",
     "34191.57213 89766.660164 74514.590004 6 56550000268016"},
    {"Bradesco", "99991101200000350007772130530150081897500000",
     "99997.77213 30530.150082 18975.000003 1 10120000035000"},
    {"HSBC", "39998100100000311551111122222500546666666001", "39991.11119 22222.500542 66666.660015 8 10010000031155"},
    {"Caixa", "10491107400000160000001100128701000901200200", "10490.00118 00128.701000 09012.002003 1 10740000016000"},
    {"Sicoob A", "75692780300093015781009501000653215001101001",
     "75691.00956 01000.653210 50011.010019 2 78030009301578"},
    {"Sicoob B", "75699816800093015781306901082819000100107001",
     "75691.30698 01082.819002 01001.070018 9 81680009301578"},
};

} // namespace

TEST(CodigoDeBarras, PublishedExamples)
{
    for (const auto& e : kExemplos) {
        SCOPED_TRACE(e.origem);
        const QString codigo = QString::fromLatin1(e.codigo);
        // The bar code's own check digit (position 5) over the other 43 digits.
        if (e.digitoGeralConfere) {
            // left(4) + mid(5) removes the check digit, leaving the 43 digits it is computed over.
            EXPECT_EQ(Modulo11CodigoDeBarras(codigo.left(4) + codigo.mid(5)), codigo.mid(4, 1).toInt());
        }
        const QString linha = LinhaDigitavelDoCodigo(codigo);
        // Both the raw 47 digits and the formatted form must match.
        EXPECT_EQ(linha, SemFormato(QString::fromUtf8(e.linha)));
        EXPECT_EQ(FormatarLinhaDigitavel(linha), QString::fromUtf8(e.linha));
    }
}

TEST(NossoNumeroSicoob, CheckDigit)
{
    struct TCaso {
        const char* cooperativa;
        const char* beneficiario;
        const char* nosso;
        int digito;
    } casos[] = {
        {"0001", "0000000019", "0000021", 8}, // the bank's own worked example
        {"3069", "0000828190", "0010010", 7}, // from the published bar code "Sicoob B"
        {"4155", "0000101060", "0000515", 8}, // published boleto, our-number 515-8
        {"4327", "0001234567", "0000005", 0}, // remainder 0
        {"4327", "0001234567", "0000009", 0}, // remainder 1
    };
    // Cooperative, beneficiary padded to ten digits and our-number padded to seven all feed the
    // digit. Both the remainder-0 case and the remainder-1 case yield digit 0.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nosso);
        EXPECT_EQ(DigitoNossoNumeroSicoob(QString::fromLatin1(c.cooperativa), QString::fromLatin1(c.beneficiario),
                                          QString::fromLatin1(c.nosso)),
                  c.digito);
    }
}

TEST(BoletoSicoob, CompletePublishedExample)
{
    TDadosBoletoSicoob d;
    d.Carteira = QStringLiteral("1");
    d.Cooperativa = QStringLiteral("3069");
    d.Modalidade = QStringLiteral("01");
    d.CodigoBeneficiario = QStringLiteral("828190");
    d.NossoNumero = QStringLiteral("10010");
    d.Parcela = 1;
    d.Vencimento = QDate(2020, 2, 17);
    d.Valor = 93015.78;
    // The free field traces as 1|3069|01|0828190|00100107|001, that is carteira, cooperativa,
    // modalidade, beneficiary padded to seven, our-number with digit 7, and installment: 25 digits
    // in all. The first 19 digits are 7569, check digit 9, factor 8168 (2020-02-01 is 8152, plus
    // 16 days) and value 0009301578.
    const TBoletoSicoob b = CalcularBoletoSicoob(d);
    EXPECT_EQ(b.NossoNumero, QStringLiteral("0010010-7"));
    EXPECT_EQ(b.CampoLivre, QStringLiteral("1306901082819000100107001"));
    EXPECT_EQ(b.CodigoDeBarras, QStringLiteral("75699816800093015781306901082819000100107001"));
    EXPECT_EQ(FormatarLinhaDigitavel(b.LinhaDigitavel),
              QStringLiteral("75691.30698 01082.819002 01001.070018 9 81680009301578"));
}

// Titles due after the factor restarted; expected values worked out apart
// from this code, by a separate implementation of the same published rules.
TEST(BoletoSicoob, FactorRestartedInTheCode)
{
    struct TCaso {
        QDate vencimento;
        const char* nosso;
        int parcela;
        double valor;
        const char* codigo;
    } casos[] = {
        {QDate(2025, 3, 10), "1300", 1, 123.45, "75698101600000123451432701123456700013009001"},
        {QDate(2025, 2, 21), "1301", 2, 99.90, "75698999900000099901432701123456700013016002"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        TDadosBoletoSicoob d;
        d.Carteira = QStringLiteral("1");
        d.Cooperativa = QStringLiteral("4327");
        // Given as 1, the modalidade still appears as 01 in the free field, as the digits 432701
        // in both expected codes show.
        d.Modalidade = QStringLiteral("1");
        d.CodigoBeneficiario = QStringLiteral("1234567");
        d.NossoNumero = QString::fromLatin1(c.nosso);
        d.Parcela = c.parcela;
        d.Vencimento = c.vencimento;
        d.Valor = c.valor;
        EXPECT_EQ(CalcularBoletoSicoob(d).CodigoDeBarras, QString::fromLatin1(c.codigo));
    }
}

TEST(DueDateFactor, BeforeAndAfterTheRestart)
{
    // 1997-10-08 is factor 1. The factor reaches 9999 on 2025-02-21, restarts at 1000 the next
    // day, and the second cycle ends at 9999 on 2049-10-13.
    const std::pair<QDate, int> casos[] = {
        {QDate(1997, 10, 8), 1},     {QDate(2000, 7, 3), 1000}, {QDate(2000, 7, 4), 1001},  {QDate(2002, 5, 1), 1667},
        {QDate(2012, 12, 2), 5535},  {QDate(2020, 2, 1), 8152}, {QDate(2025, 2, 21), 9999}, {QDate(2025, 2, 22), 1000},
        {QDate(2025, 2, 23), 1001},  {QDate(2025, 3, 1), 1007}, {QDate(2026, 1, 1), 1313},  {QDate(2030, 1, 1), 2774},
        {QDate(2049, 10, 13), 9999},
    };
    for (const auto& [data, fator] : casos) {
        SCOPED_TRACE(data.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(FatorDeVencimento(data), fator);
    }
    // A date before the first cycle, a date after the second and an invalid QDate all throw.
    for (const QDate& fora : {QDate(1997, 10, 6), QDate(2049, 10, 14), QDate()})
        EXPECT_THROW(FatorDeVencimento(fora), TErro) << fora.toString(Qt::ISODate).toStdString();
}

TEST(BoletoSicoob, FieldsThatDoNotFitInTheCode)
{
    TDadosBoletoSicoob valido;
    valido.Carteira = QStringLiteral("1");
    valido.Cooperativa = QStringLiteral("4327");
    valido.Modalidade = QStringLiteral("01");
    valido.CodigoBeneficiario = QStringLiteral("1234567");
    // Eight digits pass when the first is a zero; 12345678 in the cases below does not.
    valido.NossoNumero = QStringLiteral("01234567");
    valido.Parcela = 1;
    valido.Vencimento = QDate(2025, 6, 1);
    valido.Valor = 10;
    ASSERT_NO_THROW(CalcularBoletoSicoob(valido));

    struct TCaso {
        const char* nome;
        std::function<void(TDadosBoletoSicoob&)> mudar;
        const char* trecho; // the error names what is wrong
    } casos[] = {
        {"nosso número de 9", [](auto& AD) { AD.NossoNumero = QStringLiteral("123456789"); }, "Nosso número"},
        {"nosso número de 8 sem zero", [](auto& AD) { AD.NossoNumero = QStringLiteral("12345678"); }, "12345678"},
        {"nosso número vazio", [](auto& AD) { AD.NossoNumero = QString(); }, "Nosso número"},
        {"nosso número com letra", [](auto& AD) { AD.NossoNumero = QStringLiteral("12A4"); }, "12A4"},
        {"agência de 5", [](auto& AD) { AD.Cooperativa = QStringLiteral("43270"); }, "Agência"},
        {"código de 8", [](auto& AD) { AD.CodigoBeneficiario = QStringLiteral("12345678"); }, "beneficiário"},
        {"modalidade de 3", [](auto& AD) { AD.Modalidade = QStringLiteral("001"); }, "Modalidade"},
        {"carteira vazia", [](auto& AD) { AD.Carteira = QString(); }, "Carteira"},
        {"parcela 1000", [](auto& AD) { AD.Parcela = 1000; }, "Parcela"},
        {"valor negativo", [](auto& AD) { AD.Valor = -1; }, "Valor"},
        {"valor de 11 dígitos", [](auto& AD) { AD.Valor = 100000000.00; }, "Valor"},
        {"vencimento fora do fator", [](auto& AD) { AD.Vencimento = QDate(2050, 1, 1); }, "Vencimento"},
    };
    // Each case breaks one limit. For the value, 100000000.00 is 10000000000 cents, one digit more
    // than the ten-digit value field; for the installment, 1000 needs four digits.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starts from a copy of the valid data, so each case differs from it in exactly one field.
        TDadosBoletoSicoob d = valido;
        c.mudar(d);
        try {
            CalcularBoletoSicoob(d);
            ADD_FAILURE() << "no error";
        } catch (const TErro& e) {
            // The error text must name the field or repeat the bad value.
            EXPECT_TRUE(e.Texto().contains(QString::fromUtf8(c.trecho))) << e.Texto().toStdString();
        }
    }
}

TEST(Intercalado2de5, RefusesWhatItCannotEncode)
{
    // Interleaved 2 of 5 encodes digits in pairs, so an odd count such as 123 is refused, and so
    // is a letter.
    EXPECT_THROW(LargurasIntercalado2de5(QStringLiteral("123")), TErro);
    EXPECT_THROW(LargurasIntercalado2de5(QStringLiteral("12a4")), TErro);
}
