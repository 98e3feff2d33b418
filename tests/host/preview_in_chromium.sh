#!/bin/sh
# Opens the preview page of a rendered sample in headless Chromium and checks
# that every picture on it loaded (a picture that failed has no width).
#   preview_in_chromium.sh HOST SAMPLE MIN_PICTURES
set -eu
host="$1"
sample="$2"
min_pictures="$3"
browser="$(command -v chromium || command -v chromium-browser || true)"
[ -n "$browser" ] || { echo "chromium is not installed (make deps)"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$host" --temp "$work/temp" --out "$work/out.eml" --preview "$work/page.html" render "$sample"

# The page as the host wrote it, with a probe that marks each picture once
# the page has loaded.
cp "$work/page.html" "$work/probe.html"
cat >> "$work/probe.html" <<'PROBE'
<script>
window.addEventListener("load", () => {
  for (const img of document.images) img.setAttribute("data-width", String(img.naturalWidth));
  document.body.setAttribute("data-probed", String(document.images.length));
});
</script>
PROBE
timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
  --disable-component-update --disable-sync --no-first-run --allow-file-access-from-files \
  --user-data-dir="$work/profile" --virtual-time-budget=5000 --dump-dom \
  "file://$work/probe.html" > "$work/dom.html" 2> "$work/browser.log" || {
  cat "$work/browser.log" >&2
  exit 1
}

probed=$(sed -n 's/.*data-probed="\([0-9]*\)".*/\1/p' "$work/dom.html" | head -n 1)
[ -n "$probed" ] || { echo "the page did not finish loading"; cat "$work/dom.html"; exit 1; }
[ "$probed" -ge "$min_pictures" ] || {
  echo "the page shows $probed picture(s), expected at least $min_pictures"
  exit 1
}
broken=$(grep -o 'data-width="0"' "$work/dom.html" | wc -l)
[ "$broken" -eq 0 ] || { echo "$broken of $probed picture(s) did not load"; grep -io '<img[^>]*>' "$work/dom.html"; exit 1; }
echo "all $probed picture(s) of the preview page loaded"
