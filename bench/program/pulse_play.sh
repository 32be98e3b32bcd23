#!/bin/bash
# Plays one MP3 through a private PulseAudio server per player (a null sink,
# no other client) and reports, over seconds 5..5+WINDOW: CPU (user+system,
# all threads, ms per second of audio; from the kernel's ticks and from the
# scheduler's nanosecond count), wake-ups per second of each thread
# (voluntary + involuntary context switches) with its CPU, and peak memory
# (VmHWM).
#   pulse_play.sh MP3 WINDOW_S NAME=COMMAND... (COMMAND run by sh; $PULSE_SERVER
#   and $DISPLAY are set for it; quorvex folders given as quorvex:BIN[:display|nodisp[:eq]])
set -u
mp3=$1; window=$2; shift 2
root=$(mktemp -d /tmp/pulse_play_XXXXXX)
trap 'for p in $(jobs -p); do kill $p 2>/dev/null; done; wait; [ -n "${KEEP:-}" ] || rm -rf "$root"' EXIT
n=0
declare -A pids names
start_server() {  # dir
    mkdir -p "$1/run" "$1/home"
    XDG_RUNTIME_DIR="$1/run" HOME="$1/home" pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n \
        --use-pid-file=no --log-target=stderr \
        -L "module-null-sink sink_name=nullsink rate=44100 channels=2 format=s16le" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$1/native" 2>"$1/pulse.log" &
    for _ in $(seq 100); do [ -S "$1/native" ] && break; sleep 0.05; done
}
quorvex_home() {  # bin dir display eq
    mkdir -p "$2/q"
    for f in "$1"/*; do case "$(basename "$f")" in Quorvex.ini|Quorvex.m3u) ;; *) ln -s "$f" "$2/q/";; esac; done
    local sp=1; [ "$3" = nodisp ] && sp=0
    local em=0; [ "$4" = eq ] && em=1
    printf '[Main]\r\nViewType=30\r\nSkinName=%s/q/skin/default/default.tsk\r\n[Option]\r\nSpeanaMode=%s\r\nSpeanaTime=3\r\n[Equalizer]\r\n5Eq=ROCK,20,50,0,-20,30,10,-20,50,30,10\r\nEqMode=%s\r\n' \
        "$2" "$sp" "$em" > "$2/q/Quorvex.ini"
}
for player_arg in "$@"; do
    name=${player_arg%%=*}; cmd=${player_arg#*=}
    d=$root/p$n; mkdir -p "$d/home" "$d/cfg" "$d/run"; chmod 700 "$d/run"
    start_server "$d/pulse"
    disp=:$((200 + n)); Xvfb $disp -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    sleep 0.3
    if [[ $cmd == quorvex:* ]]; then
        IFS=: read -r _ bin dmode eq <<<"$cmd"
        quorvex_home "$bin" "$d" "${dmode:-display}" "${eq:-}"
        cmd="env QUORVEX_HOME=$d/q $d/q/quorvex '$mp3' /p"
    fi
    env HOME="$d/home" XDG_CONFIG_HOME="$d/cfg" XDG_RUNTIME_DIR="$d/run" PULSE_SERVER="unix:$d/pulse/native" \
        DISPLAY=$disp MP3="$mp3" setsid sh -c "exec $cmd" >"$d/out.log" 2>&1 &
    pids[$n]=$!; names[$n]=$name; n=$((n + 1))
done
cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# Nanoseconds on a CPU, all threads (the scheduler's count: finer than the
# 10 ms ticks of /proc/PID/stat; a thread that ends before the window's end
# is left out).
cpu_ns() { cat /proc/$1/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
switches() {  # pid -> "tid comm switches ns-on-cpu" lines
    for t in /proc/$1/task/*; do
        printf '%s %s ' "$(basename "$t")" "$(tr ' ' _ <"$t/comm")"
        printf '%s ' "$(awk '/ctxt_switches/ {s += $2} END {print s}' "$t/status")"
        awk '{print $1}' "$t/schedstat"
    done 2>/dev/null
}
sleep 5
declare -A c0 s0
declare -A n0
for i in "${!pids[@]}"; do c0[$i]=$(cpu "${pids[$i]}"); n0[$i]=$(cpu_ns "${pids[$i]}"); s0[$i]=$(switches "${pids[$i]}"); done
sleep "$window"
hz=$(getconf CLK_TCK)
for i in $(echo "${!pids[@]}" | tr ' ' '\n' | sort -n); do
    p=${pids[$i]}
    c1=$(cpu "$p"); n1=$(cpu_ns "$p"); s1=$(switches "$p")
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$p/status" 2>/dev/null)
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$p/status" 2>/dev/null)
    printf '%-34s %6.2f ms CPU/s (scheduler %6.3f)  peak %6.1f MiB  rss %6.1f MiB\n' "${names[$i]}" \
        "$(echo "(${c1} - ${c0[$i]}) * 1000 / $hz / $window" | bc -l)" \
        "$(echo "(${n1:-0} - ${n0[$i]:-0}) / 1000000 / $window" | bc -l)" \
        "$(echo "${hwm:-0}/1024" | bc -l)" "$(echo "${rss:-0}/1024" | bc -l)"
    join -j1 <(echo "${s0[$i]}" | sort) <(echo "$s1" | sort) | awk -v w="$window" '{r = ($6 - $3) / w; if (r >= 1) printf "    %-20s %6.1f wake-ups/s %7.3f ms CPU/s\n", $2, r, ($7 - $4) / 1e6 / w}'
done
