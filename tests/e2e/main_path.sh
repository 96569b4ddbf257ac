#!/usr/bin/env bash
# The main path through the real application, as a person takes it: under
# Xvfb, with real pointer and key events, from the photo grid into the editor,
# a look, its strength, holding Space for the original, the next dust, an
# export and back to the grid; then an export with Ctrl+Q right behind it.
# A window manager runs and keys auto-repeat, as on a desktop.
#
#   main_path.sh BRIMLUX HELPER [FAILURE_DIR]
set -uo pipefail

app_binary="${1:?usage: main_path.sh BRIMLUX HELPER [FAILURE_DIR]}"
helper="${2:?usage: main_path.sh BRIMLUX HELPER [FAILURE_DIR]}"
failure_dir="${3:-$PWD}"
test_name=brimlux_e2e_main_path
. "$(dirname "$0")/session.sh"

# ---- the photos
step "writing photos into a scratch library"
"$helper" photos "$library" 3 || fail "could not write the photos"

# ---- the application
step "starting brimlux --library"
start_app --library "$library"

# Places in the window, taken from screenshots of the 1100 x 760 window: the
# grid starts under the menu bar and title bar (items of about 133 px with
# 4 px gaps); the editor's strip of looks runs along the bottom in cells of
# 84 px from x = 76, their pictures centred at y = 652.
grid_first=(70 141)         # the first photo of the grid
grid_empty=(1000 700)       # a part of the grid that three photos never reach
look_first=(118 652)        # the first look's picture in the strip
look_chosen=(302 652)       # the third look: left of the strip's middle, so selecting it scrolls nothing
look_chosen_name=L3
bottom=(0 600 "$WIDTH" $((HEIGHT - 600)))  # the strip, or the strength panel in its place
photo=(0 80 "$WIDTH" 510)                  # the photo being edited

# ---- the grid
step "waiting for the grid to show the photos"
background=""
grid_shown() {
  app_running || fail "the application ended"
  background="$(pixel "${grid_empty[@]}")" && [ -n "$background" ] && [ "$(pixel "${grid_first[@]}")" != "$background" ]
}
wait_for "the first photo to show in the grid" grid_shown
wait_still "grid"

# ---- into the editor
step "clicking the first photo"
click "${grid_first[@]}"
editor_shown() {
  app_running || fail "the application ended"
  [ "$(pixel "${look_chosen[@]}")" != "$background" ] && [ "$(pixel "${look_first[@]}")" != "$background" ]
}
wait_for "the editor's strip of looks to show" editor_shown
wait_for "the editor to get the full-size photo" has_events FiltersVC.OriginalImageSize 1
wait_still "editor"

# ---- a look, then its strength
step "clicking look $look_chosen_name"
click "${look_chosen[@]}"
wait_for "a FiltersVC.SelectFilter event for the click" has_events FiltersVC.SelectFilter 1
grep '"event":"FiltersVC.SelectFilter"' "$events" | head -n1 | grep -q "\"Filter\":\"$look_chosen_name\"" ||
  fail "the click selected another look than $look_chosen_name: $(grep SelectFilter "$events" | head -n1)"
wait_still "look applied"
strip_look="$(digest "${bottom[@]}")"
first_look="$(digest "${look_first[0]}" "${look_first[1]}" 40 30)"

step "clicking $look_chosen_name again for its strength panel"
click "${look_chosen[@]}"
wait_for "a second FiltersVC.SelectFilter event" has_events FiltersVC.SelectFilter 2
panel_open() { [ "$(digest "${bottom[@]}")" != "$strip_look" ]; }
wait_for "the strength panel to replace the strip" panel_open
wait_still "strength panel"
panel_before="$(digest "${bottom[@]}")"

step "Left x3 in the strength panel"
key Left Left Left
panel_moved() { [ "$(digest "${bottom[@]}")" != "$panel_before" ]; }
wait_for "the strength panel to show a lower strength" panel_moved
wait_still "strength lowered"

step "Return (Done)"
key Return
strip_back() { [ "$(digest "${look_first[0]}" "${look_first[1]}" 40 30)" = "$first_look" ]; }
wait_for "the strip of looks to come back after Done" strip_back
wait_still "strength kept"

# ---- holding Space shows the original for as long as it is held
step "hold Space past the key's auto-repeat"
with_look="$(digest "${photo[@]}")"
xdotool keydown space
original_shown() { [ "$(digest "${photo[@]}")" != "$with_look" ]; }
wait_for "the original to show while Space is held" original_shown
held="$(digest "${photo[@]}")"
sleep 1.5  # the key repeats from 0.66 s on
still_held="$(digest "${photo[@]}")"
xdotool keyup space
[ "$still_held" = "$held" ] && [ "$still_held" != "$with_look" ] ||
  fail "the original went away while Space was still held (auto-repeat ended the hold)"
look_back() { [ "$(digest "${photo[@]}")" = "$with_look" ]; }
wait_for "the look to come back when Space is let go" look_back

# ---- the next dust and the export
step "Down (next dust)"
photo_before="$(digest "${photo[@]}")"
key Down
photo_changed() { [ "$(digest "${photo[@]}")" != "$photo_before" ]; }
wait_for "the photo to show the next dust" photo_changed
wait_still "next dust"

step "Ctrl+E (export)"
key ctrl+e
wait_for "a FiltersVC.ExportButton event" has_events FiltersVC.ExportButton 1
export_event="$(grep '"event":"FiltersVC.ExportButton"' "$events" | head -n1)"
echo "   $export_event"
[[ "$export_event" == *'"Dust":"D2"'* ]] || fail "the export was made with another dust than D2 (Down should step D1 to D2): $export_event"
[[ "$export_event" == *"\"Filter\":\"$look_chosen_name\""* ]] || fail "the export was made with another look than $look_chosen_name: $export_event"

exported=""
export_written() {
  app_running || fail "the application ended"
  local file
  for file in "$library"/Brimlux/*.jpg "$library"/Brimlux/*.jpeg "$library"/Brimlux/*.JPG; do
    [ -s "$file" ] || continue
    # A whole JPEG: starts with a start-of-image marker, ends with end-of-image.
    [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' \n')" = ffd8ff ] || continue
    [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = ffd9 ] || continue
    exported="$file"
    return 0
  done
  return 1
}
wait_for "a whole JPEG under $library/Brimlux/" export_written
echo "   exported $(basename "$exported"), $(stat -c %s "$exported") bytes"
wait_still "exported"

# ---- back to the grid
step "Escape (back to the grid)"
key Escape
wait_for "a FiltersVC.OpenLibrary event" has_events FiltersVC.OpenLibrary 1
grid_back() {
  app_running || fail "the application ended"
  [ "$(pixel "${look_chosen[@]}")" = "$background" ] && [ "$(pixel "${grid_first[@]}")" != "$background" ]
}
wait_for "the grid to come back" grid_back
wait_still "grid again"
app_running || fail "the application is no longer running after the main path"

# ---- quitting during an export: the export is finished first
step "editor again, Right, then Ctrl+E and Ctrl+Q at once"
click "${grid_first[@]}"
wait_for "the editor's strip of looks to show again" editor_shown
wait_for "the editor to get the full-size photo again" has_events FiltersVC.OriginalImageSize 2
key Right
wait_for "a third FiltersVC.SelectFilter event" has_events FiltersVC.SelectFilter 3
xdotool key --delay 0 ctrl+e ctrl+q
app_exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for "the application to quit after Ctrl+Q" app_exited
wait "$app_pid"
app_status=$?
app_pid=""
[ "$app_status" -eq 0 ] || fail "the application exited with status $app_status"
whole_jpegs=0
for file in "$library"/Brimlux/*.jpg; do
  [ -s "$file" ] && [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = ffd9 ] && whole_jpegs=$((whole_jpegs + 1))
done
[ "$whole_jpegs" -eq 2 ] || fail "quitting during the export left $whole_jpegs whole exports, not 2"

echo "PASS: grid -> editor -> $look_chosen_name -> strength -> hold -> D2 -> export ($(basename "$exported")) -> grid -> export and quit"
