#!/usr/bin/env bash
# The classic screens off the main path, as a person leaves them: under Xvfb
# with a window manager, with real keys and clicks. Escape in the classic
# browser closes the classic screens instead of opening the chooser again;
# the chooser starts in the folder of the last photo picked; a close button
# acts on its release, and the release clicks nothing on the screen it
# uncovers; after a screen over another closes, the one beneath answers
# Escape.
#
#   classic_screens.sh BRIMLUX HELPER [FAILURE_DIR]
set -uo pipefail

app_binary="${1:?usage: classic_screens.sh BRIMLUX HELPER [FAILURE_DIR]}"
helper="${2:?usage: classic_screens.sh BRIMLUX HELPER [FAILURE_DIR]}"
failure_dir="${3:-$PWD}"
test_name=brimlux_e2e_classic_screens
. "$(dirname "$0")/session.sh"

step "writing photos into a scratch library"
"$helper" photos "$library" 3 || fail "could not write the photos"
step "starting brimlux --developer --library"
start_app --developer --library "$library"

# Places in the window (1100 x 760): the screens' buttons at the top right
# lie over the grid's ••• button; the classic browser shows the photo in the middle.
top_right=(1030 38)
middle=(550 380)
dark=(20 700)

title() { xdotool getwindowname "$window" 2>/dev/null; }
title_is() { [ "$(title)" = "$1" ]; }
chooser_up() { xdotool search --onlyvisible --name '^Choose a Photo$' >/dev/null 2>&1; }
chooser_gone() { ! chooser_up; }
# The classic browser is up: no chooser, and the photo in the middle of the window.
browser_shown() { chooser_gone && title_is "Classic Looks" && [ "$(pixel "${middle[@]}")" != "$(pixel "${dark[@]}")" ]; }
grid_or_chooser() { title_is Brimlux || chooser_up; }
open_classic() {
  xdotool windowfocus "$window" 2>/dev/null
  key alt+d c
  wait_for "the file chooser of the classic screen" chooser_up
}

wait_for "the grid to show the photos" grid_or_chooser
wait_still "grid"
grid="$(digest 0 0 "$WIDTH" "$HEIGHT")"

# ---- Escape in the browser leaves the classic screens
step "Developer > Classic Looks, a photo picked by its path"
open_classic
xdotool type --delay 20 "$library/photo-2.jpg"
key Return
wait_for "the classic browser to show the photo" browser_shown
wait_still "classic browser"
step "Escape in the classic browser"
key Escape
wait_for "the grid, or the chooser again" grid_or_chooser
chooser_up && fail "Escape in the classic browser opened the chooser again instead of closing"
wait_still "grid after Escape"

# ---- the chooser starts where the last photo was picked
step "Developer > Classic Looks again, a photo picked by its name alone"
open_classic
xdotool type --delay 20 "photo-3.jpg"
key Return
picked_or_refused() { browser_shown || { chooser_gone && title_is "Classic Looks"; }; }
wait_for "the photo picked by its name alone: the chooser starting in $library, where the last was picked" picked_or_refused
wait_still "after picking by name"
browser_shown || fail "the chooser did not start in the folder of the last photo picked ($library)"

# ---- a close button acts on its release, and nothing beneath sees it
step "pressing the browser's button, then letting go"
xdotool mousemove --window "$window" "${top_right[@]}" mousedown 1
wait_still "button held"
title_is "Classic Looks" && chooser_gone || { xdotool mouseup 1; fail "the press alone acted"; }
xdotool mouseup 1
wait_for "the chooser for another photo" chooser_up
step "Escape in the chooser closes the classic screens"
key Escape
wait_for "the grid to come back" title_is Brimlux
wait_still "grid again"
[ "$(digest 0 0 "$WIDTH" "$HEIGHT")" = "$grid" ] || fail "the grid changed: something beneath the closed screens took the click"

# ---- after the screen on top closes, the one beneath answers Escape
step "Developer > Vignette Test, then Zoom Test over it"
key alt+d v
wait_for "the vignette screen" title_is "Vignette Test"
key alt+d z
wait_for "the zoom screen" title_is "Zoom Test"
wait_still "zoom screen"
step "clicking Close on the zoom screen, then Escape"
click "${top_right[@]}"
wait_for "the vignette screen again" title_is "Vignette Test"
wait_still "vignette screen again"
key Escape
wait_for "Escape to close the vignette screen" title_is Brimlux

echo "PASS: Escape leaves the classic browser, the chooser remembers its folder, buttons act on release, Escape answers beneath"
