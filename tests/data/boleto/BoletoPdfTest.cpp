#include "data/BoletoPdf.h"
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/dmUtils.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString Rodar(const QString& APrograma, const QStringList& AArgumentos)
{
    QProcess p;
    p.start(APrograma, AArgumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << APrograma.toStdString() << " did not finish";
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString TextoDoPdf(const QString& APdf)
{
    return Rodar(QStringLiteral("pdftotext"), {APdf, QStringLiteral("-")});
}

// What a real bar-code reader finds on the page rasterised at 200 dpi.
QString CodigosLidos(const QString& APdf, const QString& APasta)
{
    const QString prefixo = QDir(APasta).filePath(QStringLiteral("pagina"));
    Rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                       QStringLiteral("-singlefile"), APdf, prefixo});
    return Rodar(QStringLiteral("zbarimg"),
                 {QStringLiteral("--raw"), QStringLiteral("-q"), prefixo + QStringLiteral(".png")})
        .trimmed();
}

// Warnings raised while a test runs.
class TAvisosCapturados {
public:
    TAvisosCapturados()
    {
        s_avisos.clear();
        m_anterior = qInstallMessageHandler(&Guardar);
    }
    ~TAvisosCapturados() { qInstallMessageHandler(m_anterior); }
    const QStringList& Lista() const { return s_avisos; }

private:
    static void Guardar(QtMsgType ATipo, const QMessageLogContext&, const QString& ATexto)
    {
        if (ATipo == QtWarningMsg)
            s_avisos << ATexto;
    }
    static inline QStringList s_avisos;
    QtMessageHandler m_anterior = nullptr;
};

// The fixture's titles 1001..6001 are due relative to today; their bar codes
// are worked out here from their data with the engine checked elsewhere
// against published examples.
QString CodigoEsperado(const QString& ANosso, int AParcela, const QDate& AVencimento, double AValor)
{
    TDadosBoletoSicoob d;
    d.Carteira = QStringLiteral("1");
    d.Cooperativa = QStringLiteral("4327");
    d.Modalidade = QStringLiteral("01");
    d.CodigoBeneficiario = QStringLiteral("1234567");
    d.NossoNumero = ANosso;
    d.Parcela = AParcela;
    d.Vencimento = AVencimento;
    d.Valor = AValor;
    return CalcularBoletoSicoob(d).CodigoDeBarras;
}

// A title of customer 1 with fixed dates and the stored line given.
void InserirTitulo(TBancoDeTeste& ADb, const QString& ANumero, const QString& AVencimento, const QString& ANosso,
                   const QString& ALinha)
{
    ADb.Executar(QStringLiteral("INSERT INTO np VALUES ('%1', 1, 'MARIA DA SILVA SANTOS', '%2', '2025-01-15', 123.45, "
                                "1, 1, 'A', '%3', '%4', NULL, NULL, NULL, NULL, 1, 1)")
                     .arg(ANumero, AVencimento, ALinha, ANosso));
}

} // namespace

TEST(BoletoPdf, GetDadosPdfReadsTheTitleItsCustomerOperationAndAccount)
{
    TBancoDeTeste db;
    const TCamposPdf d = TBoletoPdf().GetDadosPdf(QStringLiteral("1002"));
    EXPECT_EQ(d.Aceite, QStringLiteral("N"));
    EXPECT_EQ(d.EspecieDoc, QStringLiteral("DM"));
    EXPECT_EQ(d.Carteira, QStringLiteral("1"));
    EXPECT_EQ(d.Agencia, QStringLiteral("4327"));
    EXPECT_EQ(d.AgenciaDig, QStringLiteral("3"));
    EXPECT_EQ(d.Cedente.Codigo, QStringLiteral("123456"));
    EXPECT_EQ(d.Cedente.CodigoDig, QStringLiteral("7"));
    EXPECT_EQ(d.Cedente.Nome, QStringLiteral("COMÉRCIO MOLVARIN LTDA"));
    EXPECT_EQ(d.Cedente.Bairro, QStringLiteral("Centro"));
    EXPECT_EQ(d.Cedente.Cep, QStringLiteral("74000-000"));
    EXPECT_EQ(d.Cedente.Modalidade, QStringLiteral("01"));
    EXPECT_EQ(d.Parcela, 1);
    EXPECT_EQ(d.Parcelat, 1);
    EXPECT_EQ(d.Vencimento, QDate::currentDate());
    EXPECT_EQ(d.DatadeEmissao, QDate::currentDate().addDays(-30));
    EXPECT_DOUBLE_EQ(d.Valor, 200.50);
    EXPECT_EQ(d.Pagador, QStringLiteral("MARIA DA SILVA SANTOS"));
    EXPECT_EQ(d.Multa, QStringLiteral("2,5"));
    EXPECT_EQ(d.JurosDiario, QStringLiteral("0,15"));
    EXPECT_DOUBLE_EQ(d.Desconto, 10);
    EXPECT_EQ(d.Sacado.Logradouro, QStringLiteral("Rua das Flores,"));
    EXPECT_EQ(d.Sacado.NumeroRes, QStringLiteral("100"));
    EXPECT_EQ(d.Sacado.Cidade, QStringLiteral("São Paulo"));
    EXPECT_EQ(d.Sacado.CpfCnpj, QStringLiteral("123.456.789-09"));
    EXPECT_EQ(d.NossoNumero, QStringLiteral("1235"));
    EXPECT_EQ(d.NumeroPromissoria, QStringLiteral("1002"));
    EXPECT_EQ(d.CodCli, QStringLiteral("1"));
    EXPECT_EQ(d.LinhaDigitavel, QStringLiteral("75691432730100123456700000002016100000020050"));
    EXPECT_TRUE(d.MsgProtesto.startsWith(QStringLiteral("Após o vencimento")));
    EXPECT_TRUE(d.Estado.isEmpty());

    // An empty discount is no discount; a title that is not there gives an empty record.
    EXPECT_DOUBLE_EQ(TBoletoPdf().GetDadosPdf(QStringLiteral("1001")).Desconto, 0);
    const TCamposPdf nada = TBoletoPdf().GetDadosPdf(QStringLiteral("9999"));
    EXPECT_TRUE(nada.NumeroPromissoria.isEmpty());
    EXPECT_EQ(nada.Parcela, 0);
    EXPECT_FALSE(nada.Vencimento.isValid());
    // A quote in the number is a value, not SQL.
    EXPECT_TRUE(TBoletoPdf().GetDadosPdf(QStringLiteral("x' or '1'='1")).NumeroPromissoria.isEmpty());
}

TEST(BoletoPdf, PdfCarriesTheDataAndAReadableBarcode)
{
    TBancoDeTeste db;
    const QString nome = TBoletoPdf().GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf"));
    EXPECT_EQ(nome, QStringLiteral("MARIA DA SILVA SANTOS.pdf"));
    const QString pdf = QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));

    const QString codigo = CodigoEsperado(QStringLiteral("1235"), 1, QDate::currentDate(), 200.50);
    EXPECT_EQ(CodigosLidos(pdf, db.Pasta()), codigo);

    const QString texto = TextoDoPdf(pdf);
    for (const QString& esperado : {
             QStringLiteral("MARIA DA SILVA SANTOS (1)"),
             QStringLiteral("COMÉRCIO MOLVARIN LTDA"),
             QStringLiteral("12.345.678/0001-95"),
             QStringLiteral("123.456.789-09"),
             QStringLiteral("Rua das Flores, 100"),
             QStringLiteral("200,50"),
             QStringLiteral("10,00"), // the discount
             QStringLiteral("Após o vencimento cobrar multa de R$ 2,50"),
             QStringLiteral("Juros de R$ 0,15 ao dia"),
             QStringLiteral("Pagável em qualquer banco até o vencimento"),
             QStringLiteral("4327 / 1234567"),
             FormatarLinhaDigitavel(LinhaDigitavelDoCodigo(codigo)),
         })
        EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString();

    // Fonts travel inside the file: every font line of pdffonts says "yes" for embedded.
    const QStringList fontes =
        Rodar(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fontes.isEmpty());
    for (const QString& fonte : fontes)
        EXPECT_TRUE(fonte.contains(QStringLiteral("DejaVu")) && fonte.contains(QStringLiteral(" yes ")))
            << fonte.toStdString();
}

TEST(BoletoPdf, BankLogoBesideTheExecutable)
{
    TBancoDeTeste db;
    const QString pdf = QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf"));
    TBoletoPdf().GerarPdf(QStringLiteral("6001"), QStringLiteral("boleto.pdf"));
    EXPECT_TRUE(TextoDoPdf(pdf).contains(QStringLiteral("Sicoob"))); // no logo: the bank's name
    EXPECT_TRUE(Rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                    .size() <= 2);

    QDir(db.Pasta()).mkdir(QStringLiteral("img"));
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(QDir(db.Pasta()).filePath(QStringLiteral("img/756.bmp"))));
    TBoletoPdf().GerarPdf(QStringLiteral("6001"), QStringLiteral("boleto.pdf"));
    // pdfimages lists two header lines and one line per image: the logo on the stub and on the slip.
    QStringList imagens =
        Rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(imagens.size(), 4);
    EXPECT_EQ(imagens[2].simplified().section(QLatin1Char(' '), 3, 4), QStringLiteral("120 40"));
    EXPECT_FALSE(TextoDoPdf(pdf).contains(QStringLiteral("Sicoob")));

    // A PNG is preferred to the BMP.
    QImage png(60, 20, QImage::Format_RGB32);
    png.fill(Qt::darkGreen);
    ASSERT_TRUE(png.save(QDir(db.Pasta()).filePath(QStringLiteral("img/756.png"))));
    TBoletoPdf().GerarPdf(QStringLiteral("6001"), QStringLiteral("boleto.pdf"));
    imagens =
        Rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(imagens.size(), 4);
    EXPECT_EQ(imagens[2].simplified().section(QLatin1Char(' '), 3, 4), QStringLiteral("60 20"));
}

TEST(BoletoPdf, TwoCallsTwoBoletosEachWithItsOwnBeneficiary)
{
    TBancoDeTeste db;
    db.Executar(
        QStringLiteral("INSERT INTO contasbanco VALUES (2, '3069', '1', 'OUTRA EMPRESA S/A', '98.765.432/0001-98', "
                       "'Av. Central', '9', NULL, 'Setor Sul', 'Anápolis', '75000-000', 'GO')"));
    db.Executar(QStringLiteral("UPDATE np SET id_contasbanco = 2 WHERE numero = '6001'"));
    const QString pdf = QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf"));
    TBoletoPdf boleto;

    boleto.GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf"));
    QString texto = TextoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("COMÉRCIO MOLVARIN LTDA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA EMPRESA")));

    boleto.GerarPdf(QStringLiteral("6001"), QStringLiteral("boleto.pdf"));
    texto = TextoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("OUTRA EMPRESA S/A")));
    EXPECT_TRUE(texto.contains(QStringLiteral("3069 / 1234567")));
    EXPECT_FALSE(texto.contains(QStringLiteral("COMÉRCIO MOLVARIN")));
    EXPECT_FALSE(texto.contains(QStringLiteral("MARIA")));
    // One boleto: one bar code, the second title's.
    const QString lidos = CodigosLidos(pdf, db.Pasta());
    EXPECT_EQ(lidos.split(QLatin1Char('\n')).size(), 1);
    EXPECT_EQ(lidos.mid(19, 5), QStringLiteral("13069")); // wallet and agency open the free field
}

TEST(BoletoPdf, StoredLineDifferentFromTheComputedOneIsRecorded)
{
    TBancoDeTeste db;
    // 7001 stores the very line its data give (due after the factor restart);
    // 1001 of the fixture stores a line that is not its boleto's.
    InserirTitulo(db, QStringLiteral("7001"), QStringLiteral("2025-03-10"), QStringLiteral("1300"),
                  QStringLiteral("75691.43279 01123.456707 00130.090012 8 10160000012345"));
    TAvisosCapturados avisos;
    TBoletoPdf().GerarPdf(QStringLiteral("7001"), QStringLiteral("boleto.pdf"));
    EXPECT_TRUE(avisos.Lista().isEmpty()) << avisos.Lista().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf")))
                    .contains(QStringLiteral("75691.43279 01123.456707 00130.090012 8 10160000012345")));

    TBoletoPdf().GerarPdf(QStringLiteral("1001"), QStringLiteral("boleto.pdf"));
    ASSERT_EQ(avisos.Lista().size(), 1);
    const QString calculada = FormatarLinhaDigitavel(
        LinhaDigitavelDoCodigo(CodigoEsperado(QStringLiteral("1234"), 1, QDate::currentDate().addDays(-10), 150)));
    EXPECT_TRUE(avisos.Lista()[0].contains(QStringLiteral("1001")));
    EXPECT_TRUE(avisos.Lista()[0].contains(QStringLiteral("75691432730100123456700000001018100000015000")));
    EXPECT_TRUE(avisos.Lista()[0].contains(calculada));
    // The PDF carries the computed line.
    EXPECT_TRUE(TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf"))).contains(calculada));
}

TEST(BoletoPdf, EmptyFineInterestAndDiscountAreZero)
{
    TBancoDeTeste db;
    // 4001: no fine, no interest, no discount; its operation's message has no placeholder.
    EXPECT_EQ(TBoletoPdf().GerarPdf(QStringLiteral("4001"), QStringLiteral("boleto.pdf")),
              QStringLiteral("ANA PAULA DOS REIS.pdf"));

    // The same title under the operation whose message uses both.
    db.Executar(QStringLiteral("UPDATE np SET id_operacao = 1 WHERE numero = '4001'"));
    TBoletoPdf().GerarPdf(QStringLiteral("4001"), QStringLiteral("boleto.pdf"));
    const QString texto = TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf")));
    EXPECT_TRUE(texto.contains(QStringLiteral("multa de R$ 0,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Juros de R$ 0,00 ao dia")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Conceder desconto")));
}

TEST(BoletoPdf, TitleWithoutIssueDateComesOutWithTheDateBlank)
{
    TBancoDeTeste db;
    db.Executar(QStringLiteral("UPDATE np SET datemi = NULL WHERE numero = '1002'"));
    EXPECT_EQ(TBoletoPdf().GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf")),
              QStringLiteral("MARIA DA SILVA SANTOS.pdf"));
    const TBoletoImpresso b = MontarBoletoImpresso(TBoletoPdf().GetDadosPdf(QStringLiteral("1002")));
    EXPECT_FALSE(b.DataDocumento.isValid());
    EXPECT_FALSE(b.DataProcessamento.isValid());
    const QString texto = TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf")));
    EXPECT_TRUE(texto.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << "the due date is still there";
}

TEST(BoletoPdf, WhatTheBoletoShows)
{
    TBancoDeTeste db;
    TBoletoPdf boleto;
    // Operation 1 has aceite "N", operation 2 "S"; any value but "N" is accepted.
    EXPECT_FALSE(MontarBoletoImpresso(boleto.GetDadosPdf(QStringLiteral("1002"))).Aceite);
    EXPECT_TRUE(MontarBoletoImpresso(boleto.GetDadosPdf(QStringLiteral("4001"))).Aceite);
    db.Executar(QStringLiteral("UPDATE operacaobol SET aceite = NULL WHERE id = 2"));
    EXPECT_TRUE(MontarBoletoImpresso(boleto.GetDadosPdf(QStringLiteral("4001"))).Aceite);

    const TBoletoImpresso b = MontarBoletoImpresso(boleto.GetDadosPdf(QStringLiteral("1002")));
    EXPECT_EQ(b.Pagador, QStringLiteral("MARIA DA SILVA SANTOS (1)"));
    EXPECT_DOUBLE_EQ(b.Desconto, 10);
    EXPECT_EQ(b.Mensagem, QStringList({QStringLiteral("Após o vencimento cobrar multa de R$ 2,50"),
                                       QStringLiteral("Juros de R$ 0,15 ao dia")}));
    EXPECT_EQ(b.NossoNumero.left(8), QStringLiteral("0001235-"));

    // A zero discount is no discount; a positive one is valid until the due date.
    db.Executar(QStringLiteral("UPDATE np SET vr_desc_venc = 0 WHERE numero = '1002'"));
    EXPECT_LE(MontarBoletoImpresso(boleto.GetDadosPdf(QStringLiteral("1002"))).Desconto, 0);
    db.Executar(QStringLiteral("UPDATE np SET vr_desc_venc = 10 WHERE numero = '1002'"));
    TBoletoPdf().GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf"));
    EXPECT_TRUE(TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf")))
                    .contains(QStringLiteral("Conceder desconto de R$ 10,00 até ") +
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST(BoletoPdf, MoneyWithThousandsSeparatorAndMessageWithTwoDecimals)
{
    TBancoDeTeste db;
    db.Executar(QStringLiteral("UPDATE np SET valor = 123456.78, vr_desc_venc = 1000, vr_multa = 1234.5, "
                               "vrjurosdia = 1500 WHERE numero = '1002'"));
    TBoletoPdf().GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf"));
    const QString texto = TextoDoPdf(QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf")));
    EXPECT_TRUE(texto.contains(QStringLiteral("123.456,78"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("123456,78")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Conceder desconto de R$ 1.000,00 até")));
    // The message's placeholders keep their two-decimal form.
    EXPECT_TRUE(texto.contains(QStringLiteral("Após o vencimento cobrar multa de R$ 1234,50")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Juros de R$ 1500,00 ao dia")));
}

TEST(BoletoPdf, ErrorLeavesNoFileNorCarriesThePreviousTitle)
{
    struct TCaso {
        const char* nome;
        const char* preparo; // SQL run before; empty for none
        const char* numero;
    } casos[] = {
        {"sem título", "", "9999"},
        {"sem operação", "UPDATE np SET id_operacao = 99 WHERE numero = '6001'", "6001"},
        {"sem conta", "UPDATE np SET id_contasbanco = 99 WHERE numero = '6001'", "6001"},
        {"vencimento vazio", "UPDATE np SET datvenc = NULL WHERE numero = '6001'", "6001"},
        {"valor vazio", "UPDATE np SET valor = NULL WHERE numero = '6001'", "6001"},
        {"parcela vazia", "UPDATE np SET parcela = NULL WHERE numero = '6001'", "6001"},
        {"nosso número de 9", "UPDATE np SET nossonumero = '123456789' WHERE numero = '6001'", "6001"},
        {"nosso número de 8", "UPDATE np SET nossonumero = '12345678' WHERE numero = '6001'", "6001"},
        {"código do beneficiário longo", "UPDATE operacaobol SET codcedente = '12345678' WHERE id = 2", "4001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TBancoDeTeste db;
        const QString pdf = QDir(db.Pasta()).filePath(QStringLiteral("boleto.pdf"));
        TBoletoPdf boleto;
        boleto.GerarPdf(QStringLiteral("1002"), QStringLiteral("boleto.pdf"));
        ASSERT_TRUE(QFile::exists(pdf));
        if (*c.preparo)
            db.Executar(QString::fromUtf8(c.preparo));

        EXPECT_THROW(boleto.GerarPdf(QString::fromUtf8(c.numero), QStringLiteral("boleto.pdf")), TErro);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(QDir(db.Pasta()).entryList({QStringLiteral("boleto*")}, QDir::Files), QStringList());

        // The next title's PDF holds that title only.
        boleto.GerarPdf(QStringLiteral("2001"), QStringLiteral("boleto.pdf"));
        const QString texto = TextoDoPdf(pdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO (2)")));
        EXPECT_FALSE(texto.contains(QStringLiteral("MARIA")));
        EXPECT_FALSE(texto.contains(QStringLiteral("CARLOS")));
    }
}

TEST(BoletoPdf, FileThatCannotBeWrittenIsAnError)
{
    TBancoDeTeste db;
    EXPECT_THROW(TBoletoPdf().GerarPdf(QStringLiteral("1002"), QStringLiteral("sem/pasta/boleto.pdf")), TErro);
    EXPECT_FALSE(QDir(db.Pasta()).exists(QStringLiteral("sem")));
}

TEST(BoletoPdf, MissingTitleSaysWhichIsMissing)
{
    TBancoDeTeste db;
    try {
        TBoletoPdf().GerarPdf(QStringLiteral("9999"), QStringLiteral("boleto.pdf"));
        FAIL() << "no error";
    } catch (const TErro& e) {
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("9999"))) << e.Texto().toStdString();
    }
}

TEST(BoletoPdf, QueueRowGetsTheBoletoOfItsOwnInstallment)
{
    TBancoDeTeste db;
    TdtmUtils utils;
    const QString segunda = db.Valor(QStringLiteral("SELECT datvenc FROM np WHERE numero = '2001' AND parcela = 2"));
    db.Executar(QStringLiteral("INSERT INTO mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                               "VALUES (2, '%1', 'False', 'uma_por_vez', '2001')")
                    .arg(segunda));
    const QString id = db.Valor(QStringLiteral("SELECT max(id) FROM mensagens_email"));
    const QString pdf = QDir(db.Pasta()).filePath(QStringLiteral("boleto2.pdf"));

    EXPECT_EQ(TBoletoPdf().GetDadosPdf(QStringLiteral("2001"), segunda).Parcela, 2);
    EXPECT_EQ(TBoletoPdf().GetDadosPdf(QStringLiteral("2001")).Parcela, 1) << "without a row, the first installment";
    EXPECT_EQ(TBoletoPdf().GetDadosPdf(QStringLiteral("2001"), QStringLiteral("01/01/1990")).Parcela, 1);

    utils.GerarPdf(QStringLiteral("2001"), QStringLiteral("boleto2.pdf"), id, QStringLiteral("mensagens_email"));
    const QString texto = TextoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(segunda)) << texto.toStdString();
    const QString primeira = db.Valor(QStringLiteral("SELECT datvenc FROM np WHERE numero = '2001' AND parcela = 1"));
    EXPECT_FALSE(texto.contains(primeira));
}
