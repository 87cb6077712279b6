#!/usr/bin/env python3
"""Opens TLS connections to the signaling port at a steady rate from many loopback addresses and
sends each one a TLS ClientHello, then nothing more: every one asks the server for the costly
half of a handshake and costs the sender nothing. Each is closed after --hold seconds, or when the
server closes it. Prints one JSON line of what it did at the end.

    tls_flood.py PORT [--rate=800] [--addresses=40] [--seconds=20] [--hold=2]
"""
import collections
import json
import selectors
import socket
import ssl
import sys
import time


def client_hello():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_CLIENT)
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_hostname="bruneld")
    try:
        tls.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()


def drop(selector, open_sockets, s):
    if open_sockets.pop(s, None) is None:
        return
    selector.unregister(s)
    # A reset, not a close: no TIME_WAIT left behind for every one.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    s.close()


def main():
    port = int(sys.argv[1])
    options = dict(arg[2:].split("=", 1) for arg in sys.argv[2:])
    rate = float(options.get("rate", 800))
    addresses = [f"127.0.9.{i + 1}" for i in range(int(options.get("addresses", 40)))]
    seconds = float(options.get("seconds", 20))
    hold = float(options.get("hold", 2))
    hello = client_hello()
    selector = selectors.DefaultSelector()
    open_sockets = {}  # socket -> hello sent
    closing = collections.deque()  # (time to close, socket), in that order
    started = time.monotonic()
    opened = failed = closed_by_server = 0
    while True:
        now = time.monotonic()
        if now - started >= seconds:
            break
        due = int((now - started) * rate)
        while opened + failed < due:
            source = addresses[(opened + failed) % len(addresses)]
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setblocking(False)
            try:
                s.bind((source, 0))
                s.connect_ex(("127.0.0.1", port))
                selector.register(s, selectors.EVENT_WRITE | selectors.EVENT_READ)
                open_sockets[s] = False
                closing.append((now + hold, s))
                opened += 1
            except OSError:
                s.close()
                failed += 1
        for key, events in selector.select(timeout=0.001):
            s = key.fileobj
            if s not in open_sockets:
                continue
            try:
                if events & selectors.EVENT_WRITE and not open_sockets[s]:
                    s.send(hello)
                    open_sockets[s] = True
                    selector.modify(s, selectors.EVENT_READ)
                elif events & selectors.EVENT_READ:
                    if not s.recv(65536):
                        raise ConnectionResetError
            except OSError:
                closed_by_server += 1
                drop(selector, open_sockets, s)
        while closing and closing[0][0] <= now:
            drop(selector, open_sockets, closing.popleft()[1])
    for s in list(open_sockets):
        s.close()
    elapsed = time.monotonic() - started
    print(json.dumps({"event": "flood", "opened": opened, "failed": failed, "closedByServer": closed_by_server,
                      "seconds": round(elapsed, 2), "perSecond": round(opened / elapsed, 1),
                      "addresses": len(addresses)}), flush=True)


main()
