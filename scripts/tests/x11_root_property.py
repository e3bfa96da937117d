#!/usr/bin/env python3
"""x11_root_property.py DISPLAY set TEXT | get

Sets or reads the WM_NAME property of the root window of a local X display
with the bare X11 protocol (no client library needed): a server that resets
when its last client leaves forgets the property, one that does not keeps it.
"""
import socket
import struct
import sys
import time

WM_NAME, STRING = 39, 31


def connect(display):
    path = "/tmp/.X11-unix/X" + display.lstrip(":").split(".")[0]
    deadline = time.time() + 5
    while True:
        try:
            sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            sock.connect(path)
            sock.sendall(struct.pack("<BxHHHHxx", 0x6C, 11, 0, 0, 0))
            head = recv(sock, 8)
            if head[0] == 1:
                break
        except OSError:
            pass
        # Refused, or dropped while the server resets: try again shortly.
        sock.close()
        if time.time() > deadline:
            sys.exit("cannot connect to " + display)
        time.sleep(0.05)
    extra = recv(sock, struct.unpack("<H", head[6:8])[0] * 4)
    vendor_len, formats = struct.unpack("<H", extra[16:18])[0], extra[21]
    root_at = 32 + (vendor_len + 3) // 4 * 4 + 8 * formats
    return sock, struct.unpack("<I", extra[root_at:root_at + 4])[0]


def recv(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise OSError("connection closed")
        data += chunk
    return data


def get(sock, root):
    sock.sendall(struct.pack("<BBHIIIII", 20, 0, 6, root, WM_NAME, 0, 0, 1000))
    reply = recv(sock, 32)
    length, value_len = struct.unpack("<I", reply[4:8])[0], struct.unpack("<I", reply[16:20])[0]
    return recv(sock, length * 4)[:value_len].decode()


def main():
    display, action = sys.argv[1], sys.argv[2]
    sock, root = connect(display)
    if action == "set":
        text = sys.argv[3].encode()
        padded = text + b"\0" * ((4 - len(text) % 4) % 4)
        sock.sendall(struct.pack("<BBHIIIBxxxI", 18, 0, 6 + len(padded) // 4, root, WM_NAME, STRING, 8, len(text)) + padded)
        get(sock, root)  # a round trip, so the change is done before we leave
    else:
        print(get(sock, root))
    sock.close()


if __name__ == "__main__":
    main()
