#!/usr/bin/env python3
"""The moment the soundtrack's last sound is heard, against what the picture
showed then: how far the picture runs behind the sound (ms).

  last_sound.py SOUNDTRACK RECORDING FRAME_TIMES

The soundtrack fades out and then is silent to its end: the last sample
louder than -40 dBFS is one sharp event, at a known soundtrack time (from the
file) and at a wall-clock time in the recording of the sink's monitor
(monitor_record.py: raw 16-bit stereo at 44100 Hz, its start beside it). The
sink's monitor carries the samples bit for bit, so both cross the level at
the same sample. FRAME_TIMES (QUARRYMOTH_FRAME_TIMES) tells when the picture
showed that soundtrack time (between two frames, in proportion). Prints
"offset_ms=<x>"; positive: the picture comes after the sound.
"""
import array
import subprocess
import sys

RATE = 44100
LEVEL = 328  # -40 dBFS


def last_loud(samples):
    for i in range(len(samples) - 1, -1, -1):
        if abs(samples[i]) > LEVEL:
            return i // 2
    return None


def main():
    soundtrack, recording, frame_times = sys.argv[1:4]
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", soundtrack, "-ac", "2", "-ar", str(RATE), "-f", "s16le", "-"],
                         check=True, stdout=subprocess.PIPE).stdout
    track = array.array("h")
    track.frombytes(raw[: len(raw) // 4 * 4])
    heard = array.array("h")
    with open(recording, "rb") as f:
        data = f.read()
    heard.frombytes(data[: len(data) // 4 * 4])
    with open(recording + ".start") as f:
        start = float(f.read())
    t_track = last_loud(track) / RATE
    n = last_loud(heard)
    if n is None or n >= len(heard) // 2 - RATE // 10:
        sys.exit("last_sound.py: the recording does not hold the soundtrack's last sound and the silence after it")
    w_heard = start + n / RATE
    shown = []
    with open(frame_times) as f:
        for line in f:
            us, frame = line.split()
            shown.append((int(us) / 1e6, int(frame) / RATE))
    for (w0, p0), (w1, p1) in zip(shown, shown[1:]):
        if p0 <= t_track < p1:
            w_shown = w0 + (w1 - w0) * (t_track - p0) / (p1 - p0)
            print("offset_ms=%.1f" % ((w_shown - w_heard) * 1000))
            return
    sys.exit("last_sound.py: no frames around soundtrack time %.3f s" % t_track)


main()
