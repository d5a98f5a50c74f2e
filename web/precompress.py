#!/usr/bin/env python3
"""Writes FILE.gz and FILE.br beside each file named, at the strongest settings, for a web
server that sends a precompressed copy where the browser takes one. A copy that would not be
smaller than its file is not kept."""
import gzip
import os
import sys

import brotli


def write_if_smaller(path, data, suffix):
    target = path + suffix
    if len(data) < os.path.getsize(path):
        with open(target + ".part", "wb") as out:
            out.write(data)
        os.replace(target + ".part", target)
    elif os.path.exists(target):
        os.remove(target)


def main(paths):
    for path in paths:
        with open(path, "rb") as source:
            data = source.read()
        # mtime 0: the same file gives the same bytes on every build.
        write_if_smaller(path, gzip.compress(data, compresslevel=9, mtime=0), ".gz")
        write_if_smaller(path, brotli.compress(data, quality=11), ".br")


if __name__ == "__main__":
    main(sys.argv[1:])
