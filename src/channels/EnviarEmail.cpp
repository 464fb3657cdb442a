/*
 * Sends one queued collection e-mail: the recipient text becomes a list of addresses, the HTML
 * template beside the executable gets its nine slots from the MSGn= lines, and EnviarMensagemSmtp
 * sends it with the email_zap account. Row outcomes go through the e-mail journal, and each
 * failure becomes a TResultadoEmail that tells the loop whether to go on.
 */
#include "channels/EnviarEmail.h"
#include "channels/ContaEmail.h"
#include "channels/DiarioDeEnvio.h"
#include "channels/PosseDoCanal.h"
#include "data/TelaConexao.h"
#include "platform/Caminhos.h"
#include "platform/Dialogos.h"
#include "platform/Smtp.h"
#include "platform/TextoSql.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <array>

namespace {

constexpr int QuantidadeDeSlots = 9;

// The values of the template's slots, "{Msg1}" to "{Msg9}".
struct TMensagensHtml {
    std::array<QString, QuantidadeDeSlots> Msg;
};

// Marcador(3) is "MSG3=", the line prefix in the collection text; Slot(3) is "{Msg3}" in the
// template.
QString Marcador(int AN)
{
    return QStringLiteral("MSG%1=").arg(AN);
}

QString Slot(int AN)
{
    return QStringLiteral("{Msg%1}").arg(AN);
}

// Trims spaces and control characters at both ends.
QString Aparado(const QString& ATexto)
{
    qsizetype inicio = 0;
    qsizetype fim = ATexto.size();
    while (inicio < fim && ATexto[inicio].unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && ATexto[fim - 1].unicode() <= 0x20)
        --fim;
    return ATexto.mid(inicio, fim - inicio);
}

QString CaminhoDoTemplate()
{
    return CaminhoNaPastaDoExecutavel(QStringLiteral("templates/Email.html"));
}

// With its attempt time: a record the journal writes only at a later start
// would otherwise leave the row without one.
void MarcarStatus(const QString& AStatus, const QString& AId)
{
    // Both columns go in one journal record, so status and time reach the database in one update
    // or stay noted together.
    TDiarioDeEnvio(CanalEmail.Nome)
        .Registrar(QStringLiteral("mensagens_email"), AId,
                   {{QStringLiteral("enviado"), AStatus},
                    {QStringLiteral("tentativa_de_envio"), TDiarioDeEnvio::MomentoDaTentativa()}});
}

bool Encerrando(const TAcompanhamentoEmail& AAcompanhamento)
{
    return AAcompanhamento.Encerrando && AAcompanhamento.Encerrando();
}

void MostrarFalha(const QString& ATexto)
{
    MostrarMensagemSemEsperar(QStringLiteral("Erro ao Enviar E-mail: ") + ATexto);
}

// A failure that ends the send loop: the operator is told that the rest waits.
TResultadoEmail PararPorFalha(const QString& ATexto)
{
    // No status is written here, so the row stays pending.
    MostrarFalha(ATexto + QStringLiteral("\n\nO envio dos e-mails foi interrompido. As mensagens ainda não enviadas "
                                         "continuam pendentes e saem quando o envio for iniciado novamente."));
    return TResultadoEmail::FalhaNoEnvio;
}

} // namespace

QStringList SepararEnderecos(const QString& AEmail)
{
    static const QRegularExpression separadores(QStringLiteral("[,;]"));
    // A display name, then the address between angle brackets, and nothing after.
    static const QRegularExpression nomeEEndereco(QStringLiteral("^([^<>\\x00-\\x1F\\x7F]*)<([^<>]*)>$"));
    QStringList enderecos;
    for (const QString& parte : AEmail.split(separadores)) {
        const QString texto = Aparado(parte);
        const QRegularExpressionMatch m = nomeEEndereco.match(texto);
        const QString endereco = m.hasMatch() ? Aparado(m.captured(2)) : texto;
        if (!endereco.isEmpty())
            enderecos << endereco;
    }
    return enderecos;
}

QString GetTemplateHtml(const QString& ACaminho)
{
    QFile f(ACaminho);
    if (!f.open(QIODevice::ReadOnly))
        throw TErro(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2")
                        .arg(QDir::toNativeSeparators(ACaminho), f.errorString()));
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString texto = QString::fromUtf8(bytes);
    // An empty file, or one holding only the mark, gets no line end.
    if (texto.isEmpty())
        return texto;
    // CR LF is folded first, so it is not read as two breaks: "a" CR "b" becomes "a\nb\n", then
    // "a\r\nb\r\n".
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (!texto.endsWith(u'\n'))
        texto += u'\n';
    return texto.replace(u'\n', QLatin1String("\r\n"));
}

QString SetarMensagensHtml(const QString& AMensagens, const QString& AHtml)
{
    static const QRegularExpression quebra(QStringLiteral("[\\r\\n]"));
    TMensagensHtml mensagens;
    for (const QString& trecho : AMensagens.split(quebra)) {
        for (int n = 1; n <= QuantidadeDeSlots; ++n) {
            const QString marcador = Marcador(n);
            // The first marker found anywhere in the line wins and all its copies are removed; a
            // later line with the same marker overwrites. "MSG2=Vence hoje" sets Msg[1] to "Vence
            // hoje".
            if (trecho.contains(marcador)) {
                mensagens.Msg[n - 1] = QString(trecho).remove(marcador);
                break;
            }
        }
    }
    QString html = AHtml;
    for (int n = 1; n <= QuantidadeDeSlots; ++n)
        html.replace(Slot(n), mensagens.Msg[n - 1]);
    return html;
}

TResultadoEmail EnviarEmail(const QString& AEmail, const QString& AMensagemDeCobranca, const TBoletoEmPdf& APdf,
                            bool GerarPdf, const QString& AId, const TAcompanhamentoEmail& AAcompanhamento)
{
    // Marked without reaching the server; being outside the try, a journal failure here goes
    // straight to the caller.
    if (Aparado(AEmail).isEmpty()) {
        MarcarStatus(QStringLiteral("E-mail Invalido"), AId);
        return TResultadoEmail::EmailInvalido;
    }

    try {
        // Read for every e-mail, so that a change to the account counts from the next one.
        const QueryDadosEmail conta = GetEmailESenha();
        TMensagemSmtp mensagem;
        mensagem.Remetente = conta.Email;
        mensagem.NomeRemetente = conta.Titulo;
        mensagem.Assunto = conta.SubTitulo;
        mensagem.Destinatarios = SepararEnderecos(AEmail);
        mensagem.Html = SetarMensagensHtml(AMensagemDeCobranca, GetTemplateHtml(CaminhoDoTemplate()));

        if (GerarPdf)
            mensagem.Anexo = TAnexoPdf{APdf.NomeDoArquivo, APdf.Conteudo};
        // Checked once the message is built, before anything goes out; the row stays untouched.
        if (Encerrando(AAcompanhamento))
            return TResultadoEmail::Interrompido;

        if (AAcompanhamento.AntesDoEnvio)
            AAcompanhamento.AntesDoEnvio();
        const QStringList recusados = EnviarMensagemSmtp(ServidorSmtp(), conta.Email, conta.Senha, mensagem);
        // Marked before counting, so a journal failure here leaves the e-mail uncounted.
        MarcarStatus(QStringLiteral("True"), AId);
        if (AAcompanhamento.ContarEnvio)
            AAcompanhamento.ContarEnvio();
        if (!recusados.isEmpty())
            MostrarFalha(QStringLiteral("O servidor recusou %1; o e-mail foi entregue aos demais endereços.")
                             .arg(recusados.join(QStringLiteral("; "))));
        return TResultadoEmail::Enviado;
    } catch (const TErroEnvioInterrompido&) {
        throw;
    } catch (const TErroSmtp& e) {
        const QString texto = e.Texto();
        // Only a refusal of the message itself blames the recipient; any other SMTP failure stops
        // the loop. An exception from MarcarStatus inside this handler is not caught by the later
        // handlers.
        if (!e.RecusaDaMensagem())
            return PararPorFalha(texto);
        MarcarStatus(QStringLiteral("E-mail Invalido"), AId);
        MostrarFalha(texto);
        return TResultadoEmail::EmailInvalido;
    } catch (const std::exception& e) {
        // The account, the template or the status could not be read or
        // written: nothing to do with the recipient.
        return PararPorFalha(TextoDoErro(e));
    }
}
