#!/bin/sh
# Remakes the pictures of the README under docs/ from a built tree (default: build/):
#   tools/docs_pictures.sh [BUILD_FOLDER]
set -eu
cd "$(dirname "$0")/.."
snapshot="${1:-build}/tools/snapshot/snapshot"
if [ ! -x "$snapshot" ]; then
    echo "docs_pictures: $snapshot is not built (cmake --build ${1:-build} --target snapshot)" >&2
    exit 1
fi
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
mkdir -p docs
# The title screen a few seconds in, the pointer on NEW GAME.
"$snapshot" --size 800x600 --scene menu --time 4 --cursor 470,292 --out docs/menu.png
# A tower in play, the wand charging on a cube of the front face; also the software centres'
# picture.
"$snapshot" --size 800x600 --scene gameplay --level 7 --angle 0.35 --lives 2 --spirit 9 \
    --time 512 --score 4180 --towers 16 --cursor 0.47,0.62 --aim 3 --out docs/screenshot.png
# A tower complete, its bonuses counted in.
"$snapshot" --size 800x600 --scene gameplay --level 7 --lives 2 --spirit 3 --time 402 \
    --score 4210 --towers 15 --flow tower-ready --flow-frame 110 --out docs/tower_ready.png
# The results of a game that entered the best scores, its row marked.
"$snapshot" --size 800x600 --scene results --game 12040/7/19 --date 2026-12-19 \
    --table 15210/12/4/2026-11-02,12040/9/23/2026-12-01,9870/6/11/2026-10-18,7020/5/2/2026-12-02,4410/3/8/2026-09-30,1580/1/13/2026-12-05 \
    --out docs/results.png
# The results of an endless run, its last tower's code beneath its game line, over the runs' table.
"$snapshot" --size 800x600 --scene results --run endless --code 5HARAK29A --game 8440/6/8 \
    --date 2026-12-19 --table 15210/12/14/2026-11-02,9870/6/11/2026-10-18,3120/2/3/2026-12-01 \
    --out docs/endless_results.png
