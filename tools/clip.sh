#!/usr/bin/env bash
# Turns a folder of frames from `tetherline --frames DIR --fps N` into OUT.mp4 and a small
# looping OUT.gif, with Debian's ffmpeg (tools/setup.sh --clips installs it).
#
#   tools/clip.sh DIR OUT [FPS] [GIF_WIDTH] [GIF_FPS] [FIRST]
#
# FPS is the rate the frames were written at (default 30); the GIF is GIF_WIDTH pixels wide
# (default 270) at GIF_FPS frames per second (default 15), with one palette made for the clip;
# both start at frame FIRST (default 1).
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
dir=$1 out=$2 fps=${3:-30} width=${4:-270} gif_fps=${5:-15} first=${6:-1}
for n in "$fps" "$width" "$gif_fps" "$first"; do
  [[ $n =~ ^[0-9]+$ && $n -gt 0 ]] || { echo "clip: \"$n\" is not a positive whole number" >&2; exit 2; }
done
first_file=$(printf "%s/%06d.png" "$dir" "$first")
[ -f "$first_file" ] || { echo "clip: $dir holds no frame $first_file" >&2; exit 2; }
command -v ffmpeg >/dev/null 2>&1 || { echo "clip: needs ffmpeg (tools/setup.sh --clips)" >&2; exit 1; }

ffmpeg -v error -y -framerate "$fps" -start_number "$first" -i "$dir/%06d.png" -c:v libx264 -pix_fmt yuv420p -crf 23 \
  -movflags +faststart "$out.mp4"
ffmpeg -v error -y -framerate "$fps" -start_number "$first" -i "$dir/%06d.png" \
  -filter_complex "fps=$gif_fps,scale=$width:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=96:stats_mode=diff[p];[b][p]paletteuse=dither=bayer:bayer_scale=4:diff_mode=rectangle" \
  -loop 0 "$out.gif"
echo "clip: $out.mp4 ($(du -h "$out.mp4" | cut -f1)), $out.gif ($(du -h "$out.gif" | cut -f1))"
