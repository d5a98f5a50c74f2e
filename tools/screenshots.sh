#!/bin/sh
# Remake the README's pictures from the real game in a real terminal: xterm on a virtual X
# display (Xvfb), the game run inside it, keys typed and the screen watched through tmux, and
# each picture taken of the xterm window with ImageMagick's import. Not run by CI.
#
# Needs: xvfb xterm xdotool imagemagick tmux fonts-dejavu-core (Debian package names).
# Usage: tools/screenshots.sh [build folder]   (default build; writes doc/images/*.png)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
images=$root/doc/images
for tool in Xvfb xterm xdotool import tmux; do
  command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool" >&2; exit 1; }
done
[ -x "$build/game/rigwain" ] || { echo "build the game first: $build/game/rigwain" >&2; exit 1; }

# The game plays in a folder of its own, silent: a player that exits at once.
play=$(mktemp -d)
cp -R "$build/game/." "$play/"
printf 'true\r\n' >"$play/rigwain.cfg"

display=:$((90 + $$ % 100))
socket=rigwain-shots-$$
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$play"
}
trap cleanup EXIT INT TERM
export DISPLAY=$display
sleep 1

# tmux inside xterm only to know when the game has drawn something; the status line is off,
# so the window is the game's 80 x 25 and nothing else.
cd "$play"
LANG=C.UTF-8 LC_ALL=C.UTF-8 xterm -fa 'DejaVu Sans Mono' -fs 13 -geometry 80x25 \
  -bg '#101010' -fg '#d8d8d8' -cr '#d8d8d8' +sb -b 6 -title rigwain \
  -e tmux -L "$socket" -f /dev/null new-session -s game -x 80 -y 25 \
  "tmux -L $socket set-option -g status off; ./rigwain ${RIGWAIN_SHOT_ARGS:-/D20}" &
window=$(xdotool search --sync --name rigwain | head -n 1)

# Wait until the game's screen shows the text, for at most 30 seconds.
wait_for() {
  tries=0
  until tmux -L "$socket" capture-pane -p -t game 2>/dev/null | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 300 ] || { echo "the game never showed: $1" >&2; exit 1; }
    sleep 0.1
  done
  sleep 0.3  # let xterm paint the last of it
}
shoot() {
  import -window "$window" "$images/$1.png"
  echo "wrote doc/images/$1.png"
}
keys() { tmux -L "$socket" send-keys -t game "$@"; }

# Wait until the screen has stood still for a second, and print it.
settled() {
  last=
  tries=0
  while :; do
    now=$(tmux -L "$socket" capture-pane -p -t game)
    [ -n "$now" ] && [ "$now" = "$last" ] && break
    last=$now
    tries=$((tries + 1))
    [ "$tries" -lt 30 ] || { echo "the game never settled" >&2; exit 1; }
    sleep 1
  done
  printf '%s\n' "$now"
}

mkdir -p "$images"
wait_for 'Would you like to read the instructions'
shoot title

# A trip of freight, a legal load, the old tires and the Middle route.
keys n
wait_for 'Which type of cargo'
keys 2
wait_for 'How many pounds'
keys 40000 Enter
wait_for 'Do you want replacements'
keys n
wait_for 'Which route do you choose'
keys m
wait_for 'How fast do you wish to go'
keys 60 Enter

# One hour on the road, step by step: the speed typed, the hour driven, and on until the
# truck stop is offered. The road has its own luck: when an event asks something else, the
# script says so and can simply be run again.
wait_for 'Odometer:'
settled >/dev/null
keys 65
wait_for '? 65'
shoot hour-1-speed
keys Enter
hour=2
for step in 1 2 3 4 5 6; do
  screen=$(settled)
  case $screen in
  *'Truck stop ahead'*)
    shoot hour-3-truck-stop
    break
    ;;
  *'How fast do you wish to go'*)
    if [ "$hour" = 2 ]; then shoot hour-2-driven; hour=3; fi
    keys 65 Enter
    ;;
  *)
    printf '%s\n' "$screen" >&2
    echo "the road asked something else; run the script again" >&2
    exit 1
    ;;
  esac
done

# Leave the game the way a player does: Esc, then y at the quit prompt.
keys Escape
wait_for 'Press y to leave this game'
keys y
sleep 1
