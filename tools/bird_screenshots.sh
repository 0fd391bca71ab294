#!/bin/sh
# Screenshots of each bird species from the first start point of environment 1, level index 0, at
# phone (1280x720) and tablet (2400x1080) sizes, a third of a second into the hunt. Needs a
# display: run under xvfb-run when there is none, for example
#   xvfb-run -a -s "-screen 0 2400x1080x24" tools/bird_screenshots.sh /tmp/shots
set -e
out=${1:-/tmp/skyhunt-bird-shots}
game=${SKYHUNT_GAME:-$(dirname "$0")/../build/release/skyhunt}
mkdir -p "$out"
data=$(mktemp -d)
bird=1
for name in crow duck eagle pigeon seagull owl sparrow; do
  for size in 1280x720 2400x1080; do
    "$game" --hunt 1:$bird:0 --size $size --frames 20 --seed 1 --data-dir "$data" \
      --screenshot "$out/${name}_$size.png" >/dev/null 2>&1
  done
  bird=$((bird + 1))
done
rm -rf "$data"
ls "$out"
