/*
 * Draws the panels' five state icons with QPainter and hands them out by image index. Each icon is
 * painted into a transparent 32 x 32 pixmap, in 16-unit coordinates scaled by two. Icone builds
 * all five on its first call and keeps them in function-local statics. Any index outside 0..4 gets
 * a blank of the same size.
 */
#include "dispatch/paineis/IconesDoPainel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace {

QPixmap Tela()
{
    // Twice the 16-unit drawing space, since the scale below doubles every coordinate.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Circulo(QPainter& AP, const QColor& ACor)
{
    // The outline is a darker shade of the fill; the 14-unit disc leaves a unit of margin, so the
    // pen's outer half stays inside the canvas.
    AP.setPen(QPen(ACor.darker(140), 1));
    AP.setBrush(ACor);
    AP.drawEllipse(QRectF(1, 1, 14, 14));
}

QIcon Desenhar(int AIndice)
{
    QPixmap pixmap = Tela();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on every coordinate is in the 16 x 16 space.
    p.scale(2.0, 2.0);
    // A white stroke with round ends, shared by the tick and the exclamation mark.
    const QPen traco(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (AIndice) {
    case IconesDoPainel::Enviado: // a tick on green
        Circulo(p, QColor(0, 150, 60));
        p.setPen(traco);
        p.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5)}));
        break;
    case IconesDoPainel::DataInvalida: { // a calendar page crossed in red
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2, 3, 12, 11));
        p.setBrush(QColor(220, 40, 40));
        p.drawRect(QRectF(2, 3, 12, 3));
        p.setPen(QPen(QColor(220, 40, 40), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 8), QPointF(11, 13));
        p.drawLine(QPointF(11, 8), QPointF(5, 13));
        break;
    }
    case IconesDoPainel::Deletado: { // a blue bin
        const QColor azul(30, 144, 255);
        p.setPen(QPen(azul.darker(150), 1));
        p.setBrush(azul);
        p.drawRect(QRectF(3, 3, 10, 2));
        QPainterPath lixeira;
        lixeira.moveTo(4, 5.5);
        lixeira.lineTo(12, 5.5);
        lixeira.lineTo(11, 14.5);
        lixeira.lineTo(5, 14.5);
        lixeira.closeSubpath();
        p.drawPath(lixeira);
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(6.5, 7.5), QPointF(6.5, 12.5));
        p.drawLine(QPointF(9.5, 7.5), QPointF(9.5, 12.5));
        break;
    }
    case IconesDoPainel::Falha: // an exclamation mark on orange
        Circulo(p, QColor(255, 140, 0));
        p.setPen(traco);
        p.drawLine(QPointF(8, 4), QPointF(8, 9));
        p.drawPoint(QPointF(8, 12));
        break;
    case IconesDoPainel::Promissoria: { // a black note with lines
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(245, 245, 235));
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (double y : {5.0, 8.0, 11.0})
            p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    }
    // An unknown index leaves the pixmap transparent.
    default: break;
    }
    // Painting ends before the icon takes the pixmap, so it holds every stroke.
    p.end();
    return QIcon(pixmap);
}

} // namespace

namespace IconesDoPainel {

QIcon Icone(int AIndice)
{
    // Built once; Desenhar(i) gives the icon of TIndice i, so the array's order is the enum's
    // order.
    static const std::array<QIcon, 5> icones = {Desenhar(0), Desenhar(1), Desenhar(2), Desenhar(3), Desenhar(4)};
    // A row without a state keeps the icon's place, so its text lines up
    // with the others and the place still answers with its hint.
    static const QIcon vazio(Tela());
    // SemIcone (-1) and any other index out of range get the blank.
    if (AIndice < 0 || AIndice >= int(icones.size()))
        return vazio;
    return icones[size_t(AIndice)];
}

} // namespace IconesDoPainel
