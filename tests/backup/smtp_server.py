"""A local SMTP server for the mail tests (run with Debian's /usr/bin/python3).

usage: smtp_server.py OUTDIR PASSWORD
Listens on 127.0.0.1 on a free port and prints "PORT <n>" once it accepts connections. Logins
are accepted with any user name and PASSWORD only. Each message is written as OUTDIR/msg-N.json
(mechanism, login, sender, recipients, subject, body, attachment name) with the attachment's
bytes in OUTDIR/msg-N.bin; every login attempt is appended to OUTDIR/auth.log.
"""
import email
import email.header
import email.policy
import json
import logging
import os
import socket
import sys
import warnings
warnings.simplefilter("ignore")
logging.disable(logging.CRITICAL)

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

outdir, password = sys.argv[1], sys.argv[2].encode()
count = 0


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.password == password
    login = auth_data.login.decode() if isinstance(auth_data, LoginPassword) else ""
    with open(os.path.join(outdir, "auth.log"), "a") as f:
        f.write(f"{mechanism} {login} {'ok' if ok else 'refused'}\n")
    session.mechanism = mechanism
    session.user = login
    return AuthResult(success=ok, handled=False)


class Handler:
    async def handle_DATA(self, server, session, envelope):
        global count
        count += 1
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        body, name, data = "", None, b""
        for part in msg.walk():
            if part.is_multipart():
                continue
            if part.get_filename():
                name, data = part.get_filename(), part.get_payload(decode=True)
            elif part.get_content_type() == "text/plain":
                body = part.get_content()
        record = {
            "mechanism": getattr(session, "mechanism", None),
            "login": getattr(session, "user", None),
            "authenticated": session.authenticated,
            "sender": envelope.mail_from,
            "recipients": envelope.rcpt_tos,
            "subject": str(msg["subject"]),
            "date": str(msg["date"]),
            "body": body,
            "attachment": name,
        }
        base = os.path.join(outdir, f"msg-{count}")
        with open(base + ".bin", "wb") as f:
            f.write(data)
        with open(base + ".json.tmp", "w") as f:
            json.dump(record, f, ensure_ascii=False)
        os.rename(base + ".json.tmp", base + ".json")
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()

controller = Controller(Handler(), hostname="127.0.0.1", port=port, authenticator=authenticator,
                        auth_require_tls=False, auth_required=True)
controller.start()
print(f"PORT {port}", flush=True)
try:
    while sys.stdin.read(1):
        pass
finally:
    controller.stop()
