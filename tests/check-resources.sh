#!/usr/bin/env bash
# Usage: check-resources.sh EXE...
# Fails unless each EXE carries exactly one manifest (id 1), well-formed and
# asking for administrator rights, Common Controls 6 and system DPI awareness;
# the 32x32 16-colour application icon as icon group 1; and its version
# information with the version $VERSION.
set -euo pipefail

windres=${WINDRES:-x86_64-w64-mingw32-windres}  # reads 32- and 64-bit PE files
version=${VERSION:?VERSION: the four-part version the files must carry (ctest passes it)}

# windres prints the manifest as C string literals: join them, check that the
# XML parses, print it.
join_and_parse=$(
  cat <<'PY'
import re, sys, xml.dom.minidom
text = "".join(re.findall(r'"((?:[^"]|"")*)"', sys.stdin.read()))
text = text.replace('""', '"').encode().decode("unicode_escape")
try:
    xml.dom.minidom.parseString(text)
except Exception as e:
    sys.exit(f"manifest: {e}")
print(text)
PY
)

[[ $# -gt 0 ]] || { echo "usage: $0 EXE..." >&2; exit 2; }
status=0

for exe in "$@"; do
  errors=()
  if [[ ! -f $exe ]]; then
    echo "$exe: missing (scripts/build.sh builds both architectures)"
    status=1
    continue
  fi
  rc=$("$windres" -J coff -O rc -i "$exe")

  # windres writes each resource as "NAME TYPE /* TYPE-NAME */", BEGIN, data, END.
  block() { awk -v head="$1" '$0 == head { on = 1; next } on && /^END/ { exit } on' <<<"$rc"; }

  [[ $(grep -c 'RT_MANIFEST \*/$' <<<"$rc") == 1 ]] || errors+=("want exactly one manifest")
  if manifest=$(block '1 24 /* RT_MANIFEST */' | python3 -c "$join_and_parse"); then
    manifest=$(tr -s ' \n' ' ' <<<"$manifest")
    for want in 'level="requireAdministrator" uiAccess="false"' \
      'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
      '>true</dpiAware>'; do
      [[ $manifest == *"$want"* ]] || errors+=("manifest lacks $want")
    done
  else
    errors+=("no well-formed manifest with id 1")
  fi

  # Group entry: width 32, height 32, 16 colours, reserved, then 1 plane, 4 bits per pixel.
  block '1 14 /* RT_GROUP_ICON */' | grep -qF '"\040\040\020\000", 1, 4,' ||
    errors+=("no 32x32 16-colour icon in group 1")

  for want in '"FileDescription", "Vardex package setup"' '"OriginalFilename", "setup.exe"' \
    '"ProductName", "Vardex"' "\"FileVersion\", \"$version\""; do
    grep -qF "VALUE $want" <<<"$rc" || errors+=("version information lacks $want")
  done

  if [[ ${#errors[@]} -eq 0 ]]; then
    echo "$exe: manifest, icon and version information present"
  else
    printf "$exe: %s\n" "${errors[@]}"
    status=1
  fi
done
exit $status
