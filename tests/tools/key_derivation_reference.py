#!/usr/bin/env python3
"""An independent computation of the archive key derivation, for checking
the C++ one: 2^18 rounds of SHA-1 over the password in UTF-16LE (plus the
salt) and the round number, the initial vector from 16 intermediate digests.

The digests themselves are plain SHA-1 (hashlib) in both forms; what the
form of versions below 36 changes is the hashed text: every whole block that
an update hands straight from the caller's bytes to the block step (not the
first block of an update, which goes through the context's buffer) is
replaced afterwards by its message schedule W[64..79], little-endian. So
this script follows hashlib's buffer fill itself and rewrites those blocks
with a small SHA-1 message schedule of its own.

    key_derivation_reference.py                  prints the table of cases
    key_derivation_reference.py DERIVE_KEY_TOOL  runs the tool on each case
                                                 and compares
"""
import hashlib
import struct
import subprocess
import sys

ROUNDS = 0x40000


def rotl1(x):
    return ((x << 1) | (x >> 31)) & 0xFFFFFFFF


def rewritten_block(block):
    """The 64 bytes the rewriting block step leaves: W[64..79] little-endian."""
    w = list(struct.unpack(">16I", block))
    for t in range(16, 80):
        w.append(rotl1(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16]))
    return struct.pack("<16I", *w[64:80])


class RewritingSha1:
    """SHA-1 whose update rewrites the caller's whole blocks as the form of
    versions below 36 does; data is a bytearray the update may change."""

    def __init__(self):
        self.hash = hashlib.sha1()
        self.total = 0

    def update(self, data, rewrite):
        held = self.total % 64
        self.hash.update(bytes(data))
        self.total += len(data)
        if not rewrite or held + len(data) < 64:
            return
        at = 64 - held
        while at + 64 <= len(data):
            data[at:at + 64] = rewritten_block(bytes(data[at:at + 64]))
            at += 64

    def digest(self):
        return self.hash.copy().digest()


def derive(password, salt, variant36):
    text = bytearray(password.encode("utf-16-le")[:2 * 127])
    if salt is not None:
        text += salt
    sha = RewritingSha1()
    iv = bytearray(16)
    for i in range(ROUNDS):
        sha.update(text, not variant36)
        sha.update(bytearray([i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF]), not variant36)
        if i % (ROUNDS // 16) == 0:
            iv[i // (ROUNDS // 16)] = sha.digest()[19]
    digest = sha.digest()
    key = b"".join(digest[4 * k:4 * k + 4][::-1] for k in range(4))
    return key.hex(), bytes(iv).hex()


SALT = bytes.fromhex("0123456789abcdef")
CASES = [
    ("password", None, True),
    ("password", None, False),
    ("tav-oracle", SALT, False),
    ("tav-oracle", SALT, True),
    ("0123456789012345678901234567890123456789", SALT, False),
    ("0123456789012345678901234567890123456789", SALT, True),
    ("0123456789012345678901234567890123456789", None, False),
]


def main():
    failures = 0
    for password, salt, variant36 in CASES:
        key, iv = derive(password, salt, variant36)
        salt_hex = salt.hex() if salt is not None else "-"
        label = f"{password!r} salt {salt_hex} variant36 {int(variant36)}"
        if len(sys.argv) < 2:
            print(f"{label}: key {key} iv {iv}")
            continue
        out = subprocess.run([sys.argv[1], password, salt_hex, str(int(variant36))],
                             capture_output=True, text=True).stdout.split()
        if out != [key, iv]:
            print(f"FAIL {label}: got {out}, expected {[key, iv]}")
            failures += 1
        else:
            print(f"ok   {label}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
