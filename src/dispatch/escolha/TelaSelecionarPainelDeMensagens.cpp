/*
 * Shows the panel chooser modally and animates its frame of asterisk labels while it is active.
 * Each window activation asks m_animacoes for a task that sweeps the labels through four colours,
 * handing every repaint to the main thread. The shared flag GPararAnimacao ends every sweep. A
 * button click runs the installed opener for its panel and then closes the dialog, which ends the
 * tasks before the labels go.
 */
#include "dispatch/escolha/TelaSelecionarPainelDeMensagens.h"
#include "ui_TelaSelecionarPainelDeMensagens.h"

#include "dispatch/escolha/AbridorDePaineis.h"
#include "platform/Dialogos.h"
#include "platform/Icones.h"
#include "platform/Tarefas.h"

#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QScopeGuard>

std::atomic<bool> GPararAnimacao{false};
TfrmTelaSelecionarPainelDeMensagens* frmTelaSelecionarPainelDeMensagens = nullptr;

namespace {

// The frame is made of Label1 to Label46, and the sweep looks each one up by that name.
constexpr int QuantosAsteriscos = 46;

// Where the designed font is missing, a wider one must not cut the caption:
// the button grows about its centre.
void AjustarLargura(QWidget* ABotao)
{
    // Example: a 100-wide button whose caption needs 120 becomes 120 wide and moves 10 to the
    // left, so its centre stays put. A button that is already wide enough is unchanged.
    const int largura = std::max(ABotao->width(), ABotao->sizeHint().width());
    ABotao->setGeometry(ABotao->x() - (largura - ABotao->width()) / 2, ABotao->y(), largura, ABotao->height());
}

} // namespace

TfrmTelaSelecionarPainelDeMensagens::TfrmTelaSelecionarPainelDeMensagens(QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaSelecionarPainelDeMensagens>())
{
    ui->setupUi(this);
    // With CustomizeWindowHint, only the listed hints show: a title bar with minimize and close
    // buttons, and no maximize button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->SpeedButton1->setIcon(Icones::Whatsapp());
    ui->SpeedButton2->setIcon(Icones::Email());
    AjustarLargura(ui->SpeedButton1);
    AjustarLargura(ui->SpeedButton2);
    ui->StaticText1->adjustSize();
    connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // A chooser stopped earlier leaves the shared flag set, which would end a new sweep at once,
    // so each construction clears it.
    GPararAnimacao = false;
}

TfrmTelaSelecionarPainelDeMensagens::~TfrmTelaSelecionarPainelDeMensagens()
{
    m_animacoes.Encerrar();
    // The global is cleared only while it still names this chooser, so a newer chooser is not
    // forgotten.
    if (frmTelaSelecionarPainelDeMensagens == this)
        frmTelaSelecionarPainelDeMensagens = nullptr;
}

bool TfrmTelaSelecionarPainelDeMensagens::event(QEvent* AEvento)
{
    if (AEvento->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(AEvento);
}

void TfrmTelaSelecionarPainelDeMensagens::FormActivate()
{
    m_animacoes.Iniciar([this] { Animar(); });
}

void TfrmTelaSelecionarPainelDeMensagens::SpeedButton1Click()
{
    // The chooser closes after the opener, whatever it did.
    const auto fechar = qScopeGuard([this] {
        m_animacoes.Parar();
        close();
    });
    // With no opener installed, nothing opens, but the chooser still closes.
    if (IAbridorDePaineis* abridor = AbridorDePaineis())
        Protegido([abridor] { abridor->PainelDeMensagemWpClick(); });
}

void TfrmTelaSelecionarPainelDeMensagens::SpeedButton2Click()
{
    const auto fechar = qScopeGuard([this] { close(); });
    if (IAbridorDePaineis* abridor = AbridorDePaineis())
        Protegido([abridor] { abridor->PainelDeMensagemEmaiClick(); });
}

void TfrmTelaSelecionarPainelDeMensagens::done(int AResultado)
{
    // Every way of closing passes through done, so the tasks are ended and waited for before the
    // labels can go.
    m_animacoes.Encerrar();
    QDialog::done(AResultado);
}

int TfrmTelaSelecionarPainelDeMensagens::AnimacoesEmCurso() const
{
    return m_animacoes.EmCurso();
}

void TfrmTelaSelecionarPainelDeMensagens::Animar()
{
    // Deep sky blue, brown, green, black.
    static const QColor cores[] = {QColor(0, 191, 255), QColor(165, 42, 42), QColor(0, 128, 0), QColor(0, 0, 0)};
    // The flag is checked again before each colour and each label, so a stop takes effect within
    // one step rather than after a full pass of 46 labels.
    while (!GPararAnimacao) {
        for (const QColor& cor : cores) {
            if (GPararAnimacao)
                return;
            for (int n = 1; n <= QuantosAsteriscos; ++n) {
                if (GPararAnimacao)
                    return;
                bool achou = false;
                // NaJanela runs the repaint on the main thread. When it returns false, the
                // hand-over gave up because the animation was stopped, and the task ends.
                const bool feito = m_animacoes.NaJanela([&] {
                    auto* asterisco = findChild<QLabel*>(QStringLiteral("Label%1").arg(n));
                    if (!asterisco)
                        return;
                    QFont fonte = asterisco->font();
                    fonte.setBold(true);
                    asterisco->setFont(fonte);
                    QPalette paleta = asterisco->palette();
                    paleta.setColor(QPalette::WindowText, cor);
                    asterisco->setPalette(paleta);
                    achou = true;
                });
                if (!feito)
                    return;
                // A missing label costs no pause. Each label that is found keeps its colour until
                // the next colour's pass repaints it.
                if (achou)
                    Dormir(PausaEntreAsteriscos);
            }
        }
    }
}

void MostrarTelaSelecionarPainelDeMensagens()
{
    std::unique_ptr<TfrmTelaSelecionarPainelDeMensagens> seletor =
        std::make_unique<TfrmTelaSelecionarPainelDeMensagens>();
    frmTelaSelecionarPainelDeMensagens = seletor.get();
    // exec blocks until the dialog closes. The unique_ptr frees the chooser when exec returns or
    // when an error unwinds through here, and the destructor clears the global.
    seletor->exec();
}
