#!/usr/bin/env python3
"""Measures a sound capture: raw 16-bit little-endian stereo at 44.1 kHz, as SDL's disk audio
driver writes it (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FILE), or a WAV file.

    tools/sound_peak.py FILE [--rate 44100] [--channels 2]

Prints the length, the peak in dBFS, how many samples reach -1 dBFS or clip, and the loudness
(RMS) of the whole and of its loudest second. Exit status 1 when the peak is above -1 dBFS."""
import argparse
import array
import math
import sys
import wave


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("file")
    ap.add_argument("--rate", type=int, default=44100)
    ap.add_argument("--channels", type=int, default=2)
    a = ap.parse_args()
    rate, channels = a.rate, a.channels
    samples = array.array("h")
    if a.file.endswith(".wav"):
        with wave.open(a.file) as w:
            if w.getsampwidth() != 2:
                sys.exit("sound_peak: only 16-bit WAV files")
            rate, channels = w.getframerate(), w.getnchannels()
            samples.frombytes(w.readframes(w.getnframes()))
    else:
        with open(a.file, "rb") as f:
            data = f.read()
        samples.frombytes(data[: len(data) // 2 * 2])
    if sys.byteorder == "big":
        samples.byteswap()
    if not samples:
        sys.exit("sound_peak: %s holds no sound" % a.file)
    limit = round(32767 * 10 ** (-1 / 20))
    peak = max(abs(s) for s in samples)
    over = sum(1 for s in samples if abs(s) > limit)
    clipped = sum(1 for s in samples if s >= 32767 or s <= -32768)
    total = math.sqrt(sum(s * s for s in samples) / len(samples))
    second = rate * channels
    loudest = 0.0
    for at in range(0, len(samples), second):
        part = samples[at:at + second]
        loudest = max(loudest, math.sqrt(sum(s * s for s in part) / len(part)))

    def db(v):
        return 20 * math.log10(max(v, 1) / 32767)

    print("%s: %.1f s, peak %.2f dBFS, %d samples above -1 dBFS, %d clipped, "
          "RMS %.1f dBFS (loudest second %.1f dBFS)"
          % (a.file, len(samples) / second, db(peak), over, clipped, db(total), db(loudest)))
    return 1 if peak > limit else 0


if __name__ == "__main__":
    sys.exit(main())
