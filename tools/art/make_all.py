#!/usr/bin/python3
"""Regenerates every picture and sound of the game into data/.

    /usr/bin/python3 tools/art/make_all.py                      # everything
    /usr/bin/python3 tools/art/make_all.py --pictures           # pictures only
    /usr/bin/python3 tools/art/make_all.py --contact-sheet /tmp/sheet.png
    /usr/bin/python3 tools/art/make_all.py --hud-preview /tmp/hud.png
    /usr/bin/python3 tools/art/make_all.py --screens-preview /tmp/screens.png
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--pictures", action="store_true", help="only the pictures")
    ap.add_argument("--sounds", action="store_true", help="only the sounds")
    ap.add_argument("--no-music", action="store_true", help="skip the two music tracks")
    ap.add_argument("--contact-sheet", metavar="PNG", help="write a review sheet and stop")
    ap.add_argument("--hud-preview", metavar="PNG", help="write the HUD check and stop")
    ap.add_argument("--screens-preview", metavar="PNG",
                    help="write the menu and overlays as placed at 800 x 600 and stop")
    ap.add_argument("--out", default=ROOT, help="repository root to write data/ into")
    args = ap.parse_args()

    if args.contact_sheet or args.hud_preview or args.screens_preview:
        import review
        if args.contact_sheet:
            review.contact_sheet(os.path.join(args.out, "data", "pictures"), args.contact_sheet)
        if args.hud_preview:
            review.hud_preview(os.path.join(args.out, "data", "pictures"), args.hud_preview)
        if args.screens_preview:
            review.screens_preview(os.path.join(args.out, "data", "pictures"),
                                   args.screens_preview)
        return

    pics = os.path.join(args.out, "data", "pictures")
    snds = os.path.join(args.out, "data", "sounds")
    os.makedirs(pics, exist_ok=True)
    os.makedirs(snds, exist_ok=True)
    do_pics = args.pictures or not args.sounds
    do_sounds = args.sounds or not args.pictures
    if do_pics:
        import atlas
        import crystal
        import help_controls
        import help_screen
        import marks
        import results
        import runs
        import scenes
        import sound_sign
        for mod in (atlas, crystal, scenes, help_screen, help_controls, results, sound_sign,
                    marks, runs):
            mod.build(lambda name: os.path.join(pics, name))
            print("pictures:", mod.__name__)
        icons = os.path.join(args.out, "dist", "icons")
        os.makedirs(icons, exist_ok=True)
        scenes.build_desktop_icons(lambda name: os.path.join(icons, name))
        print("pictures: desktop icons")
    if do_sounds:
        import sounds
        sounds.build(lambda name: os.path.join(snds, name), music=not args.no_music)
        print("sounds done")


if __name__ == "__main__":
    main()
