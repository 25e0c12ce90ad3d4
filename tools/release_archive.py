#!/usr/bin/env python3
"""Packs a release: OUT/vardex-setup-VERSION.zip and OUT/SHA256SUMS, its checksum.

The archive holds one folder, vardex-setup-VERSION, with
  setup.exe          the i686 build: the one to ship, the one a 32-bit IDE needs
  x86_64/setup.exe   the x86_64 build, in a folder of its own: the program
                     takes its title from its file name, so it keeps it
  README.txt         the README's part for Windows users, with CR LF line ends
  NOTICES.txt        the notices of the components linked into the
                     executables (tools/notices.py)
  SHA256SUMS         the checksums of the four files above
The entries are in a fixed order, dated SOURCE_DATE_EPOCH, and carry no
owner or permissions of the machine that packed them: the same inputs give
the same bytes.
"""
import argparse
import hashlib
import os
import re
import sys
import time
import zipfile

SECTION = "## For Windows users"


def windows_text(readme, version):
    """The README's section for Windows users as plain text."""
    lines = readme.splitlines()
    try:
        start = lines.index(SECTION)
    except ValueError:
        sys.exit(f"release_archive.py: no '{SECTION}' section in the README")
    body = []
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if line.lstrip().startswith("<"):  # the pictures
            continue
        line = line.replace("**", "").replace("`", "")
        line = re.sub(r"\[([^]]*)\]\([^)]*\)", r"\1", line)  # links: their text
        if line or (body and body[-1]):
            body.append(line)
    while body and not body[-1]:
        body.pop()
    title = f"Vardex Setup {version}: for Windows users"
    return "\r\n".join([title, "=" * len(title), ""] + body) + "\r\n"


def sums(entries):
    return "".join(f"{hashlib.sha256(data).hexdigest()}  {name}\n" for name, data in entries)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--version", required=True)
    p.add_argument("--readme", required=True)
    p.add_argument("--i686", required=True, help="the i686 setup.exe")
    p.add_argument("--x86_64", required=True, help="the x86_64 setup.exe")
    p.add_argument("--notices", required=True, help="NOTICES.txt, as tools/notices.py writes it")
    p.add_argument("--out", required=True, help="output folder")
    args = p.parse_args()

    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    # Zip dates start in 1980 and have no time zone: the UTC time, clamped.
    stamp = max(time.gmtime(epoch)[:6], (1980, 1, 1, 0, 0, 0))

    def read(path):
        with open(path, "rb") as f:
            return f.read()

    with open(args.readme, encoding="utf-8") as f:
        readme = windows_text(f.read(), args.version).encode("utf-8")
    files = [
        ("setup.exe", read(args.i686)),
        ("x86_64/setup.exe", read(args.x86_64)),
        ("README.txt", readme),
        ("NOTICES.txt", read(args.notices)),
    ]
    files.append(("SHA256SUMS", sums(files).encode("ascii")))

    name = f"vardex-setup-{args.version}"
    os.makedirs(args.out, exist_ok=True)
    archive = os.path.join(args.out, name + ".zip")
    with zipfile.ZipFile(archive, "w") as z:
        for entry, data in files:
            info = zipfile.ZipInfo(f"{name}/{entry}", date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0  # MS-DOS: no Unix owner or mode bits
            info.external_attr = 0
            z.writestr(info, data, compresslevel=9)
    with open(os.path.join(args.out, "SHA256SUMS"), "w", encoding="ascii") as f:
        f.write(sums([(os.path.basename(archive), read(archive))]))
    print(f"release_archive.py: {archive}")


if __name__ == "__main__":
    main()
