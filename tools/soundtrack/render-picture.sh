#!/usr/bin/env bash
# Draws docs/soundtrack.png: the waveform and the spectrogram of the whole
# soundtrack, with the sections of the show marked (pattern numbers on top).
# Needs ffmpeg and sox with its Ogg Vorbis reader (not build dependencies:
# apt-get install ffmpeg sox libsox-fmt-base).
#
#   tools/soundtrack/render-picture.sh [SOUNDTRACK.ogg] [OUTPUT.png]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
ogg="${1:-$here/../../build/data/soundtrack.ogg}"
png="${2:-$here/../../docs/soundtrack.png}"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

W=1600          # 40 patterns, 40 px each
HEAD=44         # label strip
WAVE=200
GRAM=361
H=$((HEAD + WAVE + GRAM))

# section starts in patterns, and their names
starts=(0 4 6 10 10.5 14.5 20.5 22.5 28.5 36.5)
names=(intro drop groove "" breakdown "lead groove" build-up peak finale outro)

marks=""
for i in "${!starts[@]}"; do
  x=$(awk -v t="${starts[$i]}" -v w=$W 'BEGIN { printf "%d", t / 40 * w }')
  marks+=",drawbox=x=$x:y=0:w=2:h=$H:color=white@0.75:t=fill"
  if [ -n "${names[$i]}" ]; then
    marks+=",drawtext=fontfile=$font:text='${names[$i]}':x=$((x + 4)):y=4:fontsize=15:fontcolor=white"
  fi
  marks+=",drawtext=fontfile=$font:text='${starts[$i]}':x=$((x + 4)):y=24:fontsize=12:fontcolor=0xb0b0b0"
done
end=$(awk -v w=$W 'BEGIN { printf "%d", 39.5 / 40 * w }')
marks+=",drawbox=x=$end:y=$HEAD:w=1:h=$((WAVE + GRAM)):color=0xff6060@0.8:t=fill"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
ffmpeg -hide_banner -loglevel error -y -i "$ogg" \
  -filter_complex "showwavespic=s=${W}x${WAVE}:colors=0x7fd0ff:scale=lin:filter=peak" -frames:v 1 "$tmp/wave.png"
# spectrogram of the mono mix up to 11 kHz, 90 dB range, no axes
sox "$ogg" -n remix - rate 22050 spectrogram -x $W -y $GRAM -r -z 90 -o "$tmp/gram.png"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "color=c=0x202020:s=${W}x${HEAD}:d=0.04" \
  -i "$tmp/wave.png" -i "$tmp/gram.png" \
  -filter_complex "[2:v]scale=${W}:${GRAM}[s];[0:v][1:v][s]vstack=inputs=3,format=rgb24${marks}" -frames:v 1 "$png"
echo "wrote $png"
