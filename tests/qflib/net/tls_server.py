#!/usr/bin/env python3
"""One-shot TLS server on 127.0.0.1 for the certificate test: prints its port, serves one
connection with the given certificate, prints how the handshake ended, and exits (bounded by
time-outs)."""
import socket
import ssl
import sys

TIMEOUT_SECONDS = 10


def main():
    cert, key = sys.argv[1], sys.argv[2]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(TIMEOUT_SECONDS)
    print(listener.getsockname()[1], flush=True)
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        print("timeout", flush=True)
        return
    connection.settimeout(TIMEOUT_SECONDS)
    try:
        secure = context.wrap_socket(connection, server_side=True)
        secure.recv(4096)
        secure.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
        secure.close()
        print("served", flush=True)
    except (ssl.SSLError, OSError) as error:
        print("refused", getattr(error, "reason", error), flush=True)


main()
