#!/usr/bin/env python3
"""A mail server for the tests, on 127.0.0.1.

It offers STARTTLS with the certificate it is given and AUTH PLAIN/LOGIN, and
writes every message it accepts, with the envelope, the login and the message
as a standard mail parser reads it, as one JSON file into the given folder.
It prints "PORTA <n>" once it listens, and ends when its standard input closes.
It can also fail the way real servers do: keep silent, greet with an answer
that is not a greeting, or refuse every login (also while a "recusar-login"
file lies in the folder, so a session by hand can switch it on and off).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import ssl
import sys
from email.header import decode_header, make_header

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def argumentos():
    p = argparse.ArgumentParser()
    p.add_argument("--pasta", required=True)
    p.add_argument("--certificado")
    p.add_argument("--chave")
    p.add_argument("--sem-starttls", action="store_true")
    p.add_argument("--recusar-login", action="store_true")
    p.add_argument("--recusar-destinatario", action="append", default=[])
    p.add_argument("--recusar-mensagem", action="store_true")
    p.add_argument("--mudo", action="store_true")
    p.add_argument("--saudacao")
    return p.parse_args()


def gravar(pasta, nome, dados):
    temporario = os.path.join(pasta, nome + ".tmp")
    with open(temporario, "w", encoding="utf-8") as f:
        json.dump(dados, f)
    os.replace(temporario, os.path.join(pasta, nome))


def defeitos_de(parte):
    achados = [repr(d) for d in parte.defects]
    for nome, valor in parte.items():
        achados += ["%s: %r" % (nome, d) for d in getattr(valor, "defects", ())]
    return achados


def descrever_parte(parte):
    conteudo = parte.get_payload(decode=True) or b""
    return {
        "tipo": parte.get_content_type(),
        "charset": parte.get_content_charset() or "",
        "disposicao": parte.get_content_disposition() or "",
        "nome_arquivo": parte.get_filename() or "",
        "conteudo_base64": base64.b64encode(conteudo).decode("ascii"),
        "texto": parte.get_content() if parte.get_content_maintype() == "text" else "",
    }


def nome_de_exibicao(bruta, endereco):
    """The display name as RFC 2047 reads it. The address parser keeps the
    blank between two adjacent encoded-words, which RFC 2047 drops, so a
    name in encoded-words is decoded by the older decoder from the raw
    header."""
    cru = email.message_from_bytes(bruta, policy=email.policy.compat32)["From"]
    frase = cru.rsplit("<", 1)[0].replace("\r\n", "").strip()
    if "=?" not in frase:
        return endereco.display_name
    return str(make_header(decode_header(frase)))


def descrever_mensagem(bruta):
    msg = email.message_from_bytes(bruta, policy=email.policy.default)
    partes = list(msg.iter_parts()) if msg.is_multipart() else [msg]
    remetentes = msg["From"].addresses if msg["From"] is not None else ()
    destinatarios = msg["To"].addresses if msg["To"] is not None else ()
    defeitos = defeitos_de(msg)
    for parte in partes:
        defeitos += defeitos_de(parte)
    return {
        "de_nome": nome_de_exibicao(bruta, remetentes[0]) if remetentes else "",
        "de_endereco": remetentes[0].addr_spec if remetentes else "",
        "para": [a.addr_spec for a in destinatarios],
        "assunto": str(msg["Subject"] or ""),
        "message_id": str(msg["Message-ID"] or ""),
        "data": str(msg["Date"] or ""),
        "cabecalhos": [nome for nome, _ in msg.items()],
        "tipo": msg.get_content_type(),
        "partes": [descrever_parte(p) for p in partes],
        "defeitos": defeitos,
    }


class Servidor(SMTP):
    """Notes every AUTH command with whether TLS was on, so a test can tell
    that a password never crossed a plain connection."""

    async def smtp_AUTH(self, arg):
        self.event_handler.anotar_auth(self._tls_protocol is not None)
        await super().smtp_AUTH(arg)


class Tratador:
    def __init__(self, args):
        self.args = args
        self.mensagens = 0
        self.retidas = 0
        self.auths = []

    def anotar_auth(self, com_tls):
        self.auths.append(com_tls)
        gravar(self.args.pasta, "auth.json", self.auths)

    def autenticar(self, server, session, envelope, mechanism, auth_data):
        recusar = self.args.recusar_login or os.path.exists(os.path.join(self.args.pasta, "recusar-login"))
        if not isinstance(auth_data, LoginPassword) or recusar:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data=auth_data)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.args.recusar_destinatario:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        # A message in flight, held unanswered while the test keeps the
        # "reter" file; each one held shows as a "retida-<n>" file meanwhile.
        reter = os.path.join(self.args.pasta, "reter")
        if os.path.exists(reter):
            self.retidas += 1
            retida = os.path.join(self.args.pasta, "retida-%04d" % self.retidas)
            open(retida, "w").close()
            while os.path.exists(reter):
                await asyncio.sleep(0.01)
            os.remove(retida)
        if self.args.recusar_mensagem:
            return "554 5.7.1 Message content rejected"
        bruta = envelope.original_content or envelope.content
        credenciais = session.auth_data if isinstance(session.auth_data, LoginPassword) else None
        registro = {
            "remetente_envelope": envelope.mail_from,
            "destinatarios_envelope": envelope.rcpt_tos,
            "login": credenciais.login.decode("utf-8") if credenciais else "",
            "senha": credenciais.password.decode("utf-8") if credenciais else "",
            "tls": server._tls_protocol is not None,
            "bruta_base64": base64.b64encode(bruta).decode("ascii"),
        }
        registro.update(descrever_mensagem(bruta))
        self.mensagens += 1
        gravar(self.args.pasta, "mensagem-%04d.json" % self.mensagens, registro)
        return "250 2.0.0 Message accepted for delivery"


class SemSmtp(asyncio.Protocol):
    """Takes the connection and never speaks SMTP: silent, or one line that
    is not a greeting."""

    def __init__(self, saudacao):
        self.saudacao = saudacao

    def connection_made(self, transport):
        if self.saudacao is not None:
            transport.write(self.saudacao.encode("utf-8") + b"\r\n")


async def principal():
    args = argumentos()
    tratador = Tratador(args)
    contexto = None
    if not args.sem_starttls:
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(args.certificado, args.chave)

    def sessao():
        if args.mudo or args.saudacao is not None:
            return SemSmtp(args.saudacao)
        return Servidor(
            tratador,
            hostname="servidor-de-teste",
            tls_context=contexto,
            require_starttls=contexto is not None,
            auth_required=True,
            # Without TLS an AUTH is still taken, so that a client sending
            # its password in the clear shows up in auth.json.
            auth_require_tls=contexto is not None,
            authenticator=tratador.autenticar,
            decode_data=False,
        )

    loop = asyncio.get_running_loop()
    servidor = await loop.create_server(sessao, "127.0.0.1", 0)
    print("PORTA %d" % servidor.sockets[0].getsockname()[1], flush=True)
    await loop.run_in_executor(None, sys.stdin.buffer.read)
    servidor.close()


if __name__ == "__main__":
    asyncio.run(principal())
