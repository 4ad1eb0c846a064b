#!/usr/bin/env python3
"""Writes a firmware image that an emulated family-A controller takes.

    scripts/fw_image.py FILE [--family N | --architecture N] [--srl N]
                        [--version TEXT] [--size BYTES]

The image is a 64-byte header (little-endian: its whole size at 4, the
architecture at 12, SRL A and B at 24 and 26, the magic 0xBADDECAF at 28,
the version at 48) and a body of filler bytes. The defaults fit /c0 of
the default machine (family 4) and an SRL that both the driver and the
management library run, so `vk_cli-emu /c0 update fw=...` recommends the
update; after the download the controller runs the image's version.

--version takes any bytes, up to 16: in it `\\xHH` stands for the byte of
that hexadecimal value and `\\\\` for a backslash (any other backslash for
itself), as in the `firmware` of a scenario, so `--version '4.\\xB7\\xE9'`
writes the bytes 34 2E B7 E9. The version cannot hold the byte 00 (\\x00):
the controller's version ends at the first one, so it is refused.

--family picks the architecture the controller of that family reports (4: 5,
6 to 8: the family's number); --architecture gives it as a number. Family 9
is left out: no command of vk_cli updates its firmware.

The SRLs the emulated controllers take (as the defaults of emu/README.md
set their driver's and library's ranges): 24 to 29 both run, and the update
is recommended; 30 to 35 only the driver runs ("Current management tools are
not compatible ..."); below 24 neither does; from 36 on (37 is the driver's
highest) the examination itself fails with "Feature not supported".
"""
import argparse
import os
import re
import struct
import sys

MAGIC = 0xBADDECAF
HEADER = struct.Struct("<HHIIIHHHHHHI16s16s")
ARCHITECTURE_OF_FAMILY = {4: 5, 6: 6, 7: 7, 8: 8}
ESCAPE = re.compile(rb"\\x([0-9A-Fa-f]{2})|\\\\")


def version_bytes(text):
    """The bytes a --version argument stands for: the argument's own bytes,
    with \\xHH for a byte and \\\\ for a backslash."""
    return ESCAPE.sub(lambda m: bytes([int(m.group(1), 16)]) if m.group(1) else b"\\",
                      os.fsencode(text))


def image(size, architecture, srl, version):
    head = HEADER.pack(0, 0, size, 0, architecture, 0, 0, 0, 0, srl, srl, MAGIC, b"",
                       version)
    body = bytes((i * 7) & 0xFF for i in range(size - HEADER.size))
    return head + body


def parse(argv):
    paragraphs = __doc__.split("\n\n")
    p = argparse.ArgumentParser(prog="fw_image.py", description=paragraphs[0],
                                epilog="\n\n".join(paragraphs[3:]),
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("file", help="the image file to write")
    kind = p.add_mutually_exclusive_group()
    kind.add_argument("--family", type=int, choices=sorted(ARCHITECTURE_OF_FAMILY), default=4,
                      help="the controller family the image is for (default 4)")
    kind.add_argument("--architecture", type=int, help="the architecture number itself")
    p.add_argument("--srl", type=int, default=26,
                   help="the image's SRL (default 26; 24 to 29 are recommended, see below)")
    p.add_argument("--version", help="the version, at most 16 bytes, \\xHH for a byte and "
                   "\\\\ for a backslash (default <family>.10.00.<SRL in three digits>, e.g. "
                   "4.10.00.026; the family is 4 with --architecture)")
    p.add_argument("--size", type=int, default=21000,
                   help="the whole file's size in bytes (default 21000: three chunks)")
    a = p.parse_args(argv)
    if a.architecture is None:
        a.architecture = ARCHITECTURE_OF_FAMILY[a.family]
    elif not 0 <= a.architecture <= 0xFFFFFFFF:
        p.error("--architecture must be 0 to 4294967295")
    if not 0 <= a.srl <= 0xFFFF:
        p.error("--srl must be 0 to 65535")
    if a.version is None:
        a.version = "%d.10.00.%03d" % (a.family, a.srl)
    a.version = version_bytes(a.version)
    if len(a.version) > 16:
        p.error("--version must be at most 16 bytes")
    if b"\0" in a.version:
        p.error("--version cannot hold the byte 00: the version would end there")
    if not HEADER.size <= a.size <= 1 << 30:
        p.error("--size must be %d (the header) to %d" % (HEADER.size, 1 << 30))
    return a


def main(argv):
    a = parse(argv)
    data = image(a.size, a.architecture, a.srl, a.version)
    try:
        with open(a.file, "wb") as f:
            f.write(data)
    except OSError as e:
        sys.exit("fw_image.py: %s: %s" % (a.file, e.strerror))


if __name__ == "__main__":
    main(sys.argv[1:])
