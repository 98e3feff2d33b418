# Helpers of the tests that open preview pages in headless Chromium; sourced
# by them. The caller sets `work` (a scratch folder it removes) and `here`
# (this folder).
browser="$(command -v chromium || command -v chromium-browser || true)"
[ -n "$browser" ] || { echo "chromium is not installed (make deps)"; exit 77; }

chromium_run() {
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --allow-file-access-from-files \
    --user-data-dir="$work/profile" --virtual-time-budget=5000 "$@" 2> "$work/browser.log" || {
    cat "$work/browser.log" >&2
    exit 1
  }
}

# Opens a page and writes its DOM after the page has loaded (and had time
# to run whatever it would run).
open_page() {
  chromium_run --dump-dom "file://$1" > "$2"
}

# A picture of the page as a reader sees it, policy and all.
screenshot() {
  chromium_run --window-size=1000,1000 --screenshot="$2" "file://$1" > /dev/null
  [ -s "$2" ] || { echo "no screenshot was written to $2"; exit 1; }
  echo "screenshot: $2"
}

# Opens a copy of the page that lets the probe (preview_probe.js) run: the
# outer page's policy goes. Each frame keeps its own policy and its sandbox.
# $1 the page, $2 the temporary folder; writes the DOM to $work/probe-dom.html.
probe_page() {
  sed -e 's/^\(<html><head><meta charset="utf-8">\)<meta http-equiv="Content-Security-Policy"[^>]*>/\1/' \
    "$1" > "$work/probe.html"
  printf '<script>\nconst folder = "file://%s/";\n' "$2" >> "$work/probe.html"
  cat "$here/preview_probe.js" >> "$work/probe.html"
  echo "</script>" >> "$work/probe.html"
  open_page "$work/probe.html" "$work/probe-dom.html"
  grep -q 'data-fits=' "$work/probe-dom.html" ||
    { echo "the probe page did not finish loading"; cat "$work/probe-dom.html"; exit 1; }
}

attribute() {
  sed -n "s/.*$1=\"\\([^\"]*\\)\".*/\\1/p" "$2" | head -n 1
}

# After probe_page: at least $2 pictures of the temporary folder, all loaded,
# and no frame titled by a script of the mail. $1 names the page.
check_pictures() {
  pictures="$(attribute data-pictures "$work/probe-dom.html")"
  broken="$(attribute data-broken "$work/probe-dom.html")"
  titles="$(attribute data-titles "$work/probe-dom.html")"
  [ "$pictures" -ge "$2" ] || { echo "$1 shows $pictures picture(s), expected at least $2"; exit 1; }
  [ "$broken" -eq 0 ] || { echo "$broken of $pictures picture(s) did not load"; exit 1; }
  case "$titles" in *pwned*) echo "a script of the mail ran: $titles"; exit 1 ;; esac
  echo "all $pictures picture(s) of $(basename "$1") loaded"
}

# After probe_page: every frame shows all of its content (its document does
# not scroll) and is no taller than that content and a margin of 40 pixels.
check_frames_fit() {
  fits="$(attribute data-fits "$work/probe-dom.html")"
  python3 - "$1" "$fits" <<'CHECK'
import sys
page, fits = sys.argv[1], sys.argv[2]
frames = [tuple(int(n) for n in f.split()) for f in fits.split(";") if f]
for number, (height, content, scroll) in enumerate(frames, 1):
    if scroll > height:
        sys.exit(f"{page}: frame {number} is cut: {height} px tall, its document {scroll} px")
    if height > content + 40:
        sys.exit(f"{page}: frame {number} is {height} px tall for {content} px of content")
print(f"{len(frames)} frame(s) of {page} fit their content: {fits}")
CHECK
}

# After probe_page: the text a reader sees holds every one of the arguments
# after the page's name.
check_text() {
  page="$1"
  shift
  python3 - "$work/probe-dom.html" "$page" "$@" <<'CHECK'
import html, re, sys
dom, page, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
found = re.search(r'<pre id="probe-text">(.*?)</pre>', open(dom, encoding="utf-8").read(), re.S)
if not found:
    sys.exit(f"{page}: the probe wrote no text")
text = html.unescape(found.group(1))
missing = [w for w in wanted if w not in text]
if missing:
    sys.exit(f"{page} does not show {missing}; it shows:\n{text}")
print(f"{page} shows all of {wanted}")
CHECK
}

# The page's own script runs under the page's policy: the policy names the
# SHA-256 of the page's one script and allows no other, and in the DOM of
# the page as Chromium opened it ($2) every frame has the height the script
# gave it.
check_page_script() {
  python3 - "$1" "$2" <<'CHECK'
import base64, hashlib, re, sys
page, dom = open(sys.argv[1], encoding="utf-8").read(), open(sys.argv[2], encoding="utf-8").read()
policy = re.search(r'<meta http-equiv="Content-Security-Policy" content="([^"]*)">', page).group(1)
scripts = re.findall(r"<script>(.*?)</script>", page, re.S)
if len(scripts) != 1:
    sys.exit(f"the page has {len(scripts)} scripts of its own, expected 1")
digest = base64.b64encode(hashlib.sha256(scripts[0].encode()).digest()).decode()
script_src = [d.strip() for d in policy.split(";") if d.strip().startswith("script-src")]
if script_src != [f"script-src 'sha256-{digest}'"]:
    sys.exit(f"the policy allows {script_src}, the page's script is 'sha256-{digest}'")
frames = re.findall(r"<iframe[^>]*>", dom)
unfitted = [f[:80] for f in frames if not re.search(r'style="height: \d+(\.\d+)?px;"', f)]
if unfitted:
    sys.exit(f"{len(unfitted)} of {len(frames)} frame(s) were not fitted: {unfitted}")
print(f"the page's script ran under its policy and fitted {len(frames)} frame(s)")
CHECK
}
