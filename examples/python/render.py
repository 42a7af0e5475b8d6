#!/usr/bin/env python3
"""Renders a LuSeamless playlist to a 16-bit WAV file through libluseamless, the same file that
`luseamless render` writes; --start or --start-frame seeks first.

    render.py PLAYLIST OUT.wav [-d SECONDS] [-f SECONDS] [-s SECONDS | --start-frame FRAME]
"""

import argparse
import sys
import wave

import luseamless


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("playlist")
    parser.add_argument("output")
    parser.add_argument("-d", "--duration", type=float, default=0.0,
                        help="length in seconds; 0 or less keeps the playlist's default")
    parser.add_argument("-f", "--fade", type=float, help="fade-out in seconds; 0: none")
    start = parser.add_mutually_exclusive_group()
    start.add_argument("-s", "--start", type=float, help="where the file begins, in seconds")
    start.add_argument("--start-frame", type=int, help="where the file begins, in frames")
    options = parser.parse_args()

    try:
        with luseamless.Piece(options.playlist) as piece:
            if options.duration > 0:
                piece.set_duration(options.duration)
            if options.fade is not None:
                piece.set_fade(options.fade)
            if options.start is not None:
                piece.seek(options.start)
            elif options.start_frame is not None:
                piece.seek_frame(options.start_frame)
            channels, rate = piece.format()
            if sys.byteorder != "little":
                sys.exit("render.py: WAV files hold little-endian values; this machine's differ")
            with wave.open(options.output, "wb") as out:
                out.setnchannels(channels)
                out.setsampwidth(2)
                out.setframerate(rate)
                while frames := piece.read_s16(65536):
                    out.writeframesraw(frames)
    except luseamless.Error as error:
        sys.exit(f"render.py: {error}")


if __name__ == "__main__":
    main()
