#!/usr/bin/env bash
# Makes FOLDER a desktop whose one application claims every MIME type the machine's shared-mime-info
# knows (every archive and package type among them) and is the default for each of them, as another
# archive manager installed beside Quova would. Prints the XDG_DATA_DIRS and XDG_CONFIG_DIRS that put it
# in front of the machine's own folders; the application records each launch in FOLDER/launched.
# Usage: scripts/claiming-desktop.sh FOLDER
set -euo pipefail
out=$1
mkdir -p "$out/share/applications" "$out/etc/xdg" "$out/bin"
out=$(cd "$out" && pwd)
system_data=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}

types=()
IFS=: read -ra dirs <<<"$system_data"
for d in "${dirs[@]}"; do
  [ -f "$d/mime/types" ] && mapfile -t -O "${#types[@]}" types <"$d/mime/types"
done
# The package and archive types, even where the machine's database is older than they are.
types+=(application/vnd.debian.binary-package application/x-rpm application/vnd.flatpak.ref
        application/vnd.appimage application/x-iso9660-appimage application/zip application/x-7z-compressed
        application/vnd.rar application/x-rar application/x-tar application/gzip application/x-bzip2
        application/x-xz application/x-lha application/x-lzh-compressed application/x-compress)
mapfile -t types < <(printf '%s\n' "${types[@]}" | sort -u)

cat >"$out/bin/claimer" <<SCRIPT
#!/bin/sh
echo "\$*" >>"$out/launched"
SCRIPT
chmod +x "$out/bin/claimer"

{
  echo "[Desktop Entry]"
  echo "Type=Application"
  echo "Name=Claimer"
  echo "Exec=$out/bin/claimer %F"
  printf 'MimeType='; printf '%s;' "${types[@]}"; echo
} >"$out/share/applications/claimer.desktop"

{
  echo "[Default Applications]"
  for t in "${types[@]}"; do echo "$t=claimer.desktop"; done
  echo "[Added Associations]"
  for t in "${types[@]}"; do echo "$t=claimer.desktop;"; done
} >"$out/etc/xdg/mimeapps.list"
cp "$out/etc/xdg/mimeapps.list" "$out/share/applications/mimeapps.list"
{
  echo "[MIME Cache]"
  for t in "${types[@]}"; do echo "$t=claimer.desktop;"; done
} >"$out/share/applications/mimeinfo.cache"

echo "XDG_DATA_DIRS=$out/share:$system_data"
echo "XDG_CONFIG_DIRS=$out/etc/xdg:${XDG_CONFIG_DIRS:-/etc/xdg}"
