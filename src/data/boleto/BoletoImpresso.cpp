/*
 * Draws a one-page A4 boleto PDF in memory with QPainter: a receipt stub on the left and the
 * compensation slip on the right, with a dashed cut line between them. TFolha turns millimetres
 * into 600 dpi device units and draws boxes, lines, text, the logo and the interleaved 2 of 5 bar
 * code. DesenharCanhoto and DesenharFicha each move down the page, adding each row's height to a
 * running y. DesenharBoletoPdf sets up the writer and the pen, loads the logo when a file exists,
 * draws both parts and returns the bytes.
 */
#include "data/boleto/BoletoImpresso.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/Intercalado2de5.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

namespace {

// U multiplies by this and divides by 25.4, so 1 mm is about 23.6 units.
constexpr int kResolucao = 600;         // dots per inch of the PDF's drawing space
// Barras multiplies each width from LargurasIntercalado2de5 by this.
constexpr double kBarraEstreita = 0.33; // mm; the wide one is three times this
constexpr double kAlturaBarras = 13.0;  // mm
constexpr double kLinha = 7.5;          // mm, height of a labelled box
const QString kFonte = QStringLiteral("DejaVu Sans");
const QString kNomeDoBanco = QStringLiteral("Sicoob");
const QString kBancoComDigito = QStringLiteral("756-0");

QString CaminhoDoLogo()
{
    // PNG is tried before BMP. An empty result leaves the logo null, and the bank name is written
    // instead.
    for (const char* extensao : {".png", ".bmp"}) {
        const QString caminho = CaminhoNaPastaDoExecutavel(QStringLiteral("img/756") + QLatin1String(extensao));
        if (QFile::exists(caminho))
            return caminho;
    }
    return {};
}

// Drawing in millimetres on the page.
class TFolha {
public:
    explicit TFolha(QPainter& AP) : m_p(AP) {}

    // Converts millimetres to device units: 25.4 mm (one inch) gives 600, and 0.33 mm gives about
    // 7.8.
    static double U(double AMm) { return AMm * kResolucao / 25.4; }
    static QRectF R(double AX, double AY, double AW, double AH) { return QRectF(U(AX), U(AY), U(AW), U(AH)); }

    void Fonte(double APontos, bool ANegrito = false)
    {
        QFont f(kFonte);
        f.setPointSizeF(APontos);
        f.setBold(ANegrito);
        m_p.setFont(f);
    }

    void Texto(double AX, double AY, double AW, double AH, const QString& ATexto, int AAlinhamento = Qt::AlignLeft)
    {
        // Draws one line, centred vertically; text longer than the rectangle is not wrapped.
        m_p.drawText(R(AX, AY, AW, AH), AAlinhamento | Qt::AlignVCenter | Qt::TextSingleLine, ATexto);
    }

    // In the largest size up to `APontos` at which the text fits the width.
    void TextoAjustado(double AX, double AY, double AW, double AH, const QString& ATexto, double APontos,
                       int AAlinhamento)
    {
        Fonte(APontos, true);
        // Shrinks the font in 0.25 pt steps while the text is wider than the box, and stops at 5
        // pt. From 10 pt that takes at most twenty steps, and at 5 pt the text is drawn even if it
        // is still wider.
        while (APontos > 5 && m_p.fontMetrics().horizontalAdvance(ATexto) > U(AW)) {
            APontos -= 0.25;
            Fonte(APontos, true);
        }
        Texto(AX, AY, AW, AH, ATexto, AAlinhamento);
    }

    void Retangulo(double AX, double AY, double AW, double AH) { m_p.drawRect(R(AX, AY, AW, AH)); }
    void LinhaH(double AX, double AY, double AW) { m_p.drawLine(QPointF(U(AX), U(AY)), QPointF(U(AX + AW), U(AY))); }
    void LinhaV(double AX, double AY, double AH) { m_p.drawLine(QPointF(U(AX), U(AY)), QPointF(U(AX), U(AY + AH))); }

    // A box with a small label at its top and its value below.
    void Caixa(double AX, double AY, double AW, double AH, const QString& ARotulo, const QString& AValor,
               int AAlinhamento = Qt::AlignLeft, bool ANegrito = false)
    {
        Retangulo(AX, AY, AW, AH);
        Fonte(5.5);
        // The label takes the top 2.6 mm and the value fills the rest: a 7.5 mm box gives a value
        // area 4.3 mm tall, starting 2.9 mm down.
        Texto(AX + 0.8, AY + 0.3, AW - 1.6, 2.6, ARotulo);
        Fonte(7.5, ANegrito);
        Texto(AX + 0.8, AY + 2.9, AW - 1.6, AH - 3.2, AValor, AAlinhamento);
    }

    void Logo(double AX, double AY, double AW, double AH, const QImage& ALogo)
    {
        // With no logo image, the bank name is written in bold 12 pt instead.
        if (ALogo.isNull()) {
            Fonte(12, true);
            Texto(AX, AY, AW, AH, kNomeDoBanco);
            return;
        }
        // The logo is scaled to fit the box, keeping its proportions, then centred vertically; it
        // stays aligned to the left.
        const QSizeF tamanho = QSizeF(ALogo.size()).scaled(QSizeF(U(AW), U(AH)), Qt::KeepAspectRatio);
        m_p.drawImage(QRectF(QPointF(U(AX), U(AY) + (U(AH) - tamanho.height()) / 2), tamanho), ALogo);
    }

    // The bar code, its narrow bar kBarraEstreita wide, from (x, y).
    void Barras(double AX, double AY, const QString& ACodigo)
    {
        const QList<int> larguras = LargurasIntercalado2de5(ACodigo);
        double pos = U(AX);
        const double estreita = U(kBarraEstreita);
        for (qsizetype i = 0; i < larguras.size(); ++i) {
            const double largura = larguras[i] * estreita;
            // Even indices are bars and odd ones are spaces, so the first width is drawn black. A
            // space only moves the position on.
            if (i % 2 == 0)
                m_p.fillRect(QRectF(pos, U(AY), largura, U(kAlturaBarras)), Qt::black);
            pos += largura;
        }
    }

private:
    QPainter& m_p;
};

QString Parcela(const TBoletoImpresso& AB)
{
    // Installment 2 of 5 gives "2/5".
    return QStringLiteral("%1/%2").arg(AB.Parcela).arg(AB.TotalParcelas);
}

QString Desconto(const TBoletoImpresso& AB)
{
    // A zero or negative discount leaves the box empty.
    return AB.Desconto > 0 ? FormatarDinheiro(AB.Desconto) : QString();
}

// The receipt stub on the left, kept by the payer.
void DesenharCanhoto(TFolha& AF, const TBoletoImpresso& AB, const QImage& ALogo, double AX, double AY, double AW)
{
    // A header row 9 mm high: the logo on the left, and the bank code with its check digit aligned
    // right in the last 15 mm.
    AF.Retangulo(AX, AY, AW, 9);
    AF.Logo(AX + 1, AY + 1, AW - 16, 7, ALogo);
    AF.Fonte(10, true);
    AF.Texto(AX + AW - 15, AY, 14, 9, kBancoComDigito, Qt::AlignRight);
    AY += 9;
    const std::pair<QString, QString> caixas[] = {
        {QStringLiteral("Vencimento"), FormatarData(AB.Vencimento)},
        {QStringLiteral("Agência/Código do Beneficiário"), AB.AgenciaCodigoBeneficiario},
        {QStringLiteral("Nosso Número"), AB.NossoNumero},
        {QStringLiteral("Nº do Documento"), AB.NumeroDocumento},
        {QStringLiteral("Parcela"), Parcela(AB)},
        {QStringLiteral("(=) Valor do Documento"), FormatarDinheiro(AB.Valor)},
        {QStringLiteral("(-) Desconto / Abatimento"), Desconto(AB)},
        {QStringLiteral("(+) Mora / Multa"), QString()},
        {QStringLiteral("(=) Valor Cobrado"), QString()},
    };
    // Nine 7.5 mm boxes are stacked, so the payer box starts 9 + 67.5 = 76.5 mm below the top of
    // the stub.
    for (const auto& [rotulo, valor] : caixas) {
        AF.Caixa(AX, AY, AW, kLinha, rotulo, valor, Qt::AlignRight);
        AY += kLinha;
    }
    AF.Caixa(AX, AY, AW, 13, QStringLiteral("Pagador"), AB.Pagador);
    AF.Fonte(6, true);
    // The caption sits 0.5 mm under the 13 mm payer box.
    AF.Texto(AX, AY + 13.5, AW, 3, QStringLiteral("Recibo do Pagador"), Qt::AlignRight);
}

// The payment slip (ficha de compensação) on the right, with the bar code.
void DesenharFicha(TFolha& AF, const TBoletoImpresso& AB, const QImage& ALogo, double AX, double AY, double AW)
{
    // The left column gets the rest: with the 147 mm width from DesenharBoletoPdf, it is 109 mm.
    const double direita = 38; // width of the right-hand column
    const double esquerda = AW - direita;
    const double xd = AX + esquerda;

    AF.LinhaH(AX, AY + 9, AW);
    AF.Logo(AX + 1, AY + 1, 33, 7, ALogo);
    AF.LinhaV(AX + 35, AY + 2, 7);
    AF.Fonte(12, true);
    AF.Texto(AX + 35, AY, 16, 9, kBancoComDigito, Qt::AlignHCenter);
    AF.LinhaV(AX + 51, AY + 2, 7);
    // The digitable line runs from x + 52 mm to the right edge, starting at 10 pt and shrinking
    // until it fits.
    AF.TextoAjustado(AX + 52, AY, AW - 52, 9, FormatarLinhaDigitavel(AB.LinhaDigitavel), 10, Qt::AlignRight);
    AY += 9;

    AF.Caixa(AX, AY, esquerda, kLinha, QStringLiteral("Local de Pagamento"), AB.LocalPagamento);
    AF.Caixa(xd, AY, direita, kLinha, QStringLiteral("Vencimento"), FormatarData(AB.Vencimento), Qt::AlignRight, true);
    AY += kLinha;

    const double alturaBeneficiario = 10.5;
    AF.Retangulo(AX, AY, esquerda, alturaBeneficiario);
    AF.Fonte(5.5);
    AF.Texto(AX + 0.8, AY + 0.3, esquerda - 1.6, 2.6, QStringLiteral("Beneficiário"));
    AF.Fonte(7.5);
    AF.Texto(AX + 0.8, AY + 3.0, esquerda - 1.6, 3.6,
             AB.Beneficiario + QStringLiteral(" - CNPJ/CPF: ") + AB.BeneficiarioCpfCnpj);
    AF.Fonte(6.5);
    AF.Texto(AX + 0.8, AY + 6.7, esquerda - 1.6, 3.2, AB.BeneficiarioEndereco);
    AF.Caixa(xd, AY, direita, alturaBeneficiario, QStringLiteral("Agência/Código do Beneficiário"),
             AB.AgenciaCodigoBeneficiario, Qt::AlignRight);
    AY += alturaBeneficiario;

    // Divides the left column into sixths. The five boxes in each of the next two rows add up to
    // six sixths: 1.2+1.3+1+0.7+1.8, and 1+0.8+0.7+1.5+2.
    const double c = esquerda / 6;
    AF.Caixa(AX, AY, c * 1.2, kLinha, QStringLiteral("Data do Documento"), FormatarData(AB.DataDocumento));
    AF.Caixa(AX + c * 1.2, AY, c * 1.3, kLinha, QStringLiteral("Nº do Documento"), AB.NumeroDocumento);
    AF.Caixa(AX + c * 2.5, AY, c, kLinha, QStringLiteral("Espécie Doc."), AB.EspecieDoc);
    AF.Caixa(AX + c * 3.5, AY, c * 0.7, kLinha, QStringLiteral("Aceite"),
             AB.Aceite ? QStringLiteral("S") : QStringLiteral("N"));
    AF.Caixa(AX + c * 4.2, AY, c * 1.8, kLinha, QStringLiteral("Data Processamento"),
             FormatarData(AB.DataProcessamento));
    AF.Caixa(xd, AY, direita, kLinha, QStringLiteral("Nosso Número"), AB.NossoNumero, Qt::AlignRight);
    AY += kLinha;

    AF.Caixa(AX, AY, c, kLinha, QStringLiteral("Uso do Banco"), QString());
    AF.Caixa(AX + c, AY, c * 0.8, kLinha, QStringLiteral("Carteira"), AB.Carteira);
    AF.Caixa(AX + c * 1.8, AY, c * 0.7, kLinha, QStringLiteral("Espécie"), QStringLiteral("R$"));
    AF.Caixa(AX + c * 2.5, AY, c * 1.5, kLinha, QStringLiteral("Quantidade"), QString());
    AF.Caixa(AX + c * 4, AY, c * 2, kLinha, QStringLiteral("Valor"), QString());
    AF.Caixa(xd, AY, direita, kLinha, QStringLiteral("(=) Valor do Documento"), FormatarDinheiro(AB.Valor),
             Qt::AlignRight, true);
    AY += kLinha;

    // Five rows tall, so the box matches the five value boxes stacked beside it in the right
    // column.
    const double alturaInstrucoes = 5 * kLinha;
    AF.Retangulo(AX, AY, esquerda, alturaInstrucoes);
    AF.Fonte(5.5);
    AF.Texto(AX + 0.8, AY + 0.3, esquerda - 1.6, 2.6,
             QStringLiteral("Instruções (Texto de responsabilidade do beneficiário)"));
    QStringList linhas = AB.Mensagem;
    // The discount instruction goes after the message lines, so it is the first line dropped when
    // space runs out.
    if (AB.Desconto > 0)
        linhas << QStringLiteral("Conceder desconto de R$ %1 até %2")
                      .arg(FormatarDinheiro(AB.Desconto), FormatarData(AB.Vencimento));
    AF.Fonte(7);
    double yl = AY + 3.5;
    for (const QString& linha : linhas) {
        // A line that would cross the bottom of the box ends the list. After the 3.5 mm label
        // area, 3.4 mm lines leave room for about ten.
        if (yl + 3.4 > AY + alturaInstrucoes)
            break;
        AF.Texto(AX + 1.5, yl, esquerda - 3, 3.4, linha);
        yl += 3.4;
    }
    const std::pair<QString, QString> valores[] = {
        {QStringLiteral("(-) Desconto / Abatimento"), Desconto(AB)},
        {QStringLiteral("(-) Outras Deduções"), QString()},
        {QStringLiteral("(+) Mora / Multa"), QString()},
        {QStringLiteral("(+) Outros Acréscimos"), QString()},
        {QStringLiteral("(=) Valor Cobrado"), QString()},
    };
    // AY has not moved past the instructions, so these five boxes start at their top and fill the
    // same 37.5 mm.
    for (const auto& [rotulo, valor] : valores) {
        AF.Caixa(xd, AY, direita, kLinha, rotulo, valor, Qt::AlignRight);
        AY += kLinha;
    }

    // The payer block spans the full width, including the right column.
    AF.Retangulo(AX, AY, AW, 13);
    AF.Fonte(5.5);
    AF.Texto(AX + 0.8, AY + 0.3, 20, 2.6, QStringLiteral("Pagador"));
    AF.Fonte(7.5, true);
    AF.Texto(AX + 1.5, AY + 2.9, AW - 3, 3.4, AB.Pagador + QStringLiteral(" - CPF/CNPJ: ") + AB.PagadorCpfCnpj);
    AF.Fonte(7);
    AF.Texto(AX + 1.5, AY + 6.3, AW - 3, 3.2, AB.PagadorEndereco);
    AF.Texto(AX + 1.5, AY + 9.4, AW - 3, 3.2, QStringLiteral("Parcela: ") + Parcela(AB));
    AY += 13;

    AF.Fonte(5.5);
    AF.Texto(AX, AY + 0.3, AW, 2.6, QStringLiteral("Autenticação Mecânica - Ficha de Compensação"), Qt::AlignRight);
    // The bars start 5 mm in from the slip's left edge, 3.5 mm below the caption.
    AF.Barras(AX + 5, AY + 3.5, AB.CodigoDeBarras);
}

} // namespace

QByteArray DesenharBoletoPdf(const TBoletoImpresso& AB)
{
    QBuffer pdfEmMemoria;
    pdfEmMemoria.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&pdfEmMemoria);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // With zero margins, the millimetre coordinates are measured from the edge of the paper.
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Must equal kResolucao, which TFolha::U assumes when it converts millimetres.
        pdf.setResolution(kResolucao);
        pdf.setTitle(QStringLiteral("Boleto ") + AB.NumeroDocumento);
        pdf.setCreator(QStringLiteral("Molvarin"));
        QPainter p;
        // If the painter cannot start, TErro is raised with the document number, and no PDF is
        // returned.
        if (!p.begin(&pdf))
            throw TErro(QStringLiteral("Não foi possível desenhar o boleto do título %1.").arg(AB.NumeroDocumento));
        QPen caneta(Qt::black);
        caneta.setWidthF(TFolha::U(0.2));
        p.setPen(caneta);
        TFolha folha(p);
        const QString caminhoDoLogo = CaminhoDoLogo();
        const QImage logo = caminhoDoLogo.isEmpty() ? QImage() : QImage(caminhoDoLogo);
        // The stub starts at x 8 mm and is 42 mm wide, so it ends at 50 mm. The slip starts at 55
        // mm and, at 147 mm wide, ends at 202 mm, inside the 210 mm width of A4.
        DesenharCanhoto(folha, AB, logo, 8, 10, 42);
        QPen corte(Qt::black, TFolha::U(0.2), Qt::DashLine);
        p.setPen(corte);
        // The dashed cut line runs at 52.5 mm, midway in the gap between stub and slip, from 8 mm
        // down for 115 mm.
        folha.LinhaV(52.5, 8, 115);
        // The solid pen is set back so the slip's boxes are not dashed.
        p.setPen(caneta);
        DesenharFicha(folha, AB, logo, 55, 10, 147);
        p.end();
    }
    return pdfEmMemoria.data();
}
