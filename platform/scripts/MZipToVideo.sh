#!/bin/sh
# Turns the recorded frames into the treatment video.
#   MZipToVideo.sh <frames folder> <output .mp4> <width>x<height> [speed code]
# The frames are <frames folder>/Stage_0.png, Stage_1.png, ... without gaps.
# Speed codes (frames per second of the video): 1 -> 1, 2 -> 2, 3 -> 4;
# a missing or unknown code gives 2.
# Every argument is used as one quoted word and never read as shell syntax.
set -u

frames=${1:-}
output=${2:-}
size=${3:-}
code=${4:-2}

if [ -z "$frames" ] || [ ! -d "$frames" ]; then
  echo "MZipToVideo: no frames folder: $frames" >&2
  exit 2
fi
if [ -z "$output" ]; then
  echo "MZipToVideo: no output file" >&2
  exit 2
fi
case "$output" in
  /*) ;;
  *) output="./$output" ;;  # never taken for an ffmpeg option
esac

case "$code" in
  1) rate=1 ;;
  3) rate=4 ;;
  *) rate=2 ;;
esac

# libx264 with yuv420p needs even sides; a malformed size keeps the frames' own.
scale="trunc(iw/2)*2:trunc(ih/2)*2"
case "$size" in
  *[!0-9x]* | x* | *x | *x*x* | "") ;;
  *x*)
    width=$(( ${size%x*} / 2 * 2 ))
    height=$(( ${size#*x} / 2 * 2 ))
    if [ "$width" -gt 0 ] && [ "$height" -gt 0 ]; then scale="$width:$height"; fi
    ;;
esac

# ffmpeg reads "%" in the input name as part of the frame pattern.
pattern=$(printf '%s' "$frames" | sed 's/%/%%/g')/Stage_%d.png

exec ffmpeg -nostdin -y -loglevel error -framerate "$rate" -start_number 0 -i "$pattern" \
  -vf "scale=$scale" -c:v libx264 -pix_fmt yuv420p -r "$rate" "$output"
