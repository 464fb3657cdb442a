/*
 * Tests the boleto PDF path end to end against the database that TBancoDeTeste sets up.
 * GetDadosPdf reads a title's fields, MontarBoletoImpresso turns them into what is printed, and
 * GerarPdf returns the PDF bytes and a file name. TdtmUtils::GerarPdf does the same from a queue
 * row id and table name. Page text comes from TextoDoPdf, and bar codes, fonts and images come
 * from the Poppler and zbar tools that Rodar runs on a copy in a temporary folder, so those
 * programs must be on the PATH. Expected bar codes come from CalcularBoletoSicoob, so the PDF and
 * the calculation engine must agree.
 */
#include "data/BoletoPdf.h"
#include "data/TelaConexao.h"
#include "data/boleto/BoletoSicoob.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/dmUtils.h"
#include "platform/Erros.h"
#include "support/BancoDeTeste.h"
#include "support/ImpressaoQt.h"
#include "support/TitulosDeTeste.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Starts the program and blocks for up to 60 seconds. A timeout or crash only records a non-fatal
// failure, and whatever standard output was gathered, often nothing, is still returned, so the
// caller's own comparison fails as well. Standard error is never read.
QString Rodar(const QString& APrograma, const QStringList& AArgumentos)
{
    QProcess p;
    p.start(APrograma, AArgumentos);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        ADD_FAILURE() << APrograma.toStdString() << " did not finish";
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The boleto as a file in a folder of the test's own, for the PDF tools.
class TPdfGravado {
public:
    // m_caminho is built from m_pasta.path(). That works only because m_pasta is declared first
    // and is therefore constructed first; swapping the two fields would read the path of an
    // unconstructed QTemporaryDir. The write is checked to have stored every byte of the PDF.
    explicit TPdfGravado(const TBoletoEmPdf& ABoleto) : m_caminho(QDir(m_pasta.path()).filePath("boleto.pdf"))
    {
        QFile arquivo(m_caminho);
        EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly) && arquivo.write(ABoleto.Conteudo) == ABoleto.Conteudo.size());
    }
    const QString& Caminho() const { return m_caminho; }

    // What a real bar-code reader finds on the page rasterised at 200 dpi.
    QString CodigosLidos() const
    {
        // With -singlefile, pdftoppm writes exactly prefix.png with no page-number suffix, which
        // is the name zbarimg is given. --raw prints only the decoded data, one symbol per line,
        // and -q drops the summary. After trimmed(), a page with one bar code therefore yields its
        // 44 digits, and a page with several yields them joined by newlines.
        const QString prefixo = QDir(m_pasta.path()).filePath(QStringLiteral("pagina"));
        Rodar(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                           QStringLiteral("-singlefile"), m_caminho, prefixo});
        return Rodar(QStringLiteral("zbarimg"),
                     {QStringLiteral("--raw"), QStringLiteral("-q"), prefixo + QStringLiteral(".png")})
            .trimmed();
    }

private:
    // Removed with its contents when the object is destroyed, taking the PDF and the rendered page
    // with it.
    QTemporaryDir m_pasta;
    QString m_caminho;
};

// A title of the fixture: customer ACodcli's document ANumero, the
// installment due on AVencimento (the first one without it).
TTituloDaFila Titulo(int ACodcli, const QString& ANumero, const QString& AVencimento = {})
{
    // The customer code becomes its decimal text. An empty due date makes the lookup take the
    // first installment, as QueueRowGetsTheBoletoOfItsOwnInstallment checks.
    return {QString::number(ACodcli), ANumero, AVencimento};
}

// Uses a fresh TBoletoPdf and keeps only the extracted page text; any generation error propagates
// to the caller.
QString TextoDoBoleto(int ACodcli, const QString& ANumero)
{
    return TextoDoPdf(TBoletoPdf().GerarPdf(Titulo(ACodcli, ANumero)).Conteudo);
}

// Warnings raised while a test runs.
class TAvisosCapturados {
public:
    // Clears the shared list first so warnings from an earlier test cannot leak in, then installs
    // the collector and keeps the handler it replaces.
    TAvisosCapturados()
    {
        s_avisos.clear();
        m_anterior = qInstallMessageHandler(&Guardar);
    }
    // Puts the earlier handler back, so messages after the test reach it again.
    ~TAvisosCapturados() { qInstallMessageHandler(m_anterior); }
    const QStringList& Lista() const { return s_avisos; }

private:
    // Only QtWarningMsg is kept. Debug, info, critical and fatal messages are dropped here and are
    // not passed on to the previous handler.
    static void Guardar(QtMsgType ATipo, const QMessageLogContext&, const QString& ATexto)
    {
        if (ATipo == QtWarningMsg)
            s_avisos << ATexto;
    }
    // Static because a Qt message handler is a plain function pointer with no object to write
    // into.
    static inline QStringList s_avisos;
    QtMessageHandler m_anterior = nullptr;
};

// The fixture's titles 1001..6001 are due relative to today; their bar codes
// are worked out here from their data with the engine checked elsewhere
// against published examples.
QString CodigoEsperado(const QString& ANosso, int AParcela, const QDate& AVencimento, double AValor)
{
    // Carteira, cooperativa, modalidade and the seven-digit beneficiary code are fixed; only
    // our-number, installment, due date and value vary per title. For title 1002 the test passes
    // our-number 1235, installment 1, today and 200.50.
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
    // Values are positional, so they must follow the np column order. The issue date 2025-01-15,
    // the value 123.45 and the other literals are the same for every title inserted. The arguments
    // fill %1 number, %2 due date, %3 stored line and %4 our-number, which is why ALinha precedes
    // ANosso. The strings go straight into the SQL, so they must hold no quote.
    ADb.Executar(QStringLiteral("INSERT INTO np VALUES ('%1', 1, 'MARIA DA SILVA SANTOS', '%2', '2025-01-15', 123.45, "
                                "1, 1, 'A', '%3', '%4', NULL, NULL, NULL, NULL, 1, 1)")
                     .arg(ANumero, AVencimento, ALinha, ANosso));
}

} // namespace

TEST(BoletoPdf, GetDadosPdfReadsTheTitleItsCustomerOperationAndAccount)
{
    TBancoDeTeste db;
    // Customer 1's document 1002 with no due date, so its first installment is read.
    const TCamposPdf d = TBoletoPdf().GetDadosPdf(Titulo(1, QStringLiteral("1002")));
    EXPECT_EQ(d.Aceite, QStringLiteral("N"));
    EXPECT_EQ(d.EspecieDoc, QStringLiteral("DM"));
    EXPECT_EQ(d.Carteira, QStringLiteral("1"));
    EXPECT_EQ(d.Agencia, QStringLiteral("4327"));
    EXPECT_EQ(d.AgenciaDig, QStringLiteral("3"));
    // The agency and its digit come back apart. Likewise 123456 plus digit 7 make the seven digits
    // 1234567 that CodigoEsperado uses as the beneficiary code.
    EXPECT_EQ(d.Cedente.Codigo, QStringLiteral("123456"));
    EXPECT_EQ(d.Cedente.CodigoDig, QStringLiteral("7"));
    EXPECT_EQ(d.Cedente.Nome, QStringLiteral("COMÉRCIO MOLVARIN LTDA"));
    EXPECT_EQ(d.Cedente.Bairro, QStringLiteral("Centro"));
    EXPECT_EQ(d.Cedente.Cep, QStringLiteral("74000-000"));
    EXPECT_EQ(d.Cedente.Modalidade, QStringLiteral("01"));
    EXPECT_EQ(d.Parcela, 1);
    EXPECT_EQ(d.Parcelat, 1);
    // Due today and issued 30 days ago, because the fixture's dates are relative to the day of the
    // run.
    EXPECT_EQ(d.Vencimento, QDate::currentDate());
    EXPECT_EQ(d.DatadeEmissao, QDate::currentDate().addDays(-30));
    EXPECT_DOUBLE_EQ(d.Valor, 200.50);
    EXPECT_EQ(d.Pagador, QStringLiteral("MARIA DA SILVA SANTOS"));
    // The fine and the daily interest come back as text with a decimal comma, not as numbers.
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
    EXPECT_EQ(d.LinhaDigitavel, LinhaDigitavelDaAmostra(QStringLiteral("1002")));
    EXPECT_TRUE(d.MsgProtesto.startsWith(QStringLiteral("Após o vencimento")));
    EXPECT_TRUE(d.Estado.isEmpty());

    // An empty discount is no discount.
    EXPECT_DOUBLE_EQ(TBoletoPdf().GetDadosPdf(Titulo(1, QStringLiteral("1001"))).Desconto, 0);
    // A title that is not there gives an empty record: another customer's
    // number, an unknown one, a quote in the number, a code that is no number.
    for (const TTituloDaFila& ausente :
         {Titulo(2, QStringLiteral("1002")), Titulo(1, QStringLiteral("9999")),
          Titulo(1, QStringLiteral("x' or '1'='1")), TTituloDaFila{QStringLiteral("1 or 1=1"), "1002", {}}}) {
        // Labels the failing case as code/number in the GoogleTest output.
        SCOPED_TRACE((ausente.CodCli + "/" + ausente.Numero).toStdString());
        const TCamposPdf nada = TBoletoPdf().GetDadosPdf(ausente);
        // An empty record is recognised by three fields: no number, installment 0 and an invalid
        // due date.
        EXPECT_TRUE(nada.NumeroPromissoria.isEmpty());
        EXPECT_EQ(nada.Parcela, 0);
        EXPECT_FALSE(nada.Vencimento.isValid());
    }
}

TEST(BoletoPdf, PdfCarriesTheDataAndAReadableBarcode)
{
    TBancoDeTeste db;
    // The file name is the payer's name followed by .pdf.
    const TBoletoEmPdf boleto = TBoletoPdf().GerarPdf(Titulo(1, QStringLiteral("1002")));
    EXPECT_EQ(boleto.NomeDoArquivo, QStringLiteral("MARIA DA SILVA SANTOS.pdf"));
    const TPdfGravado pdf(boleto);

    // Expected code for 1002: our-number 1235, installment 1, due today, value 200.50, with the
    // fixed account data.
    const QString codigo = CodigoEsperado(QStringLiteral("1235"), 1, QDate::currentDate(), 200.50);
    // The reader must find exactly that 44-digit code and nothing else on the rendered page.
    EXPECT_EQ(pdf.CodigosLidos(), codigo);

    const QString texto = TextoDoPdf(boleto.Conteudo);
    // Each string must appear in the extracted text. The last one is the typeable line derived
    // from the expected bar code and formatted with dots and spaces, so the printed digits and the
    // printed bars must agree.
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
        Rodar(QStringLiteral("pdffonts"), {pdf.Caminho()}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // pdffonts first prints a header and a dash row, which mid(2) drops. The assertion keeps an
    // empty font list from passing the loop vacuously.
    ASSERT_FALSE(fontes.isEmpty());
    for (const QString& fonte : fontes)
        EXPECT_TRUE(fonte.contains(QStringLiteral("DejaVu")) && fonte.contains(QStringLiteral(" yes ")))
            << fonte.toStdString();
}

TEST(BoletoPdf, BankLogoBesideTheExecutable)
{
    TBancoDeTeste db;
    // Generates the PDF and lists its images afresh on each call, so logo files added later in the
    // test are picked up.
    const auto imagens = [] {
        const TPdfGravado pdf(TBoletoPdf().GerarPdf(Titulo(6, QStringLiteral("6001"))));
        return Rodar(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf.Caminho()})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // With no image file present, the page prints the name where the logo would go.
    EXPECT_TRUE(TextoDoBoleto(6, QStringLiteral("6001")).contains(QStringLiteral("Sicoob"))); // no logo: the name
    // At most the two header lines of pdfimages, meaning no image at all.
    EXPECT_TRUE(imagens().size() <= 2);

    // The test places the logo in an img folder under db.Pasta(), first as a bitmap.
    QDir(db.Pasta()).mkdir(QStringLiteral("img"));
    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    ASSERT_TRUE(logo.save(QDir(db.Pasta()).filePath(QStringLiteral("img/756.bmp"))));
    // pdfimages lists two header lines and one line per image: the logo on the stub and on the slip.
    QStringList lista = imagens();
    ASSERT_EQ(lista.size(), 4);
    // After simplified(), the columns read page, num, type, width, height, so sections 3 to 4 give
    // the image size, which must match the 120 by 40 bitmap.
    EXPECT_EQ(lista[2].simplified().section(QLatin1Char(' '), 3, 4), QStringLiteral("120 40"));
    // Once a logo is drawn, the name no longer appears in the text.
    EXPECT_FALSE(TextoDoBoleto(6, QStringLiteral("6001")).contains(QStringLiteral("Sicoob")));

    // A PNG is preferred to the BMP.
    QImage png(60, 20, QImage::Format_RGB32);
    png.fill(Qt::darkGreen);
    ASSERT_TRUE(png.save(QDir(db.Pasta()).filePath(QStringLiteral("img/756.png"))));
    lista = imagens();
    ASSERT_EQ(lista.size(), 4);
    // A size of 60 by 20 shows that the PNG was embedded even though the BMP is still in the
    // folder.
    EXPECT_EQ(lista[2].simplified().section(QLatin1Char(' '), 3, 4), QStringLiteral("60 20"));
}

TEST(BoletoPdf, TwoCallsTwoBoletosEachWithItsOwnBeneficiary)
{
    TBancoDeTeste db;
    // A second account with a different beneficiary name and agency 3069.
    db.Executar(
        QStringLiteral("INSERT INTO contasbanco VALUES (2, '3069', '1', 'OUTRA EMPRESA S/A', '98.765.432/0001-98', "
                       "'Av. Central', '9', NULL, 'Setor Sul', 'Anápolis', '75000-000', 'GO')"));
    // Only 6001 moves to account 2; 1002 stays on the first account.
    db.Executar(QStringLiteral("UPDATE np SET id_contasbanco = 2 WHERE numero = '6001'"));
    // One object serves both calls, so any state kept from the first call would show in the
    // second.
    TBoletoPdf boleto;

    QString texto = TextoDoPdf(boleto.GerarPdf(Titulo(1, QStringLiteral("1002"))).Conteudo);
    EXPECT_TRUE(texto.contains(QStringLiteral("COMÉRCIO MOLVARIN LTDA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("OUTRA EMPRESA")));

    const TBoletoEmPdf segundo = boleto.GerarPdf(Titulo(6, QStringLiteral("6001")));
    texto = TextoDoPdf(segundo.Conteudo);
    EXPECT_TRUE(texto.contains(QStringLiteral("OUTRA EMPRESA S/A")));
    // The agency comes from account 2, while the code after the slash is still 1234567.
    EXPECT_TRUE(texto.contains(QStringLiteral("3069 / 1234567")));
    EXPECT_FALSE(texto.contains(QStringLiteral("COMÉRCIO MOLVARIN")));
    EXPECT_FALSE(texto.contains(QStringLiteral("MARIA")));
    // One boleto: one bar code, the second title's.
    const QString lidos = TPdfGravado(segundo).CodigosLidos();
    // One line of reader output means one bar code on the page.
    EXPECT_EQ(lidos.split(QLatin1Char('\n')).size(), 1);
    // The first 19 digits are 3 for the bank, 1 for the currency, 1 check digit, 4 for the factor
    // and 10 for the value (3+1+1+4+10), so offset 19 is the first digit of the free field.
    EXPECT_EQ(lidos.mid(19, 5), QStringLiteral("13069")); // wallet and agency open the free field
}

// Each boleto of the sample data stores the line its PDF shows, so the text a
// customer receives and the PDF agree, and a send warns of nothing.
TEST(BoletoPdf, EverySampleTitleStoresTheLineOfItsOwnBoleto)
{
    TBancoDeTeste db;
    // Only titles with a stored line are read, ordered so that the list of visited titles is
    // deterministic.
    TResultado r = db.Conexao().QryResult(
        QStringLiteral("select codcli, numero, parcela, datvenc, linhadigitavel from np where linhadigitavel <> '' "
                       "order by numero, parcela"));
    QStringList titulos;
    // Installed before any generation, so warnings from GetDadosPdf and GerarPdf are both caught.
    TAvisosCapturados avisos;
    for (const QStringList& t : r.Linhas()) {
        // The row columns are codcli, numero, parcela, datvenc and linhadigitavel. Passing the due
        // date makes the lookup pick the installment with that date rather than the first.
        const TTituloDaFila titulo{t[0], t[1], t[3]};
        titulos << t[1] + QLatin1Char('/') + t[2];
        SCOPED_TRACE(titulos.last().toStdString());
        // The line computed from the title's data must equal the stored text exactly, formatting
        // included.
        EXPECT_EQ(MontarBoletoImpresso(TBoletoPdf().GetDadosPdf(titulo)).LinhaDigitavel, t[4]);
        // Called only for the warnings it may raise; the PDF itself is discarded.
        TBoletoPdf().GerarPdf(titulo);
    }
    // Pins the set of sample titles, so adding or removing a title in the sample data changes this
    // list.
    EXPECT_EQ(titulos, (QStringList{"1001/1", "1002/1", "2001/1", "2001/2", "4002/2", "5001/1", "6001/1"}));
    EXPECT_TRUE(avisos.Lista().isEmpty()) << avisos.Lista().join(QLatin1Char('\n')).toStdString();
}

TEST(BoletoPdf, StoredLineDifferentFromTheComputedOneIsRecorded)
{
    TBancoDeTeste db;
    // 7001 stores the very line its data give (due after the factor restart);
    // 1001 stores its 44-digit bar code where its line belongs.
    InserirTitulo(db, QStringLiteral("7001"), QStringLiteral("2025-03-10"), QStringLiteral("1300"),
                  QStringLiteral("75691.43279 01123.456707 00130.090012 8 10160000012345"));
    TAvisosCapturados avisos;
    EXPECT_TRUE(TextoDoBoleto(1, QStringLiteral("7001"))
                    .contains(QStringLiteral("75691.43279 01123.456707 00130.090012 8 10160000012345")));
    // A stored line equal to the computed one raises no warning.
    EXPECT_TRUE(avisos.Lista().isEmpty()) << avisos.Lista().join(QLatin1Char('\n')).toStdString();

    // The bar code computed from 1001's own data (our-number 1234, installment 1, due ten days
    // ago, 150.00), stored unformatted in the line column.
    const QString codigo = CodigoEsperado(QStringLiteral("1234"), 1, QDate::currentDate().addDays(-10), 150);
    db.Executar(QStringLiteral("UPDATE np SET linhadigitavel = '%1' WHERE numero = '1001'").arg(codigo));
    const QString texto = TextoDoBoleto(1, QStringLiteral("1001"));
    // A mismatch gives exactly one warning, which names the title, the stored value and the
    // computed line.
    ASSERT_EQ(avisos.Lista().size(), 1);
    const QString calculada = FormatarLinhaDigitavel(LinhaDigitavelDoCodigo(codigo));
    EXPECT_TRUE(avisos.Lista()[0].contains(QStringLiteral("1001")));
    EXPECT_TRUE(avisos.Lista()[0].contains(codigo));
    EXPECT_TRUE(avisos.Lista()[0].contains(calculada));
    // The PDF carries the computed line.
    EXPECT_TRUE(texto.contains(calculada));
}

TEST(BoletoPdf, EmptyFineInterestAndDiscountAreZero)
{
    TBancoDeTeste db;
    // 4001: no fine, no interest, no discount; its operation's message has no placeholder.
    EXPECT_EQ(TBoletoPdf().GerarPdf(Titulo(4, QStringLiteral("4001"))).NomeDoArquivo,
              QStringLiteral("ANA PAULA DOS REIS.pdf"));

    // The same title under the operation whose message uses both.
    db.Executar(QStringLiteral("UPDATE np SET id_operacao = 1 WHERE numero = '4001'"));
    // Under operation 1, empty fine and interest fill the placeholders as 0,00 rather than blank
    // text, and a missing discount prints no discount line.
    const QString texto = TextoDoBoleto(4, QStringLiteral("4001"));
    EXPECT_TRUE(texto.contains(QStringLiteral("multa de R$ 0,00"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Juros de R$ 0,00 ao dia")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Conceder desconto")));
}

TEST(BoletoPdf, TitleWithoutIssueDateComesOutWithTheDateBlank)
{
    TBancoDeTeste db;
    // Only the issue date is cleared; every other field of 1002 stays as it was.
    db.Executar(QStringLiteral("UPDATE np SET datemi = NULL WHERE numero = '1002'"));
    const TBoletoEmPdf boleto = TBoletoPdf().GerarPdf(Titulo(1, QStringLiteral("1002")));
    EXPECT_EQ(boleto.NomeDoArquivo, QStringLiteral("MARIA DA SILVA SANTOS.pdf"));
    const TBoletoImpresso b = MontarBoletoImpresso(TBoletoPdf().GetDadosPdf(Titulo(1, QStringLiteral("1002"))));
    // Both the document date and the processing date stay invalid, so they print blank instead of
    // defaulting to today.
    EXPECT_FALSE(b.DataDocumento.isValid());
    EXPECT_FALSE(b.DataProcessamento.isValid());
    // Today is 1002's due date, so today's date in dd/MM/yyyy must still be on the page.
    EXPECT_TRUE(TextoDoPdf(boleto.Conteudo).contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))))
        << "the due date is still there";
}

TEST(BoletoPdf, WhatTheBoletoShows)
{
    TBancoDeTeste db;
    TBoletoPdf boleto;
    // Returns the fields as MontarBoletoImpresso prepares them for printing, read through the
    // shared boleto object.
    const auto impresso = [&](int ACodcli, const char* ANumero) {
        return MontarBoletoImpresso(boleto.GetDadosPdf(Titulo(ACodcli, QString::fromLatin1(ANumero))));
    };
    // Operation 1 has aceite "N", operation 2 "S"; any value but "N" is accepted.
    EXPECT_FALSE(impresso(1, "1002").Aceite);
    EXPECT_TRUE(impresso(4, "4001").Aceite);
    db.Executar(QStringLiteral("UPDATE operacaobol SET aceite = NULL WHERE id = 2"));
    EXPECT_TRUE(impresso(4, "4001").Aceite);

    const TBoletoImpresso b = impresso(1, "1002");
    // The payer is the name followed by the customer code in parentheses.
    EXPECT_EQ(b.Pagador, QStringLiteral("MARIA DA SILVA SANTOS (1)"));
    EXPECT_DOUBLE_EQ(b.Desconto, 10);
    // The operation's message is split into separate lines, with the fine 2,5 shown as 2,50 and
    // the interest as 0,15.
    EXPECT_EQ(b.Mensagem, QStringList({QStringLiteral("Após o vencimento cobrar multa de R$ 2,50"),
                                       QStringLiteral("Juros de R$ 0,15 ao dia")}));
    // Our-number 1235 is zero-padded to seven digits, followed by a dash and then its check digit,
    // which is not compared here.
    EXPECT_EQ(b.NossoNumero.left(8), QStringLiteral("0001235-"));

    // A zero discount is no discount; a positive one is valid until the due date.
    db.Executar(QStringLiteral("UPDATE np SET vr_desc_venc = 0 WHERE numero = '1002'"));
    // EXPECT_LE accepts zero or any negative value as no discount.
    EXPECT_LE(impresso(1, "1002").Desconto, 0);
    db.Executar(QStringLiteral("UPDATE np SET vr_desc_venc = 10 WHERE numero = '1002'"));
    // The discount line carries the amount with two decimals and the due date, which is today for
    // this title.
    EXPECT_TRUE(TextoDoBoleto(1, QStringLiteral("1002"))
                    .contains(QStringLiteral("Conceder desconto de R$ 10,00 até ") +
                              QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

TEST(BoletoPdf, MoneyWithThousandsSeparatorAndMessageWithTwoDecimals)
{
    TBancoDeTeste db;
    // The amounts are chosen to need a thousands separator on the page and to have more than three
    // integer digits in the message.
    db.Executar(QStringLiteral("UPDATE np SET valor = 123456.78, vr_desc_venc = 1000, vr_multa = 1234.5, "
                               "vrjurosdia = 1500 WHERE numero = '1002'"));
    const QString texto = TextoDoBoleto(1, QStringLiteral("1002"));
    // Printed money uses a dot for thousands and a comma for decimals, and the unseparated form
    // must not appear anywhere.
    EXPECT_TRUE(texto.contains(QStringLiteral("123.456,78"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("123456,78")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Conceder desconto de R$ 1.000,00 até")));
    // The message's placeholders keep their two-decimal form.
    EXPECT_TRUE(texto.contains(QStringLiteral("Após o vencimento cobrar multa de R$ 1234,50")));
    // 1500 per day prints as 1500,00, with no thousands separator.
    EXPECT_TRUE(texto.contains(QStringLiteral("Juros de R$ 1500,00 ao dia")));
}

TEST(BoletoPdf, TitleThatMakesNoBoletoIsItsOwnErrorAndNotTheNextOnes)
{
    // Each case makes GerarPdf throw TErroBoleto. The causes are a title not found, a missing
    // operation or account, a NULL needed field, an our-number that is too long or not numeric, or
    // a beneficiary code too long.
    struct TCaso {
        const char* nome;
        const char* preparo; // SQL run before; empty for none
        int codcli;
        const char* numero;
    } casos[] = {
        {"sem título", "", 1, "9999"},
        {"título de outro cliente", "", 2, "1002"},
        {"sem operação", "UPDATE np SET id_operacao = 99 WHERE numero = '6001'", 6, "6001"},
        {"sem conta", "UPDATE np SET id_contasbanco = 99 WHERE numero = '6001'", 6, "6001"},
        {"vencimento vazio", "UPDATE np SET datvenc = NULL WHERE numero = '6001'", 6, "6001"},
        {"valor vazio", "UPDATE np SET valor = NULL WHERE numero = '6001'", 6, "6001"},
        {"parcela vazia", "UPDATE np SET parcela = NULL WHERE numero = '6001'", 6, "6001"},
        {"nosso número de 9", "UPDATE np SET nossonumero = '123456789' WHERE numero = '6001'", 6, "6001"},
        {"nosso número de 8", "UPDATE np SET nossonumero = '12345678' WHERE numero = '6001'", 6, "6001"},
        {"nosso número X", "UPDATE np SET nossonumero = 'X' WHERE numero = '6001'", 6, "6001"},
        {"código do beneficiário longo", "UPDATE operacaobol SET codcedente = '12345678' WHERE id = 2", 4, "4001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new database for each case, so one case's SQL never carries into the next.
        TBancoDeTeste db;
        TBoletoPdf boleto;
        // A successful boleto is made first, so any data it left in the object would show up in
        // the final check.
        boleto.GerarPdf(Titulo(1, QStringLiteral("1002")));
        if (*c.preparo)
            db.Executar(QString::fromUtf8(c.preparo));

        EXPECT_THROW(boleto.GerarPdf(Titulo(c.codcli, QString::fromUtf8(c.numero))), TErroBoleto);

        // The next title's PDF holds that title only.
        const QString texto = TextoDoPdf(boleto.GerarPdf(Titulo(2, QStringLiteral("2001"))).Conteudo);
        // 2001 belongs to customer 2, so only that payer may appear, not the payer of the first
        // boleto or of the failed title.
        EXPECT_TRUE(texto.contains(QStringLiteral("JOÃO D'ÁVILA CONCEIÇÃO (2)")));
        EXPECT_FALSE(texto.contains(QStringLiteral("MARIA")));
        EXPECT_FALSE(texto.contains(QStringLiteral("CARLOS")));
    }
}

TEST(BoletoPdf, MissingTitleSaysWhichIsMissing)
{
    TBancoDeTeste db;
    try {
        // 9999 is not in the fixture.
        TBoletoPdf().GerarPdf(Titulo(1, QStringLiteral("9999")));
        FAIL() << "no error";
    } catch (const TErroBoleto& e) {
        // The message must name the number that was asked for.
        EXPECT_TRUE(e.Texto().contains(QStringLiteral("9999"))) << e.Texto().toStdString();
    }
}

TEST(BoletoPdf, QueueRowGetsTheBoletoOfItsOwnInstallment)
{
    TBancoDeTeste db;
    TdtmUtils utils;
    // The second installment's due date, as the database returns it. It serves both as the queue
    // row's cobranca and as the title's due date.
    const QString segunda = db.Valor(QStringLiteral("SELECT datvenc FROM np WHERE numero = '2001' AND parcela = 2"));
    db.Executar(QStringLiteral("INSERT INTO mensagens_email (codcli, cobranca, enviado, tipo_da_cobranca, n_documento) "
                               "VALUES (2, '%1', 'False', 'uma_por_vez', '2001')")
                    .arg(segunda));
    // The id of the row just inserted.
    const QString id = db.Valor(QStringLiteral("SELECT max(id) FROM mensagens_email"));

    EXPECT_EQ(TBoletoPdf().GetDadosPdf(Titulo(2, QStringLiteral("2001"), segunda)).Parcela, 2);
    EXPECT_EQ(TBoletoPdf().GetDadosPdf(Titulo(2, QStringLiteral("2001"))).Parcela, 1)
        << "without a due date, the first installment";
    // A date that matches no installment falls back to the first one.
    EXPECT_EQ(TBoletoPdf().GetDadosPdf(Titulo(2, QStringLiteral("2001"), QStringLiteral("01/01/1990"))).Parcela, 1);

    // The row's PDF shows the second installment's due date and not the first's, so the queued row
    // leads to its own installment.
    const QString texto = TextoDoPdf(utils.GerarPdf(id, QStringLiteral("mensagens_email")).Conteudo);
    EXPECT_TRUE(texto.contains(segunda)) << texto.toStdString();
    const QString primeira = db.Valor(QStringLiteral("SELECT datvenc FROM np WHERE numero = '2001' AND parcela = 1"));
    EXPECT_FALSE(texto.contains(primeira));
}

// Two customers' titles with one document number and one due date: each
// queue row's boleto is its own customer's, with that customer's amount.
TEST(BoletoPdf, QueueRowGetsTheBoletoOfItsOwnCustomer)
{
    TBancoDeTeste db;
    TdtmUtils utils;
    // Adds customers 10 and 11, each with a document 8001 due on the same date, worth 15,00 and
    // 16,00 respectively.
    InserirDocumentoDeDoisClientes(db);
    struct TCaso {
        int codcli;
        const char* nome;
        const char* outro;
        const char* valor;
        const char* outroValor;
    };
    // Both queue tables are checked, for each customer in turn, and every iteration queues a new
    // row.
    for (const QString& tabela : {QStringLiteral("mensagens_zap"), QStringLiteral("mensagens_email")})
        for (const TCaso& c : {TCaso{10, "ANTÔNIO PRIMEIRO", "BEATRIZ SEGUNDA", "15,00", "16,00"},
                               TCaso{11, "BEATRIZ SEGUNDA", "ANTÔNIO PRIMEIRO", "16,00", "15,00"}}) {
            SCOPED_TRACE((tabela + " " + QString::number(c.codcli)).toStdString());
            const QString id = EnfileirarTitulo(db, tabela, c.codcli, QStringLiteral("8001"));
            const TBoletoEmPdf boleto = utils.GerarPdf(id, tabela);
            EXPECT_EQ(boleto.NomeDoArquivo, QString::fromUtf8(c.nome) + ".pdf");
            const QString texto = TextoDoPdf(boleto.Conteudo);
            EXPECT_TRUE(texto.contains(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(c.nome)).arg(c.codcli)))
                << texto.toStdString();
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.valor)));
            EXPECT_FALSE(texto.contains(QString::fromUtf8(c.outro)));
            // The other customer's name and amount must both be absent.
            EXPECT_FALSE(texto.contains(QString::fromUtf8(c.outroValor)));
        }
    // An id with no queue row throws instead of producing a boleto.
    EXPECT_THROW(utils.GerarPdf(QStringLiteral("-1"), QStringLiteral("mensagens_zap")), TErroBoleto);
}

// The customer's name as ERP data may hold it: no control character reaches
// the boleto, and its file name is one every system takes.
TEST(BoletoPdf, PayerNameWithoutControlCharactersAndASafeFileName)
{
    TBancoDeTeste db;
    // Adds customers 12 and 13, whose names contain characters that cannot be used as they stand.
    InserirNomesQueNaoSeEnviamComoEstao(db);
    struct TCaso {
        int codcli;
        const char* numero;
        const char* arquivo;
        const char* pagador;
    } casos[] = {
        {12, "8101", "LINHA1 LINHA2 TAB BEL.pdf", "LINHA1 LINHA2 TAB BEL (12)"},
        {13, "8201", "ZÉ D'ÁGUA _ 100% €_X.pdf", "ZÉ D'ÁGUA \\ 100% €_X (13)"},
    };
    // In the first name, the words come out separated by plain spaces. In the second, the
    // backslash kept in the payer becomes an underscore in the file name, while the accents, the
    // apostrophe, % and € stay in both.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.numero);
        const TBoletoEmPdf boleto = TBoletoPdf().GerarPdf(Titulo(c.codcli, QString::fromLatin1(c.numero)));
        EXPECT_EQ(boleto.NomeDoArquivo, QString::fromUtf8(c.arquivo));
        const QString texto = TextoDoPdf(boleto.Conteudo);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.pagador))) << texto.toStdString();
        // Neither bell nor tab may be left in the extracted text.
        for (const QChar controle : {QChar(7), QChar(9)})
            EXPECT_FALSE(texto.contains(controle));
    }
}

// The boleto is made in memory: nothing of a customer's boleto is written
// beside the program, where a crash or a close mid-send would leave it.
TEST(BoletoPdf, NothingIsWrittenBesideTheProgram)
{
    TBancoDeTeste db;
    TdtmUtils utils;
    const QDir pasta(db.Pasta());
    // Lists every entry of the database folder, hidden ones included, before anything is
    // generated.
    const QStringList antes = pasta.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString id = EnfileirarTitulo(db, QStringLiteral("mensagens_email"), 6, QStringLiteral("6001"));

    const TBoletoEmPdf boleto = utils.GerarPdf(id, QStringLiteral("mensagens_email"));
    // The bytes are the PDF itself, beginning with the PDF header, returned in memory.
    EXPECT_TRUE(boleto.Conteudo.startsWith("%PDF-"));
    EXPECT_TRUE(TextoDoPdf(boleto.Conteudo).contains(QStringLiteral("CARLOS O'NEIL (6)")));
    // Makes the next call fail, so an aborted generation is covered too.
    db.Executar(QStringLiteral("UPDATE np SET nossonumero = 'X' WHERE numero = '6001'"));
    EXPECT_THROW(utils.GerarPdf(id, QStringLiteral("mensagens_email")), TErroBoleto);

    // Neither the successful call nor the failed one left a file behind.
    EXPECT_EQ(pasta.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), antes);
}
