/*
 * Runs the WhatsApp linking window. FormShow starts one polling task, ProcessarVinculacao, which
 * shows the QR code and polls until the phone scans it, or shows the linked state. The logout
 * button starts a second task, Desconectar. The tasks reach widgets only through NaJanela.
 * FormClose, reached through finished or the destructor, stops the tasks and signals GEncerrar,
 * which cuts short any wait in the poll. TEvento is that signal: once set, it stays set.
 */
#include "channels/TelaQrCode.h"
#include "ui_TelaQrCode.h"

#include "channels/GatewayWhatsapp.h"
#include "channels/VinculoWhatsapp.h"
#include "platform/Dialogos.h"
#include "platform/Http.h"
#include "platform/Icones.h"
#include "platform/Tarefas.h"

#include <QPixmap>
#include <QShowEvent>
#include <chrono>

TfrmTelaQrCode* frmTelaQrCode = nullptr;

namespace {

const QString Desconectando = QStringLiteral("Desconectando...");

// Where the designed font is missing, a wider one must not cut a caption:
// the widget grows about its centre.
template <typename TWidget>
void Legendar(TWidget* AWidget, const QString& ATexto)
{
    // The widget is widened only when the text needs it. For example, a width of 100 with a hint
    // of 120 gives width 120, and x moves by (100 - 120) / 2 = -10, so the centre stays put. A
    // smaller hint leaves the geometry unchanged.
    AWidget->setText(ATexto);
    const QRect atual = AWidget->geometry();
    const int largura = qMax(atual.width(), AWidget->sizeHint().width());
    AWidget->setGeometry(atual.x() + (atual.width() - largura) / 2, atual.y(), largura, atual.height());
}

} // namespace

void TEvento::Sinalizar()
{
    {
        std::lock_guard trava(m_mutex);
        m_sinalizado = true;
    }
    // The flag is set under the lock, so a waiter cannot miss it between testing the flag and
    // sleeping. Notifying after unlocking spares the woken threads from blocking on the mutex.
    m_sinal.notify_all();
}

bool TEvento::Esperar(int AMilissegundos)
{
    std::unique_lock trava(m_mutex);
    // The predicate makes a signal sent before the wait count at once. It also makes a wake-up
    // with the flag still false wait on. Since nothing clears the flag, every wait after a signal
    // returns true immediately.
    return m_sinal.wait_for(trava, std::chrono::milliseconds(AMilissegundos), [this] { return m_sinalizado; });
}

TfrmTelaQrCode::TfrmTelaQrCode(QWidget* AParent) : QDialog(AParent), ui(std::make_unique<Ui::TfrmTelaQrCode>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    ui->IconChecked->setPixmap(QPixmap::fromImage(Icones::Conectado()));
    LigarProtegido(ui->BotaoDesconectar, &QPushButton::clicked, this, &TfrmTelaQrCode::BotaoDesconectarClick);
    // Every way the window closes ends here: its button, Esc, a task.
    connect(this, &QDialog::finished, this, &TfrmTelaQrCode::FormClose);
}

TfrmTelaQrCode::~TfrmTelaQrCode()
{
    // FormClose runs again here, for a window destroyed without finished; stopping and signalling
    // twice is harmless. Encerrar comes after it, so the tasks have already been told to stop when
    // the window waits for them.
    FormClose();
    m_tarefas.Encerrar();
    // The global is cleared only if it still names this window, so a newer window kept there is
    // left alone.
    if (frmTelaQrCode == this)
        frmTelaQrCode = nullptr;
}

void TfrmTelaQrCode::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (!AEvent->spontaneous())
        FormShow();
}

void TfrmTelaQrCode::FormShow()
{
    // Showing the window again after a hide does not start a second poll.
    if (m_iniciada)
        return;
    m_iniciada = true;
    Legendar(ui->StatusLabel, QStringLiteral("Carregando..."));
    ui->StatusLabel->show();
    IniciarTarefaDaJanela([this] { ProcessarVinculacao(); });
}

void TfrmTelaQrCode::FormClose()
{
    // Parar comes first, so hand-overs already give up when the signal wakes the poll. Without the
    // signal, the poll could sleep up to PausaEntreChecagens (1000 ms) before noticing.
    m_tarefas.Parar();
    GEncerrar.Sinalizar();
}

bool TfrmTelaQrCode::Fechando() const
{
    return m_fechando;
}

void TfrmTelaQrCode::IniciarTarefaDaJanela(std::function<void()> ACorpo)
{
    m_tarefas.Iniciar([this, corpo = std::move(ACorpo)] {
        // Gateway requests made in the body stop once Fechando reports true, for as long as the
        // body runs.
        TInterrupcaoDeRequisicoes interrupcao([this] { return Fechando(); });
        try {
            corpo();
        } catch (const std::exception& e) {
            const QString texto = TextoDoErro(e);
            NaJanela([texto] { Dialogos().Erro(texto); });
        }
    });
}

bool TfrmTelaQrCode::NaJanela(std::function<void()> AFn)
{
    return m_tarefas.NaJanela([fn = std::move(AFn)] { Protegido(fn); });
}

// --- the polling task ---------------------------------------------------------

void TfrmTelaQrCode::ProcessarVinculacao()
{
    // True means the window closed during the first 100 ms, so no request is made.
    if (GEncerrar.Esperar(EsperaAntesDaPrimeiraChecagem))
        return;
    const TEstadoDaInstancia estado = ConsultarInstancia();
    const QString ChecarInstancia = estado.Resultado;
    if (!PrecisaDeQrCode(ChecarInstancia)) {
        // An empty result means the account could not be read or no request was answered, and the
        // failure is reported before closing. An unreadable answer has no failure set, so the
        // window closes without a message.
        if (ChecarInstancia.isEmpty()) {
            NaJanela([this, estado] {
                InformarFalha(estado);
                close();
            });
        } else {
            MostrarFotoDePerfil(ChecarInstancia);
            // A linked account needs no polling, so the signal marks the poll as finished.
            GEncerrar.Sinalizar();
        }
        return;
    }

    // Without a QR code the window stays at "Carregando...".
    const QString QrBase64Str = GenerateQrCode(ChecarInstancia);
    if (QrBase64Str.isEmpty())
        return;
    const QByteArray BytesStr = QByteArray::fromBase64(QrBase64Str.toLatin1());
    const QImage qrCode = QImage::fromData(BytesStr);
    // A false NaJanela means the window is closing, so no loop is started behind a closed window.
    if (qrCode.isNull() || !NaJanela([this, qrCode] { MostrarQrCode(qrCode); }))
        return;

    // Until the phone has scanned it, or the window closes.
    while (!GEncerrar.Esperar(PausaEntreChecagens)) {
        // Each pass first waits up to 1000 ms. A signal from FormClose ends the loop at once,
        // without another request.
        if (!ChecarConexao().isEmpty()) {
            GEncerrar.Sinalizar();
            NaJanela([this] { close(); });
            return;
        }
    }
}

QString TfrmTelaQrCode::ChecarConexao()
{
    const TEstadoDaInstancia estado = ConsultarInstancia();
    // One answered check re-arms the notice. For example, three unanswered checks, then one
    // answered, then another unanswered show two notices.
    if (estado.Falhou == TEstadoDaInstancia::TFalha::Nenhuma) {
        m_falhaAvisada = false;
    } else if (!m_falhaAvisada) {
        m_falhaAvisada = true;
        NaJanela([estado] { InformarFalha(estado); });
    }
    // Only a linked result (a photo address or SemFotoDePerfil) leaves the loop. CriarSessao,
    // ShowQrCode and empty all read as not yet scanned.
    return EstaVinculada(estado.Resultado) ? estado.Resultado : QString();
}

void TfrmTelaQrCode::MostrarFotoDePerfil(const QString& AEndereco)
{
    // "Sem Foto de Perfil" is linked all the same, and no address to download.
    if (AEndereco == SemFotoDePerfil || CarregarFotoDePerfil(AEndereco))
        NaJanela([this] { MostrarConectado(); });
}

bool TfrmTelaQrCode::CarregarFotoDePerfil(const QString& AEndereco)
{
    if (!NaJanela([this] { ui->FotoDePerfil->show(); }))
        return false;
    QImage foto;
    try {
        // The download runs on the task's thread. Only the show, the message and the pixmap are
        // handed to the main thread.
        foto = BaixarFotoDePerfil(AEndereco);
    } catch (const std::exception& e) {
        const QString texto = QStringLiteral("Erro") + TextoDoErro(e);
        NaJanela([texto] { Dialogos().Mensagem(texto); });
        return false;
    }
    return NaJanela([this, foto] { ui->FotoDePerfil->setPixmap(QPixmap::fromImage(foto)); });
}

// --- the logout ---------------------------------------------------------------

void TfrmTelaQrCode::BotaoDesconectarClick()
{
    // The caption doubles as the in-progress mark; Desconectar restores it on every way out that
    // does not close the window.
    if (ui->BotaoDesconectar->text() == Desconectando)
        return;
    // The instance name is read here, on the main thread, and the task gets a copy.
    const QString instancia = GetInstancia();
    Legendar(ui->BotaoDesconectar, Desconectando);
    IniciarTarefaDaJanela([this, instancia] { Desconectar(instancia); });
}

void TfrmTelaQrCode::Desconectar(const QString& AInstancia)
{
    // Not logged out: the operator hears why and may try again.
    const auto naoDesconectou = [this](const QString& ATexto, bool AErro) {
        NaJanela([this, ATexto, AErro] {
            AErro ? Dialogos().Erro(ATexto) : Dialogos().Mensagem(ATexto);
            Legendar(ui->BotaoDesconectar, QStringLiteral("Desconectar"));
        });
    };
    try {
        // An empty refusal means the channel was free and the logout request returned without
        // throwing.
        const QString recusa = DesconectarSemEnvioEmAndamento(AInstancia);
        if (!recusa.isEmpty()) {
            naoDesconectou(recusa, false);
            return;
        }
    } catch (const TErroHttp&) {
        // Without an answer the account may well be linked still.
        naoDesconectou(VerifiqueSuaConexao, false);
        return;
    } catch (const std::exception& e) {
        naoDesconectou(TextoDoErro(e), true);
        return;
    }
    // The window closes only after a logout that went through. Every failure above keeps it open
    // with its caption restored.
    NaJanela([this] {
        setWindowTitle(QStringLiteral("Desconectado"));
        Dialogos().Mensagem(QStringLiteral("Você foi desconectado!"));
        close();
    });
}

// --- main-thread steps ----------------------------------------------------------

void TfrmTelaQrCode::MostrarQrCode(const QImage& AImagem)
{
    // Hides the "Carregando..." caption that FormShow put up.
    ui->StatusLabel->hide();
    ui->QrCodeImage->setPixmap(QPixmap::fromImage(AImagem));
    ui->QrCodeImage->show();
}

void TfrmTelaQrCode::MostrarConectado()
{
    Legendar(ui->StatusLabel, QStringLiteral("Conectado"));
    ui->StatusLabel->show();
    ui->IconChecked->show();
    setWindowTitle(QStringLiteral("Você está Conectado"));
    ui->BotaoDesconectar->show();
}
