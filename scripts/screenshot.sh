#!/usr/bin/env bash
# Makes docs/screenshot.png: the main window with a coloured page, under its
# own Xvfb with openbox, from the editor in build/ (built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh" xvfb xauth openbox xdotool x11-utils
command -v import >/dev/null || { apt-get install -y -qq --no-install-recommends imagemagick >/dev/null; }
[[ -x "$build/larkspire-editor" ]] || "$root/scripts/build.sh"

work=$(mktemp -d)
display=:$((90 + RANDOM % 100))
cleanup() {
  kill "${editor_pid:-}" "${wm_pid:-}" "${x_pid:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$build"/larkspire-editor "$build"/lib*.so "$work"/
printf '[Position]\r\nLeft=40\r\nTop=40\r\nWidth=720\r\nHeight=420\r\n[Settings]\r\nBrowser=1\r\n' > "$work/Settings.ini"
iconv -f UTF-8 -t WINDOWS-1251 > "$work/Пример.lrk" <<'PAGE'
^run:scroll:FFFFCC:left:10:CC0000^Встреча клуба в субботу!^ ^br^
Друзья, собираемся в 12:00 у входа в парк. ^br^
Маршрут и фото прошлой прогулки: ^url^https://larkspire.example/walks^Прогулки^ ^br^
Вопросы пишите ^u:organizer^ или в рубрику ^r15^. ^br^
^jpg123^Парк осенью^ ^br^
^url^https://larkspire.example/map^png77:200^Схема^ ^br^
Схема проезда — файл ^f2048^.
PAGE

Xvfb "$display" -screen 0 800x500x24 -nolisten tcp -noreset >/dev/null 2>&1 & x_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 & wm_pid=$!
[[ $(id -u) -eq 0 ]] && export QTWEBENGINE_DISABLE_SANDBOX=1
(cd "$work" && exec ./larkspire-editor "$work/Пример.lrk") >/dev/null 2>&1 & editor_pid=$!
for _ in $(seq 200); do
  window=$(xdotool search --name "Пример.lrk - Larkspire Page Editor" 2>/dev/null | head -1) && [[ -n $window ]] && break
  sleep 0.1
done
[[ -n ${window:-} ]] || { echo "the editor's window did not appear" >&2; exit 1; }
# Let the first paint and the colouring settle.
sleep 1.5
mkdir -p "$root/docs"
import -window root -crop 740x470+30+20 +repage "$root/docs/screenshot.png"
echo "$root/docs/screenshot.png"
