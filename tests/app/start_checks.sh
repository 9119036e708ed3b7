#!/usr/bin/env bash
# Start-up checks of the executable from outside, one case per run:
#   start_checks.sh PELKO RES_DIR WORK_DIR CASE
# Window cases open their own Xvfb screens; each case has its own user folder.
set -uo pipefail
pelko=$1 res=$2 work=$3 case=$4
rm -rf "$work" && mkdir -p "$work" || exit 1
export PELKO_USER_DIR=$work/user
unset PELKO_RES_DIR
fail() { echo "FAIL: $*"; exit 1; }
# The time limits below are generous on purpose: a hang (a FIFO read, a wait for a display)
# still runs into them, while a start slowed by a loaded machine and the sanitizers does not.

# Runs pelko on an Xvfb screen of size $1 with the remaining arguments; output in $work/out.
on_screen() {
  local screen=$1
  shift
  xvfb "$screen" "$pelko" "$@" >"$work/out" 2>&1
}

# xvfb-run on a screen of size $1; parallel cases start at scattered display numbers, since two
# servers started together can pick the same free number.
xvfb() {
  local screen=$1
  shift
  xvfb-run -a -n $((100 + RANDOM % 800)) -s "-screen 0 ${screen}x24" "$@"
}

# "W H X Y" of the window from the start-up line.
window_geometry() {
  sed -n 's/.*pelko: fenetre \([0-9]*\)x\([0-9]*\) en (\(-\?[0-9]*\), \(-\?[0-9]*\)).*/\1 \2 \3 \4/p' \
    "$work/out" | head -n 1
}

inside_screen() {
  local sw=${1%x*} sh=${1#*x} w h x y
  read -r w h x y <<<"$(window_geometry)"
  [ -n "${w:-}" ] || fail "no window line: $(cat "$work/out")"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$sw" ] && [ $((y + h)) -le "$sh" ] ||
    fail "window ${w}x${h} at ($x, $y) outside the ${1} screen"
  # The least window either way round: short side 360, long side 480.
  local short=$((w < h ? w : h)) long=$((w < h ? h : w))
  [ "$short" -ge 360 ] && [ "$long" -ge 480 ] || fail "window ${w}x${h} below the minimum"
  echo "window ${w}x${h} at ($x, $y) on ${1}"
}

case $case in
window_fits)
  for screen in 800x1280 1920x1080; do
    rm -rf "$PELKO_USER_DIR"
    on_screen "$screen" --frames 3 || fail "run on $screen: $(cat "$work/out")"
    inside_screen "$screen"
  done
  ;;
window_size_remembered)
  on_screen 800x1280 --window-size 600x900 --frames 3 || fail "$(cat "$work/out")"
  [ "$(window_geometry | cut -d' ' -f1,2)" = "600 900" ] || fail "asked 600x900: $(window_geometry)"
  inside_screen 800x1280
  # The next start without a size opens at the size the window had when it closed.
  on_screen 800x1280 --frames 3 || fail "$(cat "$work/out")"
  [ "$(window_geometry | cut -d' ' -f1,2)" = "600 900" ] || fail "remembered: $(window_geometry)"
  # A damaged memory is ignored with a line, and the window still fits.
  echo '{"width": "wide"' >"$PELKO_USER_DIR/window.json"
  on_screen 800x1280 --frames 3 || fail "$(cat "$work/out")"
  grep -q "taille de fenetre retenue illisible" "$work/out" || fail "no line for the damaged file"
  inside_screen 800x1280
  ;;
fullscreen)
  on_screen 1024x768 --fullscreen --frames 3 || fail "$(cat "$work/out")"
  [ "$(window_geometry | cut -d' ' -f1,2)" = "1024 768" ] || fail "fullscreen: $(window_geometry)"
  grep -q "plein ecran" "$work/out" || fail "not reported as fullscreen"
  ;;
running_window)
  # The icon is Pelko's picture; F11 goes to full screen and back; the size kept is the
  # windowed one.
  cat >"$work/drive.sh" <<'DRIVE'
pelko=$1 out=$2
"$pelko" --window-size 640x800 >"$out" 2>&1 &
game=$!
for _ in $(seq 100); do
  win=$(xdotool search --name '^Pelko$' 2>/dev/null | head -n 1)
  [ -n "$win" ] && grep -q "premiere image" "$out" && break
  sleep 0.1
done
xprop -len 8 -id "$win" _NET_WM_ICON >"$out.icon"
xdotool windowfocus --sync "$win" key F11
for _ in $(seq 50); do grep -q ": plein ecran " "$out" && break; sleep 0.1; done
xdotool windowfocus --sync "$win" key F11
for _ in $(seq 50); do grep -q ": fenetre [0-9]" "$out" && break; sleep 0.1; done
kill -TERM "$game"
wait "$game"
DRIVE
  xvfb 1280x1024 bash "$work/drive.sh" "$pelko" "$work/out" ||
    fail "$(cat "$work/out")"
  grep -q "Icon (256 x 256)" "$work/out.icon" ||
    fail "no 256 px icon: $(cat "$work/out.icon")"
  grep -q "pelko: plein ecran 1280x1024$" "$work/out" ||
    fail "F11 did not go full screen: $(cat "$work/out")"
  grep -q "pelko: fenetre 640x800$" "$work/out" || fail "F11 did not come back: $(cat "$work/out")"
  grep -q '"height":800' "$PELKO_USER_DIR/window.json" && grep -q '"width":640' "$PELKO_USER_DIR/window.json" ||
    fail "kept $(cat "$PELKO_USER_DIR/window.json"), wanted 640x800"
  ;;
no_display)
  start=$(date +%s%N)
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$pelko" --frames 3 >"$work/out" 2>&1
  rc=$?
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ "$rc" -eq 1 ] || fail "exit code $rc, wanted 1: $(cat "$work/out")"
  grep -q "aucun affichage disponible" "$work/out" || fail "no message: $(cat "$work/out")"
  grep -q -- "--headless" "$work/out" || fail "the message does not name --headless"
  echo "refused in ${elapsed} ms"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1 ||
    fail "--headless without a display: $(cat "$work/out")"
  ;;
quiet_audio)
  # With the dummy driver and with the system's default choice: never a line from ALSA.
  for driver in dummy default; do
    rm -rf "$PELKO_USER_DIR"
    if [ "$driver" = dummy ]; then
      SDL_AUDIODRIVER=dummy on_screen 1280x720 --frames 3 || fail "$(cat "$work/out")"
    else
      (unset SDL_AUDIODRIVER && on_screen 1280x720 --frames 3) || fail "$(cat "$work/out")"
    fi
    if grep -q "ALSA lib" "$work/out"; then fail "$driver: $(grep "ALSA lib" "$work/out")"; fi
    [ "$(grep -c "son indisponible" "$work/out")" -le 1 ] || fail "said more than once"
    echo "$driver: $(grep -c . "$work/out") lines, none from ALSA"
  done
  ;;
relative_screenshot)
  mkdir -p "$work/here" && cd "$work/here" || exit 1
  on_screen 1280x720 --screenshot shot.png --frames 3 || fail "$(cat "$work/out")"
  [ -s "$work/here/shot.png" ] || fail "no ./shot.png: $(cat "$work/out")"
  ;;
list_scenes)
  # The screens a user opens; with --all every scene file, parts of screens included.
  "$pelko" --list-scenes >"$work/out" 2>&1 || fail "$(cat "$work/out")"
  for screen in scenes/app/TitleScreen scenes/world/WorldMap scenes/biomes/Forest \
    MiniGames/Maze/MazeGame MiniGames/CookingOven/CookingOven MiniGames/Globe/GlobeGame; do
    grep -qx "$screen" "$work/out" || fail "no $screen: $(cat "$work/out")"
  done
  [ "$(grep -c '^MiniGames/' "$work/out")" -eq 13 ] || fail "not the 13 games: $(cat "$work/out")"
  grep -qx "scenes/ui/PortalPrompt" "$work/out" && fail "a part of a screen is listed"
  while read -r scene; do
    [ -f "$res/$scene.scene" ] || fail "listed but absent: $scene"
  done <"$work/out"
  "$pelko" --list-scenes --all >"$work/out" 2>&1 || fail "$(cat "$work/out")"
  grep -qx "scenes/ui/PortalPrompt" "$work/out" || fail "--all leaves out the prompt"
  while read -r scene; do
    [ -f "$res/$scene.scene" ] || fail "listed but absent: $scene"
  done <"$work/out"
  [ "$(wc -l <"$work/out")" -eq "$(find "$res" -name '*.scene' | wc -l)" ] ||
    fail "not every scene file is listed"
  ;;
help_and_unknown)
  "$pelko" --help >"$work/out" 2>&1 || fail "--help failed"
  for option in --help --version --list-scenes --scene --headless --window-size --fullscreen \
    --frames --screenshot --demo; do
    grep -q -- "^  $option" "$work/out" || fail "--help does not list $option"
  done
  "$pelko" --no-such-option >"$work/out" 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || fail "unknown option: exit code $rc, wanted 2"
  grep -q "option inconnue: --no-such-option" "$work/out" || fail "no refusal line"
  grep -q "^usage: pelko" "$work/out" || fail "no usage text with the refusal"
  ;;
fifo_save)
  mkdir -p "$PELKO_USER_DIR" && mkfifo "$PELKO_USER_DIR/savegame.json" || exit 1
  timeout 20 "$pelko" --headless --frames 10 >"$work/out" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || fail "exit code $rc (124 is a hang): $(cat "$work/out")"
  grep -q "pas un fichier ordinaire, ignore: user://savegame.json" "$work/out" ||
    fail "no line for the FIFO: $(cat "$work/out")"
  ;;
second_instance)
  "$pelko" --headless >"$work/first" 2>&1 &
  first=$!
  for _ in $(seq 100); do
    grep -q "scene: \|Pelko" "$work/first" 2>/dev/null && break
    sleep 0.05
  done
  sleep 0.3
  timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1
  rc=$?
  kill -0 "$first" 2>/dev/null || fail "the first copy stopped: $(cat "$work/first")"
  kill "$first"
  wait "$first"
  [ "$rc" -eq 1 ] || fail "second copy: exit code $rc, wanted 1: $(cat "$work/out")"
  grep -q "une autre partie est deja ouverte sur ce dossier utilisateur" "$work/out" ||
    fail "no clear refusal: $(cat "$work/out")"
  grep -q "images, scene" "$work/out" && fail "the second copy ran anyway"
  # Once the first is gone the folder is free again, without any clean-up.
  timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1 || fail "after: $(cat "$work/out")"
  ;;
lock_directory | lock_symlink)
  # Something in place of the lock file: refused as a held lock would be, naming what to remove.
  mkdir -p "$PELKO_USER_DIR" || exit 1
  lock=$PELKO_USER_DIR/instance.lock
  if [ "$case" = lock_directory ]; then
    mkdir "$lock" || exit 1
    what="un dossier"
  else
    : >"$work/elsewhere" && ln -s "$work/elsewhere" "$lock" || exit 1
    what="un lien symbolique"
  fi
  timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "exit code $rc, wanted 1: $(cat "$work/out")"
  grep -q "verrou du dossier utilisateur impossible: $lock est $what; supprimez-le" "$work/out" ||
    fail "no line naming what to remove: $(cat "$work/out")"
  grep -q "images, scene" "$work/out" && fail "ran anyway"
  [ -s "$work/elsewhere" ] && fail "wrote through the link"
  rm -rf "$lock"
  timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1 || fail "once removed: $(cat "$work/out")"
  ;;
window_offscreen)
  # Asked taller than the screen: fitted and placed on it. A screenshot keeps the asked size
  # and still starts on the screen.
  on_screen 1920x1080 --window-size 800x1280 --frames 3 || fail "$(cat "$work/out")"
  inside_screen 1920x1080
  on_screen 1920x1080 --window-size 800x1280 --screenshot "$work/shot.png" --frames 3 ||
    fail "$(cat "$work/out")"
  read -r w h x y <<<"$(window_geometry)"
  [ "$w $h" = "800 1280" ] || fail "screenshot window ${w}x${h}, wanted 800x1280"
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] || fail "screenshot window at ($x, $y), off the screen"
  ;;
leftover_files)
  # What interrupted writes leave is gone after a start; the colourings themselves, the save's
  # backup and files of other names stay.
  mkdir -p "$PELKO_USER_DIR/pelko_drawings" "$PELKO_USER_DIR/pelko_drawing_thumbnails" || exit 1
  cp "$res/assets/ui/app_icon.png" "$PELKO_USER_DIR/pelko_drawings/cat_1.png" || exit 1
  stray="pelko_drawings/cat_1.png.tmp pelko_drawing_thumbnails/cat_1.png.tmp"
  kept="savegame.backup.json pelko_drawings/cat_1.png pelko_drawings/notes.tmp
        pelko_drawings/cat.tmp.png other.png.tmp"
  for f in $stray; do echo half >"$PELKO_USER_DIR/$f"; done
  : >"$PELKO_USER_DIR/window.json.tmp"
  for f in $kept; do [ -e "$PELKO_USER_DIR/$f" ] || echo '{"version":1}' >"$PELKO_USER_DIR/$f"; done
  timeout 30 "$pelko" --headless --frames 3 >"$work/out" 2>&1 || fail "$(cat "$work/out")"
  for f in $stray window.json.tmp; do [ -e "$PELKO_USER_DIR/$f" ] && fail "left behind: $f"; done
  for f in $kept; do [ -e "$PELKO_USER_DIR/$f" ] || fail "removed: $f"; done
  grep -q "Dessiner: fichiers temporaires d'ecritures interrompues retires: 2" "$work/out" &&
    grep -q "ecriture interrompue retire: user://window.json.tmp" "$work/out" ||
    fail "no lines: $(cat "$work/out")"
  ;;
damaged_first_scene)
  # A resource folder whose home screen file is cut in the middle. Headless frames run as fast
  # as they can, so the count is past the loading screen's time limit, whatever the worker does.
  mkdir -p "$work/res" && cp -rs "$res"/. "$work/res"/ || exit 1
  scene=$work/res/scenes/app/TitleScreen.scene
  head -c "$(($(stat -L -c %s "$res/scenes/app/TitleScreen.scene") / 2))" \
    "$res/scenes/app/TitleScreen.scene" >"$scene.cut" && rm "$scene" && mv "$scene.cut" "$scene"
  PELKO_RES_DIR=$work/res timeout 60 "$pelko" --headless --frames 2400 >"$work/out" 2>&1 ||
    fail "$(cat "$work/out")"
  grep -q "premiere scene illisible: scenes/app/TitleScreen" "$work/out" || fail "$(cat "$work/out")"
  grep -q "LoadingScreen: chargement impossible, Oups: scenes/app/TitleScreen" "$work/out" ||
    fail "no failure panel: $(cat "$work/out")"
  grep -q "pelko: 2400 images, scene: /root/LoadingScreen" "$work/out" ||
    fail "not on the loading screen: $(cat "$work/out")"
  # In a window: the panel comes up and the window still answers a request to close.
  cat >"$work/drive.sh" <<'DRIVE'
pelko=$1 out=$2
"$pelko" >"$out" 2>&1 &
game=$!
for _ in $(seq 300); do grep -q "Oups" "$out" && break; sleep 0.1; done
sleep 0.3
kill -TERM "$game"
wait "$game"
DRIVE
  PELKO_RES_DIR=$work/res xvfb 1280x720 bash "$work/drive.sh" "$pelko" "$work/out" ||
    fail "the window did not close normally: $(cat "$work/out")"
  grep -q "premiere image" "$work/out" || fail "window: nothing drawn: $(cat "$work/out")"
  grep -q "chargement impossible, Oups" "$work/out" || fail "window: no failure panel"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
echo "ok: $case"
