#pragma once
#include "channels/ContaWhatsapp.h"
#include "platform/Http.h"
#include <QJsonArray>
#include <QString>

// The WhatsApp gateway keeps one session ("instance") per linked account.
// Every request stands alone: a new HTTP request, the API key in the header
// "apikey", and a JSON body where there is one. No state is kept between
// requests, so a change of the account takes effect with the next one.

// Base address (HTTPS, no trailing "/") and API key of the gateway. Set once
// at start-up, before the first window, and never changed while windows exist,
// so they are read without a lock.
extern QString GUrlDaApi;
extern QString GChaveDaApi;

// Sets the built-in gateway values. For end-to-end runs against a local gateway
// the environment may override them: MOLVARIN_GATEWAY_URL, MOLVARIN_GATEWAY_KEY,
// and MOLVARIN_CA_FILE for the certificates to trust.
void IniciarValoresDoGateway();

// The converted phone, "-" and the password as stored.
QString NomeDaInstancia(const QueryTelefoneSenha& AConta);
// Reads numero_zap anew and names the instance after it.
QString GetInstancia();

// The requests. Each waits for its answer and hands back any HTTP status;
// only the lack of an answer raises (TErroHttp). `ANumero` is a phone in
// gateway form.
TRespostaRest GetEstadoDaConexao(const QString& AInstancia);
TRespostaRest GetFotoDePerfil(const QString& AInstancia, const QString& ANumero);
TRespostaRest CriarInstancia(const QString& AInstancia);
TRespostaRest ConectarInstancia(const QString& AInstancia);
TRespostaRest DesconectarInstancia(const QString& AInstancia);
TRespostaRest VerificarNumero(const QString& AInstancia, const QString& ANumero);
// Line breaks of the text (CR LF) reach the customer as line feeds.
TRespostaRest EnviarTexto(const QString& AInstancia, const QString& ANumero, const QString& ATexto);
// The same, with the gateway's one-second typing delay (the survey text).
TRespostaRest EnviarTextoComAtraso(const QString& AInstancia, const QString& ANumero, const QString& ATexto);
// `AConteudo`: the whole file, sent as one line of standard Base64.
TRespostaRest EnviarDocumentoPdf(const QString& AInstancia, const QString& ANumero, const QByteArray& AConteudo,
                                 const QString& ANomeDoArquivo);
TRespostaRest BuscarMensagens(const QString& AInstancia, const QString& ANumero);

// Reading answers. The text must be one JSON object; `ACaminho` separates
// levels with dots ("instance.state"). A null member reads as empty text; a
// missing member, or an answer that is not a JSON object, raises TErro.
QString LerTexto(const TRespostaRest& AResposta, const QString& ACaminho);
// `messages.records` of the find-messages answer.
QJsonArray LerRegistrosDeMensagens(const TRespostaRest& AResposta);
// The Base64 of a QR image: the part after the first ",", or the whole text.
QString ParteBase64DoQrCode(const QString& ATexto);
