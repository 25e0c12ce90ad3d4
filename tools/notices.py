#!/usr/bin/env python3
"""Writes NOTICES.txt: what setup.exe links in statically, under which licences.

Both builds carry the MinGW-w64 runtime (with winpthreads) and GCC's libstdc++
and libgcc. Their licence texts and copyright notices are read from the
copyright files of the Debian packages that built them, and the packages'
versions from dpkg, so that the notices describe the toolchain at hand. The
output depends on those files and versions alone: the same toolchain gives
the same bytes.
"""
import argparse
import re
import subprocess
import sys

DOC = "/usr/share/doc/{}/copyright"
TOOLCHAIN = [
    f"{kind}-mingw-w64-{arch}{suffix}"
    for arch in ("i686", "x86-64")
    for kind, suffix in (("g++", "-posix"), ("gcc", "-posix-runtime"), ("binutils", ""))
] + ["gcc-mingw-w64-base", "mingw-w64-common", "mingw-w64-i686-dev", "mingw-w64-x86-64-dev"]
# The parts of the MinGW-w64 sources that end up in the executables: the C
# runtime's start-up and support code, and the thread library.
MINGW_PARTS = ("*", "mingw-w64-crt/", "mingw-w64-libraries/winpthreads/")
MINGW_LEFT_OUT = ("mingw-w64-libraries/winpthreads/tests_pthread/",)


def read(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except OSError as e:
        sys.exit(f"notices.py: {e}; scripts/deps.sh installs the toolchain")


def versions():
    out = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"] + TOOLCHAIN,
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"notices.py: dpkg-query: {out.stderr.strip()}")
    return sorted(set(out.stdout.splitlines()))


def paragraphs(text):
    return [p for p in re.split(r"\n\s*\n", text.strip("\n")) if p.strip()]


def field(paragraph, name):
    """A field's value with its continuation lines, or None."""
    m = re.search(rf"^{name}:(.*(?:\n[ \t].*)*)", paragraph, re.M)
    return m.group(1) if m else None


def mingw_notices(copyright_text):
    """The MinGW-w64 copyright file's paragraphs for the parts linked in,
    followed by the licence texts that they name."""
    keep, licences = [], []
    for p in paragraphs(copyright_text):
        files = field(p, "Files")
        if files is None:
            continue
        patterns = files.split()
        if not any(f == "*" or f.startswith(MINGW_PARTS[1:]) for f in patterns):
            continue
        if all(f.startswith(MINGW_LEFT_OUT) for f in patterns):
            continue
        keep.append(p)
        short = field(p, "License").splitlines()[0].strip()
        for name in re.split(r"\s+(?:and|or)\s+", short):
            if name not in licences:
                licences.append(name)
    for p in paragraphs(copyright_text):
        if field(p, "Files") is None and field(p, "License") is not None:
            if field(p, "License").splitlines()[0].strip() in licences:
                keep.append(p)
    return "\n\n".join(keep)


def gcc_exception(copyright_text):
    m = re.search(r"^GCC RUNTIME LIBRARY EXCEPTION\n.*?requirements of the license of GCC\.\n",
                  copyright_text, re.S | re.M)
    if not m:
        sys.exit("notices.py: no GCC Runtime Library Exception in the GCC copyright file")
    return m.group(0).rstrip("\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--out", help="file to write (default: standard output)")
    args = p.parse_args()

    rule = "=" * 76
    parts = [
        "Vardex Setup: notices of the components that setup.exe contains",
        rule,
        "",
        "Both setup.exe (the i686 build and x86_64/setup.exe) contain, linked in",
        "statically, parts of the following components. Their licences ask for",
        "these notices to travel with the program.",
        "",
        "1. The MinGW-w64 runtime: the C runtime's start-up and support code",
        "   (mingw-w64-crt), under the Zope Public License 2.1 and the other",
        "   licences below.",
        "2. winpthreads, MinGW-w64's thread library, under the MIT (expat)",
        "   licence and the others below.",
        "3. GCC's libstdc++ (the C++ standard library) and libgcc (compiler",
        "   support), under the GNU General Public License version 3 or later",
        "   with the GCC Runtime Library Exception version 3.1. The exception",
        "   permits conveying a program compiled with GCC, combined with these",
        "   libraries, under terms of the program's choice; its text is in",
        "   part 3 below.",
        "",
        "Built with these toolchain packages (Debian):",
        "",
    ]
    parts += [f"  {line}" for line in versions()]
    parts += [
        "",
        rule,
        "1 and 2. MinGW-w64 runtime and winpthreads",
        f"From {DOC.format('mingw-w64-common')}, the parts for the code linked in:",
        rule,
        "",
        mingw_notices(read(DOC.format("mingw-w64-common"))),
        "",
        rule,
        "3. GCC's libstdc++ and libgcc",
        f"From {DOC.format('gcc-mingw-w64-base')}:",
        rule,
        "",
        "libstdc++ and libgcc are licensed under the terms of the GNU General",
        "Public License (v3 or later) with version 3.1 of the GCC Runtime",
        "Library Exception:",
        "",
        gcc_exception(read(DOC.format("gcc-mingw-w64-base"))),
    ]
    text = "\r\n".join(parts).replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n"
    if args.out:
        with open(args.out, "w", encoding="utf-8", newline="") as f:
            f.write(text)
    else:
        sys.stdout.buffer.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
