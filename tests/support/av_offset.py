#!/usr/bin/env python3
"""How far the picture runs behind the heard sound, from one recording.

The recording is one ffmpeg run with two inputs on the same clock: the screen
(x11grab) and the sink's monitor (pulse), written with their own time stamps
(-copyts) into VIDEO and AUDIO. The references are what the picture and the
sound are at every moment of the show: REF_VIDEO, the show's own exported
video of the same stretch (frame k at REF_FROM_MS + k / its rate), and
SOUNDTRACK. The picture's brightness and the sound's low-frequency envelope
are each matched against their reference over the whole recording (a
normalised cross-correlation, coarse then to the millisecond), which gives
the moment each stretch of show was seen and heard; the difference is the
offset. Positive: the picture comes after the sound.

Prints "offset_ms=<x> picture_score=<r> sound_score=<r>" (scores are the
correlations, 1 at best). Needs only ffmpeg and ffprobe.
"""
import array
import subprocess
import sys

STEP_MS = 1


def run(cmd):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout


def frame_brightness(path, copyts):
    """(time in s, mean luma) per frame."""
    cmd = ["ffmpeg", "-v", "error"] + (["-copyts"] if copyts else []) + [
        "-i", path, "-an", "-vf", "scale=64:48,signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=-",
        "-fps_mode", "passthrough", "-f", "null", "-"]
    out = run(cmd).decode()
    # The time stamps as integers in the stream's time base: the printed
    # seconds keep too few digits for a wall-clock time.
    num, den = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=time_base",
                    "-of", "csv=p=0", path]).decode().strip().split("/")
    base = float(num) / float(den)
    frames, t = [], None
    for line in out.splitlines():
        if " pts:" in line:
            t = int(line.split(" pts:")[1].split()[0]) * base
        elif "YAVG=" in line and t is not None:
            frames.append((t, float(line.split("=")[1])))
    return frames


def start_time(path, stream):
    out = run(["ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "stream=start_time",
               "-of", "csv=p=0", path]).decode().split()
    return float(out[0]) if out and out[0] != "N/A" else 0.0


def sound_envelope(path, copyts):
    """(time of the first value in s, values every STEP_MS): the sound's
    level, then its rise (where a beat or a note starts)."""
    rate = 44100
    raw = run(["ffmpeg", "-v", "error", "-i", path, "-vn", "-ac", "1", "-ar", str(rate),
               "-f", "f32le", "-"])
    samples = array.array("f")
    samples.frombytes(raw[: len(raw) // 4 * 4])
    n = rate * STEP_MS // 1000
    level = [sum(abs(x) for x in samples[i:i + n]) / n for i in range(0, len(samples) - n, n)]
    rise = [max(0.0, level[i] - level[i - 4]) for i in range(4, len(level))]
    t0 = start_time(path, "a:0") if copyts else 0.0
    return t0 + 4 * STEP_MS / 1000.0, rise


def resample(frames, t0, count):
    """Brightness on the STEP_MS grid from t0, linear between frames, then its
    change from frame to frame (the picture's cuts and flashes)."""
    out, j = [], 0
    for i in range(count):
        t = t0 + i * STEP_MS / 1000.0
        while j + 1 < len(frames) - 1 and frames[j + 1][0] <= t:
            j += 1
        (ta, ya), (tb, yb) = frames[j], frames[min(j + 1, len(frames) - 1)]
        out.append(ya if tb <= ta else ya + (yb - ya) * min(1.0, max(0.0, (t - ta) / (tb - ta))))
    return [abs(out[i] - out[i - 16]) for i in range(16, len(out))]



def correlation(a, b, lag, stride):
    """Normalised correlation of a[i] with b[i - lag] where both exist."""
    lo, hi = max(0, lag), min(len(a), len(b) + lag)
    if hi - lo < len(b) // 2:
        return -1.0
    xs = a[lo:hi:stride]
    ys = b[lo - lag:hi - lag:stride]
    n = len(xs)
    mx, my = sum(xs) / n, sum(ys) / n
    sxy = sum((x - mx) * (y - my) for x, y in zip(xs, ys))
    sxx = sum((x - mx) ** 2 for x in xs)
    syy = sum((y - my) ** 2 for y in ys)
    return sxy / ((sxx * syy) ** 0.5) if sxx > 0 and syy > 0 else -1.0


def blocks(a, n):
    return [sum(a[i:i + n]) / n for i in range(0, len(a) - n + 1, n)]


def best_lag(a, b, lo, hi, n=10):
    """The lag (in steps) at which b, moved later by it, matches a best:
    first on n-step blocks over the range, then step by step."""
    ca, cb = blocks(a, n), blocks(b, n)
    score, lag = max((correlation(ca, cb, k, 1), k) for k in range(lo // n, hi // n))
    score, lag = max((correlation(a, b, k, 1), k) for k in range(lag * n - 2 * n, lag * n + 2 * n + 1))
    return lag, score


def main():
    if len(sys.argv) != 6:
        sys.exit("usage: av_offset.py VIDEO AUDIO REF_VIDEO REF_FROM_MS SOUNDTRACK")
    video, audio, ref_video, ref_from_ms, soundtrack = sys.argv[1:]
    ref_from = float(ref_from_ms) / 1000.0

    # The recording, on its own clock (seconds).
    seen = frame_brightness(video, True)
    a0, heard = sound_envelope(audio, True)
    # The references, on the show's clock (seconds of soundtrack).
    ref_frames = [(t + ref_from, y) for t, y in frame_brightness(ref_video, False)]
    s0, track = sound_envelope(soundtrack, False)

    # Both recorded signals on one grid from the audio's start; the references
    # on a grid of show time from the reference video's start.
    count = len(heard)
    picture = resample(seen, a0 - 16 * STEP_MS / 1000.0, count + 16)
    ref_t0 = ref_frames[0][0]
    ref_count = int((ref_frames[-1][0] - ref_t0) * 1000 / STEP_MS)
    ref_picture = resample(ref_frames, ref_t0 - 16 * STEP_MS / 1000.0, ref_count + 16)
    first = int((ref_t0 - s0) * 1000 / STEP_MS)
    ref_sound = track[first:first + ref_count]

    # Recorded time = show time + shift; the lag search covers the whole
    # recording (the reference may start anywhere in it).
    # The sound, whose onsets are sharp and never repeat exactly over a whole
    # stretch, is found first; the picture is then looked for within a
    # little over half a beat of it (both follow the same beat, so a wider
    # search could match a beat off).
    lag_s, score_s = best_lag(heard, ref_sound, -ref_count, count)
    near = 250 // STEP_MS
    lag_p, score_p = best_lag(picture, ref_picture, lag_s - near, lag_s + near, 2)
    print("offset_ms=%d picture_score=%.3f sound_score=%.3f" % ((lag_p - lag_s) * STEP_MS, score_p, score_s))


main()
