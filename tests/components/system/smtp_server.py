#!/usr/bin/env python3
# An SMTP server on 127.0.0.1 for the e-mail tests: aiosmtpd on a free port,
# AUTH LOGIN (and PLAIN) accepted for user "user" with password "secret".
# Arguments: "plain", or "tls CERT KEY" (STARTTLS required). Prints
# "PORT <n>", then one JSON line per message: the commands' sender and
# recipients, the login, the data as text, and the subject, the sender's name,
# the text part and the attached files (name and base64 bytes) as a mail
# reader decodes them, and the From header's mailboxes as a reader takes them.
import base64
import email
import email.header
import email.policy
import email.utils
import json
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def sender_name(raw):
    # Encoded words by RFC 2047 (the blanks between two of them are no
    # text); the address parser of this library would keep them.
    name = raw.rsplit("<", 1)[0].strip()
    if "=?" in name:
        return str(email.header.make_header(email.header.decode_header(name)))
    return email.utils.parseaddr(raw)[0]


def decoded(content):
    message = email.message_from_bytes(content, policy=email.policy.default)
    body = message.get_body(("plain",))
    return {
        "subject": str(message["subject"] or ""),
        "from_name": sender_name(email.message_from_bytes(content)["from"] or ""),
        # The mailboxes a mail reader takes from the From header.
        "from_mailboxes": [address.addr_spec for address in message["from"].addresses] if message["from"] else [],
        "text": body.get_content() if body is not None else "",
        "attachments": [{"name": part.get_filename() or "",
                         "bytes": base64.b64encode(part.get_payload(decode=True)).decode("ascii")}
                        for part in message.iter_attachments()],
    }


class Handler:
    async def handle_DATA(self, server, session, envelope):
        # The commands as the server saw them.
        print(json.dumps({
            **decoded(envelope.original_content),
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "login": session.auth_data.login.decode("latin-1")
            if isinstance(session.auth_data, LoginPassword) else "",
            "data": envelope.original_content.decode("latin-1"),
        }), flush=True)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"user" and auth_data.password == b"secret"
    return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)


def main():
    tls = sys.argv[1] == "tls"
    kwargs = dict(authenticator=authenticator, auth_require_tls=tls)
    if tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        kwargs.update(tls_context=context, require_starttls=True)
    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    try:
        while True:
            time.sleep(1)
    finally:
        controller.stop()


main()
