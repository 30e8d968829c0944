# The game leaves its player's home as it found it, without XDG_RUNTIME_DIR (where the sound
# client would keep its runtime directory in the home): with no sound server, and with a
# PulseAudio server to play to (where the client would create a cookie in the home). A cookie
# the player has, in the home or named in the client's configuration, is still the one the
# game authenticates with (the server's TCP socket asks for it). The client's private
# directory under TMPDIR is gone once it has connected, the game still running.
source "$(dirname "$0")/lib.sh" "$1"

home=$ZT_TMP/home
tmp=$ZT_TMP/tmp
mkdir -p "$tmp"
# Every entry with its type, mode, size and time of change.
listing() { (cd "$1" && find . -printf '%p %y %m %s %T@\n' | sort); }

tmp_empty() { [ -z "$(ls -A "$tmp")" ]; }

# Runs the game in the pane with a home made by the given command and the rest of the
# environment given, to its level selection and out, and compares.
run_game() {
  local what=$1 make_home=$2 before
  shift 2
  rm -rf "$home"
  mkdir -p "$home/.config"
  echo "the player's own" >"$home/.config/settings"
  $make_home
  before=$(listing "$home")
  zt_launch xterm-256color env -u SDL_AUDIODRIVER -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$tmp" "$@" "$ZT_GAME"
  zt_wait_for '^ *SKILL' "$what: the level selection screen"
  if [ -n "${wait_client:-}" ]; then
    wait_until zt_fail "$what: the game as the server's client" "$wait_client"
    # Once connected, the client's private directory is gone, the game still running: a
    # crash or SIGKILL from here on leaves nothing. (Without a server SDL falls back to ALSA,
    # whose device watcher has the library look for a server every second: the directory
    # comes back until the end.)
    wait_until zt_fail "$what: TMPDIR empty while the game runs" tmp_empty
    [ -n "$(zt_program_pid)" ] || zt_fail "$what: the game ended early"
  fi
  zt_keys Space
  zt_expect_restored 0 "$what"
  local after
  after=$(listing "$home")
  [ "$before" = "$after" ] || zt_fail "$what: the home changed:
$(diff <(echo "$before") <(echo "$after") || true)"
  [ -z "$(ls -A "$tmp")" ] || zt_fail "$what: left in TMPDIR: $(ls -A "$tmp")"
  zt_pass "$what"
}

zt_start_shell 80 25
run_game "no sound server" :

if ! command -v pulseaudio >/dev/null || ! command -v pactl >/dev/null; then
  echo "note: pulseaudio or pactl not installed: the run with a sound server is not made"
  exit 0
fi
# A server of the test's own, in its own home and runtime directory, with a null sink; anyone
# on its socket may play.
server=$ZT_TMP/server
mkdir -p -m 700 "$server/home" "$server/runtime"
socket=$server/runtime/native
env -i PATH="$PATH" HOME="$server/home" XDG_RUNTIME_DIR="$server/runtime" \
  pulseaudio --daemonize=no --exit-idle-time=-1 --use-pid-file=no -n --log-target=stderr \
  -L module-null-sink -L "module-native-protocol-unix socket=$socket auth-anonymous=1" \
  >"$server/log" 2>&1 &
server_pid=$!
# The server ends first; the script's status is handed on to the common cleanup.
trap 'zt_status=$?; set +e; kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; (exit "$zt_status"); zt_cleanup' EXIT
server_up() { HOME="$server/home" pactl -s "unix:$socket" info >/dev/null 2>&1; }
wait_until zt_fail "the PulseAudio server: $(cat "$server/log")" server_up
# The game opens its audio device at its first frame: it is then one of the server's clients.
game_is_client() {
  HOME="$server/home" pactl -s "unix:$socket" list clients 2>/dev/null | grep -q 'application.name = "ZELTRAN"'
}
wait_client=game_is_client run_game "a PulseAudio server on its socket" : PULSE_SERVER="unix:$socket"
# A server started without XDG_RUNTIME_DIR keeps its socket in the runtime directory that the
# home's link names: the game finds it there, with no address given.
machine_id=$(cat /etc/machine-id 2>/dev/null || cat /var/lib/dbus/machine-id)
runtime_link() { mkdir -p -m 700 "$home/.config/pulse" && ln -s "$server/runtime" "$home/.config/pulse/$machine_id-runtime"; }
wait_client=game_is_client run_game "a PulseAudio server found through the home's runtime link" runtime_link

# Over TCP only the server's cookie lets the game in.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
HOME="$server/home" pactl -s "unix:$socket" load-module module-native-protocol-tcp \
  listen=127.0.0.1 port="$port" auth-anonymous=0 auth-cookie-enabled=1 >/dev/null
cookie=$server/home/.config/pulse/cookie
[ -s "$cookie" ] || zt_fail "the server's cookie: $(cat "$server/log")"
cookie_in_home() { mkdir -p -m 700 "$home/.config/pulse" && cp "$cookie" "$home/.config/pulse/cookie"; }
cookie_named() { mkdir -p -m 700 "$home/.config/pulse" && echo "cookie-file = $cookie" >"$home/.config/pulse/client.conf"; }
for case in cookie_in_home cookie_named; do
  wait_client=game_is_client run_game "a PulseAudio server over TCP, $case" $case PULSE_SERVER="tcp:127.0.0.1:$port"
done
