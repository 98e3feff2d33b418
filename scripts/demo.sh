#!/bin/sh
# Renders mails through the plug-in in the stand-in host and keeps everything
# under build/demo/: the rendered mails, the pictures and the preview pages.
#   scripts/demo.sh BUILD_DIR [MAIL...]     (default: the bundled samples)
set -eu
build="$1"
shift
root="$(pwd)"
demo="$root/build/demo"
if [ "$#" -eq 0 ]; then
  set -- "$root/samples/multipart-two-picture-attachments.eml" "$root/samples/plain-text-uu-gif.eml"
fi
rm -rf "$demo"
mkdir -p "$demo/rendered" "$demo/preview" "$demo/pictures"
status=0
if [ "$#" -eq 1 ] && [ ! -d "$1" ]; then
  name="$(basename "$1")"
  "$build/quendrix-host" --temp "$demo/pictures" --out "$demo/rendered/$name" \
    --preview "$demo/preview/$name.html" render "$1" || status=$?
else
  "$build/quendrix-host" --temp "$demo/pictures" --out "$demo/rendered" \
    --preview "$demo/preview" render "$@" || status=$?
fi
echo
echo "Written under build/demo/:"
(cd "$demo" && find . -type f | sort | sed 's|^\./|  |')
echo
echo "Open a preview page in a browser, e.g. file://$demo/preview/$(ls "$demo/preview" | head -n 1)"
exit "$status"
