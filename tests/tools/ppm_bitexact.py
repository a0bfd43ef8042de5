#!/usr/bin/env python3
"""Our PPM model against an independent encoder of the same model (Debian's
python3-ppmd, module ppmd, run as a black box): every input below is encoded
by that module and decoded through our model with the carry range coder
(tests/ppm_carry_range_coder.h); the decoded bytes must equal the input.

    ppm_bitexact.py PPM_MODEL_COMPARE [--quick]

Inputs: text, structured binary, random bytes, long inputs that fill the
1 MB heap many times over (so the model restarts many times), at several
orders. Generated at run time from fixed seeds; nothing is kept on disk.
"""
import os
import random
import subprocess
import sys
import tempfile

try:
    import ppmd
except ImportError:
    print("ppm_bitexact: module ppmd missing (scripts/install-deps installs python3-ppmd)")
    sys.exit(1)

MB = 1 << 20


def text(size, seed):
    rng = random.Random(seed)
    syllables = ["ka", "ro", "mi", "ten", "sa", "lo", "vir", "ne", "a", "e", "tho", "pur",
                 "ish", "qu", "ent", "ing", "al", "ber", "st", "x"]
    words = ["".join(rng.choice(syllables) for _ in range(rng.randint(1, 4))) for _ in range(3000)]
    # Zipf-like choice, sentences and lines, so that long contexts repeat.
    weights = [1.0 / (i + 1) for i in range(len(words))]
    out = []
    n = 0
    while n < size:
        sentence = rng.choices(words, weights, k=rng.randint(3, 14))
        line = " ".join(sentence).capitalize() + rng.choice([". ", "! ", "? ", ".\n", ",\n"])
        out.append(line)
        n += len(line)
    return "".join(out).encode()[:size]


def binary(size, seed):
    rng = random.Random(seed)
    out = bytearray()
    counter = 0
    while len(out) < size:
        kind = rng.randrange(4)
        if kind == 0:  # records of little-endian fields
            counter += rng.randint(1, 40)
            out += counter.to_bytes(4, "little") + rng.randrange(256).to_bytes(2, "little") + b"\0\0"
        elif kind == 1:  # a run
            out += bytes([rng.randrange(256)]) * rng.randint(1, 300)
        elif kind == 2:  # a copy of something earlier
            if len(out) > 64:
                start = rng.randrange(len(out) - 32)
                out += out[start:start + rng.randint(4, 200)]
        else:  # noise
            out += rng.randbytes(rng.randint(1, 64))
    return bytes(out[:size])


def noise(size, seed):
    return random.Random(seed).randbytes(size)


def cases(quick):
    yield "empty", b"", 6, 1
    yield "one byte", b"a", 2, 1
    yield "text 64 KB", text(64 * 1024, 1), 6, 16
    yield "binary 64 KB", binary(64 * 1024, 2), 4, 16
    yield "random 64 KB", noise(64 * 1024, 3), 8, 1
    for order in (2, 3, 6, 16, 64):
        yield f"text 1 MB order {order}", text(MB, 10 + order), order, 1
    yield "binary 1 MB order 24", binary(MB, 5), 24, 1
    yield "random 1 MB order 2", noise(MB, 6), 2, 1
    if quick:
        return
    # Several MB through a 1 MB heap: many restarts, in text, binary and
    # random data, and the glue of free blocks many times over.
    yield "text 6 MB order 8", text(6 * MB, 7), 8, 1
    yield "binary 4 MB order 32", binary(4 * MB, 8), 32, 1
    yield "random 3 MB order 4", noise(3 * MB, 9), 4, 1
    yield "text 4 MB order 64", text(4 * MB, 11), 64, 2


def main():
    compare = sys.argv[1]
    quick = "--quick" in sys.argv[2:]
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        original = os.path.join(tmp, "original")
        encoded = os.path.join(tmp, "encoded")
        for name, data, order, megabytes in cases(quick):
            with open(original, "wb") as f:
                f.write(data)
            with open(encoded, "wb") as f:
                encoder = ppmd.Ppmd7Encoder(f, order, megabytes * MB)
                encoder.encode(data)
                encoder.flush()
            result = subprocess.run([compare, str(order), str(megabytes), original, encoded],
                                    capture_output=True, text=True)
            status = "ok" if result.returncode == 0 else "FAILED"
            print(f"{status}: {name} ({len(data)} bytes, order {order}, {megabytes} MB, "
                  f"{os.path.getsize(encoded)} bytes packed) {result.stderr.strip()}")
            failed += result.returncode != 0
    print(f"ppm_bitexact: {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
