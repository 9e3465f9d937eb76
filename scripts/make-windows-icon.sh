#!/usr/bin/env bash
# Draws packaging/windows/kelm-programmer.ico from the program's SVG icon:
# PNG images of 16 to 256 pixels packed into one icon file (rsvg-convert).
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sizes=(16 24 32 48 64 256)
for s in "${sizes[@]}"; do
  rsvg-convert -w "$s" -h "$s" packaging/kelm-programmer.svg -o "$tmp/$s.png"
done
python3 - "$tmp" packaging/windows/kelm-programmer.ico "${sizes[@]}" <<'PY'
import struct, sys
folder, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
images = [open(f"{folder}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(images)
header = struct.pack("<HHH", 0, 1, len(images))
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size >= 256 else size  # 0 stands for 256
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(out, "wb").write(header + entries + b"".join(images))
PY
