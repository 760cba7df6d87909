#!/usr/bin/env python3
"""Writes the alarm tone of the status views: a short two-tone chime.

    mkalarm.py OUTPUT.wav
"""

import math
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.6):
    count = int(RATE * seconds)
    fade = int(RATE * 0.01)
    out = []
    for i in range(count):
        envelope = min(1.0, i / fade, (count - i) / fade)
        out.append(volume * envelope * math.sin(2 * math.pi * freq * i / RATE))
    return out


def main(path):
    samples = tone(880, 0.18) + tone(0, 0.04) + tone(660, 0.18) + tone(0, 0.1)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
