#include "data/boleto/BoletoImpresso.h"
#include "data/boleto/CodigoDeBarras.h"
#include "data/boleto/Intercalado2de5.h"
#include "platform/Caminhos.h"
#include "platform/Erros.h"
#include "platform/FormatoBrasileiro.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr int kResolucao = 600;  // dots per inch of the PDF's drawing space
constexpr double kBarraEstreita = 0.33;  // mm; the wide one is three times this
constexpr double kAlturaBarras = 13.0;   // mm
constexpr double kLinha = 7.5;           // mm, height of a labelled box
const QString kFonte = QStringLiteral("DejaVu Sans");
const QString kNomeDoBanco = QStringLiteral("Sicoob");
const QString kBancoComDigito = QStringLiteral("756-0");

QString CaminhoDoLogo()
{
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
    explicit TFolha(QPainter& p) : m_p(p) {}

    static double U(double mm) { return mm * kResolucao / 25.4; }
    static QRectF R(double x, double y, double w, double h) { return QRectF(U(x), U(y), U(w), U(h)); }

    void Fonte(double pontos, bool negrito = false)
    {
        QFont f(kFonte);
        f.setPointSizeF(pontos);
        f.setBold(negrito);
        m_p.setFont(f);
    }

    void Texto(double x, double y, double w, double h, const QString& texto, int alinhamento = Qt::AlignLeft)
    {
        m_p.drawText(R(x, y, w, h), alinhamento | Qt::AlignVCenter | Qt::TextSingleLine, texto);
    }

    // In the largest size up to `pontos` at which the text fits the width.
    void TextoAjustado(double x, double y, double w, double h, const QString& texto, double pontos, int alinhamento)
    {
        Fonte(pontos, true);
        while (pontos > 5 && m_p.fontMetrics().horizontalAdvance(texto) > U(w)) {
            pontos -= 0.25;
            Fonte(pontos, true);
        }
        Texto(x, y, w, h, texto, alinhamento);
    }

    void Retangulo(double x, double y, double w, double h) { m_p.drawRect(R(x, y, w, h)); }
    void LinhaH(double x, double y, double w) { m_p.drawLine(QPointF(U(x), U(y)), QPointF(U(x + w), U(y))); }
    void LinhaV(double x, double y, double h) { m_p.drawLine(QPointF(U(x), U(y)), QPointF(U(x), U(y + h))); }

    // A box with a small label at its top and its value below.
    void Caixa(double x, double y, double w, double h, const QString& rotulo, const QString& valor,
               int alinhamento = Qt::AlignLeft, bool negrito = false)
    {
        Retangulo(x, y, w, h);
        Fonte(5.5);
        Texto(x + 0.8, y + 0.3, w - 1.6, 2.6, rotulo);
        Fonte(7.5, negrito);
        Texto(x + 0.8, y + 2.9, w - 1.6, h - 3.2, valor, alinhamento);
    }

    void Logo(double x, double y, double w, double h, const QImage& logo)
    {
        if (logo.isNull()) {
            Fonte(12, true);
            Texto(x, y, w, h, kNomeDoBanco);
            return;
        }
        const QSizeF tamanho = QSizeF(logo.size()).scaled(QSizeF(U(w), U(h)), Qt::KeepAspectRatio);
        m_p.drawImage(QRectF(QPointF(U(x), U(y) + (U(h) - tamanho.height()) / 2), tamanho), logo);
    }

    // The bar code, its narrow bar kBarraEstreita wide, from (x, y).
    void Barras(double x, double y, const QString& codigo)
    {
        const QList<int> larguras = LargurasIntercalado2de5(codigo);
        double pos = U(x);
        const double estreita = U(kBarraEstreita);
        for (qsizetype i = 0; i < larguras.size(); ++i) {
            const double largura = larguras[i] * estreita;
            if (i % 2 == 0)
                m_p.fillRect(QRectF(pos, U(y), largura, U(kAlturaBarras)), Qt::black);
            pos += largura;
        }
    }

    QPainter& Pintor() { return m_p; }

private:
    QPainter& m_p;
};

QString Parcela(const TBoletoImpresso& b)
{
    return QStringLiteral("%1/%2").arg(b.Parcela).arg(b.TotalParcelas);
}

QString Desconto(const TBoletoImpresso& b)
{
    return b.Desconto > 0 ? FormatarDinheiro(b.Desconto) : QString();
}

// The receipt stub on the left, kept by the payer.
void DesenharCanhoto(TFolha& f, const TBoletoImpresso& b, const QImage& logo, double x, double y, double w)
{
    f.Retangulo(x, y, w, 9);
    f.Logo(x + 1, y + 1, w - 16, 7, logo);
    f.Fonte(10, true);
    f.Texto(x + w - 15, y, 14, 9, kBancoComDigito, Qt::AlignRight);
    y += 9;
    const std::pair<QString, QString> caixas[] = {
        {QStringLiteral("Vencimento"), FormatarData(b.Vencimento)},
        {QStringLiteral("Agência/Código do Beneficiário"), b.AgenciaCodigoBeneficiario},
        {QStringLiteral("Nosso Número"), b.NossoNumero},
        {QStringLiteral("Nº do Documento"), b.NumeroDocumento},
        {QStringLiteral("Parcela"), Parcela(b)},
        {QStringLiteral("(=) Valor do Documento"), FormatarDinheiro(b.Valor)},
        {QStringLiteral("(-) Desconto / Abatimento"), Desconto(b)},
        {QStringLiteral("(+) Mora / Multa"), QString()},
        {QStringLiteral("(=) Valor Cobrado"), QString()},
    };
    for (const auto& [rotulo, valor] : caixas) {
        f.Caixa(x, y, w, kLinha, rotulo, valor, Qt::AlignRight);
        y += kLinha;
    }
    f.Caixa(x, y, w, 13, QStringLiteral("Pagador"), b.Pagador);
    f.Fonte(6, true);
    f.Texto(x, y + 13.5, w, 3, QStringLiteral("Recibo do Pagador"), Qt::AlignRight);
}

// The payment slip (ficha de compensação) on the right, with the bar code.
void DesenharFicha(TFolha& f, const TBoletoImpresso& b, const QImage& logo, double x, double y, double w)
{
    const double direita = 38;         // width of the right-hand column
    const double esquerda = w - direita;
    const double xd = x + esquerda;

    f.LinhaH(x, y + 9, w);
    f.Logo(x + 1, y + 1, 33, 7, logo);
    f.LinhaV(x + 35, y + 2, 7);
    f.Fonte(12, true);
    f.Texto(x + 35, y, 16, 9, kBancoComDigito, Qt::AlignHCenter);
    f.LinhaV(x + 51, y + 2, 7);
    f.TextoAjustado(x + 52, y, w - 52, 9, FormatarLinhaDigitavel(b.LinhaDigitavel), 10, Qt::AlignRight);
    y += 9;

    f.Caixa(x, y, esquerda, kLinha, QStringLiteral("Local de Pagamento"), b.LocalPagamento);
    f.Caixa(xd, y, direita, kLinha, QStringLiteral("Vencimento"), FormatarData(b.Vencimento), Qt::AlignRight, true);
    y += kLinha;

    const double alturaBeneficiario = 10.5;
    f.Retangulo(x, y, esquerda, alturaBeneficiario);
    f.Fonte(5.5);
    f.Texto(x + 0.8, y + 0.3, esquerda - 1.6, 2.6, QStringLiteral("Beneficiário"));
    f.Fonte(7.5);
    f.Texto(x + 0.8, y + 3.0, esquerda - 1.6, 3.6, b.Beneficiario + QStringLiteral(" - CNPJ/CPF: ") + b.BeneficiarioCpfCnpj);
    f.Fonte(6.5);
    f.Texto(x + 0.8, y + 6.7, esquerda - 1.6, 3.2, b.BeneficiarioEndereco);
    f.Caixa(xd, y, direita, alturaBeneficiario, QStringLiteral("Agência/Código do Beneficiário"),
            b.AgenciaCodigoBeneficiario, Qt::AlignRight);
    y += alturaBeneficiario;

    const double c = esquerda / 6;
    f.Caixa(x, y, c * 1.2, kLinha, QStringLiteral("Data do Documento"), FormatarData(b.DataDocumento));
    f.Caixa(x + c * 1.2, y, c * 1.3, kLinha, QStringLiteral("Nº do Documento"), b.NumeroDocumento);
    f.Caixa(x + c * 2.5, y, c, kLinha, QStringLiteral("Espécie Doc."), b.EspecieDoc);
    f.Caixa(x + c * 3.5, y, c * 0.7, kLinha, QStringLiteral("Aceite"), b.Aceite ? QStringLiteral("S") : QStringLiteral("N"));
    f.Caixa(x + c * 4.2, y, c * 1.8, kLinha, QStringLiteral("Data Processamento"), FormatarData(b.DataProcessamento));
    f.Caixa(xd, y, direita, kLinha, QStringLiteral("Nosso Número"), b.NossoNumero, Qt::AlignRight);
    y += kLinha;

    f.Caixa(x, y, c, kLinha, QStringLiteral("Uso do Banco"), QString());
    f.Caixa(x + c, y, c * 0.8, kLinha, QStringLiteral("Carteira"), b.Carteira);
    f.Caixa(x + c * 1.8, y, c * 0.7, kLinha, QStringLiteral("Espécie"), QStringLiteral("R$"));
    f.Caixa(x + c * 2.5, y, c * 1.5, kLinha, QStringLiteral("Quantidade"), QString());
    f.Caixa(x + c * 4, y, c * 2, kLinha, QStringLiteral("Valor"), QString());
    f.Caixa(xd, y, direita, kLinha, QStringLiteral("(=) Valor do Documento"), FormatarDinheiro(b.Valor), Qt::AlignRight, true);
    y += kLinha;

    const double alturaInstrucoes = 5 * kLinha;
    f.Retangulo(x, y, esquerda, alturaInstrucoes);
    f.Fonte(5.5);
    f.Texto(x + 0.8, y + 0.3, esquerda - 1.6, 2.6,
            QStringLiteral("Instruções (Texto de responsabilidade do beneficiário)"));
    QStringList linhas = b.Mensagem;
    if (b.Desconto > 0)
        linhas << QStringLiteral("Conceder desconto de R$ %1 até %2").arg(FormatarDinheiro(b.Desconto), FormatarData(b.Vencimento));
    f.Fonte(7);
    double yl = y + 3.5;
    for (const QString& linha : linhas) {
        if (yl + 3.4 > y + alturaInstrucoes)
            break;
        f.Texto(x + 1.5, yl, esquerda - 3, 3.4, linha);
        yl += 3.4;
    }
    const std::pair<QString, QString> valores[] = {
        {QStringLiteral("(-) Desconto / Abatimento"), Desconto(b)},
        {QStringLiteral("(-) Outras Deduções"), QString()},
        {QStringLiteral("(+) Mora / Multa"), QString()},
        {QStringLiteral("(+) Outros Acréscimos"), QString()},
        {QStringLiteral("(=) Valor Cobrado"), QString()},
    };
    for (const auto& [rotulo, valor] : valores) {
        f.Caixa(xd, y, direita, kLinha, rotulo, valor, Qt::AlignRight);
        y += kLinha;
    }

    f.Retangulo(x, y, w, 13);
    f.Fonte(5.5);
    f.Texto(x + 0.8, y + 0.3, 20, 2.6, QStringLiteral("Pagador"));
    f.Fonte(7.5, true);
    f.Texto(x + 1.5, y + 2.9, w - 3, 3.4, b.Pagador + QStringLiteral(" - CPF/CNPJ: ") + b.PagadorCpfCnpj);
    f.Fonte(7);
    f.Texto(x + 1.5, y + 6.3, w - 3, 3.2, b.PagadorEndereco);
    f.Texto(x + 1.5, y + 9.4, w - 3, 3.2, QStringLiteral("Parcela: ") + Parcela(b));
    y += 13;

    f.Fonte(5.5);
    f.Texto(x, y + 0.3, w, 2.6, QStringLiteral("Autenticação Mecânica - Ficha de Compensação"), Qt::AlignRight);
    f.Barras(x + 5, y + 3.5, b.CodigoDeBarras);
}

}  // namespace

void GravarBoletoPdf(const TBoletoImpresso& b, const QString& caminho)
{
    // Written aside and moved into place only when complete, so that a
    // failure never leaves a partial file under the name.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw TErro(QStringLiteral("Não foi possível gravar o boleto em %1: %2").arg(caminho, arquivo.errorString()));
    {
        QPdfWriter pdf(&arquivo);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(kResolucao);
        pdf.setTitle(QStringLiteral("Boleto ") + b.NumeroDocumento);
        pdf.setCreator(QStringLiteral("Molvarin"));
        QPainter p;
        if (!p.begin(&pdf))
            throw TErro(QStringLiteral("Não foi possível desenhar o boleto em %1.").arg(caminho));
        QPen caneta(Qt::black);
        caneta.setWidthF(TFolha::U(0.2));
        p.setPen(caneta);
        TFolha folha(p);
        const QString caminhoDoLogo = CaminhoDoLogo();
        const QImage logo = caminhoDoLogo.isEmpty() ? QImage() : QImage(caminhoDoLogo);
        DesenharCanhoto(folha, b, logo, 8, 10, 42);
        QPen corte(Qt::black, TFolha::U(0.2), Qt::DashLine);
        p.setPen(corte);
        folha.LinhaV(52.5, 8, 115);
        p.setPen(caneta);
        DesenharFicha(folha, b, logo, 55, 10, 147);
        p.end();
    }
    if (!arquivo.commit())
        throw TErro(QStringLiteral("Não foi possível gravar o boleto em %1: %2").arg(caminho, arquivo.errorString()));
}
