/*
 * Paints the program's icons and images in code with QPainter. Each icon function passes a drawing
 * lambda to Desenhar. Desenhar paints that lambda on a transparent 32x32 pixmap with coordinates
 * doubled, so every lambda draws on a 16x16 grid. The two database icons share Cilindro and differ
 * only in colour. Conectado and Marca paint QImages directly, each at its own size.
 */
#include "platform/Icones.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

QIcon Desenhar(const std::function<void(QPainter&)>& ADesenho)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // With the 2x scale, a coordinate of 16 reaches the pixmap's far edge at 32.
    p.scale(2.0, 2.0);
    ADesenho(p);
    // Painting must end before the pixmap becomes the icon's source.
    p.end();
    return QIcon(pixmap);
}

void Cilindro(QPainter& AP, const QColor& ACor)
{
    AP.setPen(QPen(ACor.darker(150), 1));
    AP.setBrush(ACor);
    // The body runs from y 4 to 13. The bottom ellipse, from 11 to 15, rounds off its base. The
    // lighter top ellipse is drawn last, so it covers the body's upper edge.
    AP.drawRect(QRectF(3, 4, 10, 9));
    AP.drawEllipse(QRectF(3, 11, 10, 4));
    AP.setBrush(ACor.lighter(130));
    AP.drawEllipse(QRectF(3, 2, 10, 4));
}

} // namespace

namespace Icones {

QIcon Cobranca()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(QPen(QColor(60, 60, 60), 1));
        AP.setBrush(Qt::white);
        AP.drawRect(QRectF(3, 1.5, 10, 13));
        AP.setPen(QPen(QColor(0, 128, 0), 1.5));
        QFont f = AP.font();
        f.setPixelSize(10);
        f.setBold(true);
        AP.setFont(f);
        AP.drawText(QRectF(3, 2, 10, 12), Qt::AlignCenter, QStringLiteral("$"));
    });
}

QIcon PainelDeMensagens()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(QPen(QColor(30, 80, 160), 1));
        AP.setBrush(QColor(90, 150, 230));
        AP.drawRoundedRect(QRectF(1.5, 2, 13, 9), 2, 2);
        QPainterPath ponta;
        // A triangle below the bubble's lower left, reaching from y 11 down to 14.5, forms the
        // speech tail.
        ponta.moveTo(4, 11);
        ponta.lineTo(4, 14.5);
        ponta.lineTo(8, 11);
        AP.drawPath(ponta);
    });
}

QIcon BancoDesvinculado()
{
    return Desenhar([](QPainter& AP) { Cilindro(AP, QColor(210, 50, 40)); });
}
QIcon BancoVinculado()
{
    return Desenhar([](QPainter& AP) { Cilindro(AP, QColor(40, 160, 60)); });
}

QIcon Inicio()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(QPen(QColor(90, 60, 30), 1));
        AP.setBrush(QColor(200, 80, 50));
        AP.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(15, 8), QPointF(1, 8)}));
        AP.setBrush(QColor(240, 220, 180));
        AP.drawRect(QRectF(3, 8, 10, 6.5));
    });
}

QIcon Whatsapp()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(Qt::NoPen);
        AP.setBrush(QColor(37, 211, 102));
        AP.drawEllipse(QRectF(1, 1, 14, 14));
        AP.setBrush(Qt::white);
        // A white disc inside the green one leaves a ring.
        AP.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    });
}

QIcon Email()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(QPen(QColor(120, 90, 20), 1));
        AP.setBrush(QColor(250, 220, 120));
        AP.drawRect(QRectF(1.5, 3.5, 13, 9));
        AP.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    });
}

QIcon SelecionarArquivo()
{
    return Desenhar([](QPainter& AP) {
        AP.setPen(QPen(QColor(150, 110, 20), 1));
        AP.setBrush(QColor(250, 200, 80));
        AP.drawRect(QRectF(1.5, 4.5, 13, 9));
        // A small tab above the folder's top left edge.
        AP.drawRect(QRectF(1.5, 2.5, 5, 2));
    });
}

QImage Conectado()
{
    QImage imagem(64, 64, QImage::Format_ARGB32_Premultiplied);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 171, 82));
    p.drawEllipse(QRectF(2, 2, 60, 60));
    // Round caps and joins keep the ends and corner of the 7-pixel tick rounded.
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(17, 33), QPointF(28, 44), QPointF(47, 22)}));
    return imagem;
}

QImage Marca()
{
    QImage imagem(1600, 900, QImage::Format_RGB32);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 1600, 900);
    fundo.setColorAt(0, QColor(24, 64, 120));
    fundo.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(imagem.rect(), fundo);
    p.setPen(Qt::white);
    // This family comes from the fonts that InstalarFontesDoPrograma registers, so the title looks
    // the same on any machine.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(150);
    f.setBold(true);
    p.setFont(f);
    // The title fills a band from y 250 to 450 and the subtitle sits just below it, from 470 to
    // 550, both centred across the full width.
    p.drawText(QRect(0, 250, 1600, 200), Qt::AlignCenter, QStringLiteral("Molvarin"));
    f.setPixelSize(48);
    f.setBold(false);
    p.setFont(f);
    p.drawText(QRect(0, 470, 1600, 80), Qt::AlignCenter, QStringLiteral("Cobranças por WhatsApp e E-mail"));
    return imagem;
}

} // namespace Icones
