#!/bin/sh
# Renders a mail written in charsets of its own on a system with the given
# ANSI code page and opens its preview page in headless Chromium: the text
# a reader sees holds each expected text (subject, sender, body, caption,
# date), the pictures load, the page's own script runs under its policy,
# every frame fits its content, and a screenshot is left behind.
#   preview_charsets_in_chromium.sh HOST CODE_PAGE MAIL SCREENSHOT TEXT...
set -eu
host="$1"
code_page="$2"
mail="$3"
shot="$4"
shift 4
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$here/chromium.sh"

QUENDRIX_ANSI_CODEPAGE="$code_page" "$host" --temp "$work/temp" --out "$work/out.eml" \
  --preview "$work/page.html" render "$mail"
open_page "$work/page.html" "$work/page-dom.html"
check_page_script "$work/page.html" "$work/page-dom.html"
probe_page "$work/page.html" "$work/temp"
check_pictures "$work/page.html" 1
check_frames_fit "$work/page.html"
check_text "$(basename "$mail")" "$@"
screenshot "$work/page.html" "$shot"
