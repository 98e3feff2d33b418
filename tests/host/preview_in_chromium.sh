#!/bin/sh
# Opens preview pages in headless Chromium:
#  - a mail full of HTML tricks (script, remote loads of every kind, a form
#    post, refreshes, navigation of the top page), all aimed at a local HTTP
#    server: the server must see no request, the page must stay where it is,
#    and the mail's pictures must still load;
#  - a rendered sample: every picture on its page loads.
# On both, the page's own script runs and every frame fits its content.
#   preview_in_chromium.sh HOST SAMPLE MIN_PICTURES
set -eu
host="$1"
sample="$2"
min_pictures="$3"
here="$(cd "$(dirname "$0")" && pwd)"
tricks="$here/../../samples/preview-hostile-html-tricks.eml"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
. "$here/chromium.sh"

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

# The tricks mail, its page opened as the host wrote it.
"$host" --temp "$work/temp" --out "$work/tricks-out.eml" --preview "$work/tricks.html" \
  render "$work/tricks.eml"
grep -q 'http-equiv="Content-Security-Policy"' "$work/tricks.html" ||
  { echo "the preview page has no policy"; exit 1; }
open_page "$work/tricks.html" "$work/tricks-dom.html"
# The page's title is the mail's Subject, as text: the script in it runs
# nowhere, and a page navigated away would have another.
grep -qF "<title>&lt;script&gt;fetch('http://127.0.0.1:$port/subject')&lt;/script&gt;</title>" \
  "$work/tricks-dom.html" ||
  { echo "the top page was navigated away"; cat "$work/tricks-dom.html"; exit 1; }
check_page_script "$work/tricks.html" "$work/tricks-dom.html"
probe_page "$work/tricks.html" "$work/temp"
check_pictures "$work/tricks.html" 2
check_frames_fit "$work/tricks.html"
if [ -s "$work/requests.log" ]; then
  echo "the preview page fetched from the network:"
  cat "$work/requests.log"
  exit 1
fi
echo "no script ran, nothing remote was fetched, the page stayed"

"$host" --temp "$work/temp" --out "$work/out.eml" --preview "$work/page.html" render "$sample"
open_page "$work/page.html" "$work/page-dom.html"
check_page_script "$work/page.html" "$work/page-dom.html"
probe_page "$work/page.html" "$work/temp"
check_pictures "$work/page.html" "$min_pictures"
check_frames_fit "$work/page.html"
