#!/usr/bin/env python3
"""Records a PulseAudio source for SECONDS into OUT (16-bit stereo at 44100
Hz, raw), and beside it OUT.start: the wall-clock time, in seconds since
1970, at which the recording's first sample was played.

parec is asked for 10 ms fragments; each one is stamped with its arrival
time. A fragment can only arrive after its last sample was played, and
some arrive late: the earliest arrival relative to the samples before it,
taken over the whole recording, fixes the start to within a fragment's
delivery time, whatever the stalls on the way.

  monitor_record.py SOURCE SECONDS OUT
"""
import subprocess
import sys
import time

RATE = 44100
FRAME_BYTES = 4


def main():
    source, seconds, out = sys.argv[1], float(sys.argv[2]), sys.argv[3]
    rec = subprocess.Popen(["parec", "-d", source, "--latency-msec=10", "--format=s16le", "--rate=%d" % RATE,
                            "--channels=2", "--raw"], stdout=subprocess.PIPE)
    want = int(seconds * RATE) * FRAME_BYTES
    got, start = 0, None
    stamps = []
    with open(out, "wb") as f:
        while got < want:
            chunk = rec.stdout.read1(65536)
            now = time.time()
            if not chunk:
                break
            f.write(chunk)
            got += len(chunk)
            # The first sample was played no later than this.
            first = now - (got // FRAME_BYTES) / RATE
            start = first if start is None else min(start, first)
            stamps.append((now, first))
    rec.terminate()
    rec.wait()
    if start is None or got < want // 2:
        sys.exit("monitor_record.py: parec gave %d bytes of %d" % (got, want))
    end = stamps[-1][0]
    late = min(first for now, first in stamps if now > end - 2)
    sys.stderr.write("start %.6f, from the last 2 s %.6f (%.1f ms later)\n" % (start, late, (late - start) * 1000))
    with open(out + ".start", "w") as f:
        f.write("%.6f\n" % start)


main()
