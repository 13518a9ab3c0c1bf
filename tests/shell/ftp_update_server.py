#!/usr/bin/env python3
"""FTP server for the online-update tests, on 127.0.0.1 and a free port.

Serves --root to one user. Listings come in the form "MM-DD-YY  HH:MMAM"
followed by the size and the name, as the update client reads them, or as
the bytes of --listing. --mode makes the server misbehave:

  normal             serve as asked
  close-at-greeting  close every connection before the greeting
  close-at-list      close the control connection when a listing is asked for
  cut-download       send --cut-at bytes of a file, then die (both connections
                     drop without a reply)
  short-download     send --cut-at bytes of a file and report it complete
  short-unsized      the same, and refuse SIZE, so only the listing tells the size
  stall-download     send --cut-at bytes of a file, then send nothing more

With --tls-certificate FILE the server demands TLS (AUTH TLS) for the login
and every transfer, with a certificate for 127.0.0.1 that it makes and
writes to FILE for the client to trust.

Prints "PORT <n>" once it listens. Every command received is appended to
--log, one per line.
"""

import argparse
import io
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, FileProducer, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import ThreadedFTPServer


class DosListingFS(AbstractedFS):
    listing_file = None

    def format_list(self, basedir, listing, ignore_err=True):
        if self.listing_file:
            with open(self.listing_file, 'rb') as f:
                yield f.read()
            return
        for name in listing:
            path = os.path.join(basedir, name)
            try:
                st = os.stat(path)
            except OSError:
                if ignore_err:
                    continue
                raise
            stamp = time.strftime('%m-%d-%y  %I:%M%p', time.localtime(st.st_mtime))
            if os.path.isdir(path):
                column = '%-20s' % '      <DIR>'
            else:
                column = '%20d' % st.st_size
            yield ('%s %s %s\r\n' % (stamp, column, name)).encode('utf8')


class PartialProducer(object):
    """The first cut_at bytes of data, then what the mode asks for."""

    def __init__(self, data, mode, cut_at):
        self.data = data[:cut_at]
        self.mode = mode
        self.sent = False

    def more(self):
        if not self.sent:
            self.sent = True
            return self.data
        if self.mode == 'cut-download':
            # Everything handed over so far has gone to the socket.
            os._exit(0)
        if self.mode == 'stall-download':
            threading.Event().wait(120)
        return b''


class Handler(FTPHandler):
    abstracted_fs = DosListingFS
    # A refused login is answered at once.
    auth_failed_timeout = 0
    mode = 'normal'
    cut_at = 0
    log_file = None

    def handle(self):
        if self.mode == 'close-at-greeting':
            self.close()
            return
        super().handle()

    def pre_process_command(self, line, cmd, arg):
        if self.log_file:
            with open(self.log_file, 'a') as f:
                f.write(cmd + '\n')
        if cmd == 'LIST' and self.mode == 'close-at-list':
            self.close()
            return
        if cmd == 'SIZE' and self.mode == 'short-unsized':
            self.respond('500 Command "SIZE" not understood.')
            return
        super().pre_process_command(line, cmd, arg)

    def ftp_RETR(self, file):
        if self.mode not in ('cut-download', 'short-download', 'short-unsized', 'stall-download'):
            return super().ftp_RETR(file)
        with open(file, 'rb') as f:
            data = f.read()
        self.push_dtp_data(PartialProducer(data, self.mode, self.cut_at), isproducer=True, cmd='RETR')
        return file


class TlsDataHandler(TLS_DTPHandler):
    """A data connection whose client starts TLS on it at once.

    The client may begin the handshake before it sends LIST or RETR; the
    plain data handler takes bytes arriving before the transfer command for
    a dropped connection and closes it, which the client sees as a reset.
    """

    def readable(self):
        return self._ssl_accepting or super().readable()


class TlsHandler(Handler, TLS_FTPHandler):
    tls_control_required = True
    tls_data_required = True
    dtp_handler = TlsDataHandler


def make_certificate(path):
    """A self-signed certificate for 127.0.0.1 in path, its key beside it."""
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = '127.0.0.1'
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-3600)
    cert.gmtime_adj_notAfter(24 * 3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([crypto.X509Extension(b'subjectAltName', False, b'IP:127.0.0.1'),
                         crypto.X509Extension(b'basicConstraints', True, b'CA:TRUE')])
    cert.sign(key, 'sha256')
    with open(path, 'wb') as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    with open(path + '.key', 'wb') as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--user', required=True)
    parser.add_argument('--password', required=True)
    parser.add_argument('--mode', default='normal')
    parser.add_argument('--cut-at', type=int, default=0)
    parser.add_argument('--listing')
    parser.add_argument('--log')
    parser.add_argument('--tls-certificate')
    args = parser.parse_args()

    handler = Handler
    if args.tls_certificate:
        make_certificate(args.tls_certificate)
        handler = TlsHandler
        handler.certfile = args.tls_certificate
        handler.keyfile = args.tls_certificate + '.key'

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm='elr')
    handler.authorizer = authorizer
    handler.mode = args.mode
    handler.cut_at = args.cut_at
    handler.log_file = args.log
    DosListingFS.listing_file = args.listing
    server = ThreadedFTPServer(('127.0.0.1', 0), handler)
    print('PORT %d' % server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
