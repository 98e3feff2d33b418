#!/bin/sh
# Opens preview pages in headless Chromium:
#  - a mail full of HTML tricks (script, remote loads of every kind, a form
#    post, refreshes, navigation of the top page), all aimed at a local HTTP
#    server: the server must see no request, the page must stay where it is,
#    and the mail's pictures must still load;
#  - a rendered sample: every picture on its page loads.
#   preview_in_chromium.sh HOST SAMPLE MIN_PICTURES
set -eu
host="$1"
sample="$2"
min_pictures="$3"
here="$(cd "$(dirname "$0")" && pwd)"
tricks="$here/../../samples/preview-hostile-html-tricks.eml"
browser="$(command -v chromium || command -v chromium-browser || true)"
[ -n "$browser" ] || { echo "chromium is not installed (make deps)"; exit 77; }
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A local server that logs every request it gets and answers each with 404.
python3 - "$work/port" "$work/requests.log" <<'SERVER' &
import http.server, sys
port_file, log_file = sys.argv[1], sys.argv[2]
class Log(http.server.BaseHTTPRequestHandler):
    def answer(self):
        with open(log_file, "a") as log:
            log.write(self.command + " " + self.path + "\n")
        self.send_response(404)
        self.end_headers()
    do_GET = do_POST = do_HEAD = answer
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Log)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_port))
import os
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
SERVER
server_pid=$!
touch "$work/requests.log"
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port="$(cat "$work/port")"
sed "s/127\.0\.0\.1:PORT0/127.0.0.1:$port/g" "$tricks" > "$work/tricks.eml"

# Opens a page and writes its DOM after the page has loaded (and had time
# to run whatever it would run).
open_page() {
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --allow-file-access-from-files \
    --user-data-dir="$work/profile" --virtual-time-budget=5000 --dump-dom \
    "file://$1" > "$2" 2> "$work/browser.log" || {
    cat "$work/browser.log" >&2
    exit 1
  }
}

# A copy of a page that lets the probe run: the outer page's policy goes.
# Each frame keeps its own policy and its sandbox. The probe marks how many
# pictures the frames show from the temporary folder, how many failed (no
# width), and every frame's title.
probe_copy() {
  sed -e 's/^\(<html><head><meta charset="utf-8">\)<meta http-equiv="Content-Security-Policy"[^>]*>/\1/' \
      "$1" > "$2"
  cat >> "$2" <<PROBE
<script>
const folder = "file://$work/temp/";
PROBE
  cat >> "$2" <<'PROBE'
window.addEventListener("load", () => {
  let pictures = 0, broken = 0, titles = "";
  for (const frame of document.querySelectorAll("iframe")) {
    const doc = frame.contentDocument;
    titles += "[" + doc.title + "]";
    for (const img of doc.images) {
      if (img.src.startsWith(folder)) {
        pictures++;
        if (img.naturalWidth === 0) broken++;
      }
    }
  }
  document.body.setAttribute("data-pictures", String(pictures));
  document.body.setAttribute("data-broken", String(broken));
  document.body.setAttribute("data-titles", titles);
});
</script>
PROBE
}

attribute() {
  sed -n "s/.*$1=\"\\([^\"]*\\)\".*/\\1/p" "$2" | head -n 1
}

# Pictures: at least min pictures of the temporary folder, all loaded, and no frame titled by
# a script of the mail.
check_pictures() {
  probe_copy "$1" "$work/probe.html"
  open_page "$work/probe.html" "$work/probe-dom.html"
  pictures="$(attribute data-pictures "$work/probe-dom.html")"
  broken="$(attribute data-broken "$work/probe-dom.html")"
  titles="$(attribute data-titles "$work/probe-dom.html")"
  [ -n "$pictures" ] || { echo "the probe page did not finish loading"; cat "$work/probe-dom.html"; exit 1; }
  [ "$pictures" -ge "$2" ] || { echo "$1 shows $pictures picture(s), expected at least $2"; exit 1; }
  [ "$broken" -eq 0 ] || { echo "$broken of $pictures picture(s) did not load"; exit 1; }
  case "$titles" in *pwned*) echo "a script of the mail ran: $titles"; exit 1 ;; esac
  echo "all $pictures picture(s) of $(basename "$1") loaded"
}

# The tricks mail, its page opened as the host wrote it.
"$host" --temp "$work/temp" --out "$work/tricks-out.eml" --preview "$work/tricks.html" \
  render "$work/tricks.eml"
grep -q 'http-equiv="Content-Security-Policy"' "$work/tricks.html" ||
  { echo "the preview page has no policy"; exit 1; }
open_page "$work/tricks.html" "$work/tricks-dom.html"
grep -q '<title>Quendrix preview</title>' "$work/tricks-dom.html" ||
  { echo "the top page was navigated away"; cat "$work/tricks-dom.html"; exit 1; }
check_pictures "$work/tricks.html" 2
if [ -s "$work/requests.log" ]; then
  echo "the preview page fetched from the network:"
  cat "$work/requests.log"
  exit 1
fi
echo "no script ran, nothing remote was fetched, the page stayed"

"$host" --temp "$work/temp" --out "$work/out.eml" --preview "$work/page.html" render "$sample"
check_pictures "$work/page.html" "$min_pictures"
