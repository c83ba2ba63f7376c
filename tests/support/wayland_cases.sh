# Sourced by the end-to-end scripts that run the program on a Wayland
# compositor of their own (weston, mutter, kwin), after scratch_program.sh,
# x_screen.sh and the compositor's support script: the cases every
# compositor gets, the same checks on each. The compositor's script leaves
#   x_screen          the Xvfb display its window covers: keys go there
#                     (xdotool, with the pointer in the bottom right corner)
#                     and every picture comes from there (import)
#   xwayland_display  its XWayland server's display (XAUTHORITY exported
#                     where it needs one)
# and a white desktop on the screen. The script sets W and H (the screen's
# pixels) and, before each group of cases, `known`: the words of the faults
# that the SDL under the program is known to have there (see problem).
#
# Sessions (the first argument of start and of each group of cases):
#   native   the driver the program picks (native Wayland where the
#            compositor offers a seat; GTK on Wayland)
#   wayland  SDL_VIDEODRIVER=wayland set by the user
#   mixed    SDL_VIDEODRIVER=x11 set: the show on XWayland, GTK on Wayland
#   x11      a plain X screen (no WAYLAND_DISPLAY), $xwayland_display its
#
# Groups of cases: dialog_cases, box_cases, window_cases, compositor_toggle
# (each described where it is defined). The fatal error needs
# $work/run/data without $missing (set up by the script).

pass() { echo "ok: $*"; }
log() { echo "  ($SECONDS s) $*"; }

# The SDL the program runs over, as its dynamic linker finds it: SDL 2's
# library file carries the version (libSDL2-2.0.so.0.2600.5 is 2.26.5);
# none linked means SDL 3, built into the program.
sdl_version=3
sdl2_library=$(ldd "$exe" 2>/dev/null | awk '/libSDL2-2\.0\.so/ {print $3; exit}')
if [ -n "$sdl2_library" ]; then
    sdl2_file=$(readlink -f "$sdl2_library")
    sdl2_file=${sdl2_file##*.so.0.}
    sdl_version=2.$((${sdl2_file%%.*} / 100)).${sdl2_file#*.}
fi
echo "the program runs over SDL $sdl_version"

# problem WORD TEXT: a failure, unless WORD is one of the faults known on
# this compositor, scale and session for the SDL the program runs over:
# $known over SDL 2 (SDL 2.26's own), $known_sdl3 over SDL 3 (faults seen
# there and not mended yet); then it is counted apart and printed as such.
known="" known_sdl3="" known_seen=0
problem() {
    local list=$known
    [ "${sdl_version%%.*}" = 3 ] && list=$known_sdl3
    if [[ " $list " == *" $1 "* ]]; then
        echo "known fault over SDL $sdl_version ($1): $2"
        known_seen=$((known_seen + 1))
    else
        fail "$2"
    fi
}

# The program in the background ($pid) in SESSION, then the program and its
# arguments. Message boxes only where $boxes is 1.
boxes=0
start() {
    local session=$1
    shift
    : >"$work/err"
    if [ "$boxes" = 1 ]; then unset QUARRYMOTH_NO_MESSAGE_BOXES; else export QUARRYMOTH_NO_MESSAGE_BOXES=1; fi
    DISPLAY=$x_screen xdotool mousemove $((W - 1)) $((H - 1))
    case $session in
        mixed) DISPLAY=$xwayland_display SDL_VIDEODRIVER=x11 "$@" >"$work/out" 2>"$work/err" & ;;
        wayland) DISPLAY=$xwayland_display SDL_VIDEODRIVER=wayland "$@" >"$work/out" 2>"$work/err" & ;;
        *) DISPLAY=$xwayland_display "$@" >"$work/out" 2>"$work/err" & ;;
    esac
    pid=$!
}
key() { DISPLAY=$x_screen xdotool key "$@"; }
shot() { DISPLAY=$x_screen timeout 60 import -window root "$1" 2>/dev/null; }
# keep_shot FILE NAME: kept as $QUARRYMOTH_SHOTS/$shot_prefix$NAME.
shot_prefix=wayland_
keep_shot() {
    [ -n "${QUARRYMOTH_SHOTS:-}" ] && mkdir -p "$QUARRYMOTH_SHOTS" && convert "$1" "$QUARRYMOTH_SHOTS/$shot_prefix$2"
}
# share_of COLOUR FILE: the share of the screen's pixels of exactly that colour.
share_of() { convert "$2" -alpha off +transparent "$1" -alpha extract -format "%[fx:mean]" info:; }
count_of() { awk -v s="$(share_of "$1" "$2")" -v n=$((W * H)) 'BEGIN {printf "%d", s * n + 0.5}'; }
below() { awk -v a="$1" -v b="$2" 'BEGIN {exit !(a < b)}'; }

lines() { wc -l <"$work/err"; }
# The drawable's size in the last --stats line that gives it.
drawable_now() { grep -o "drawable [0-9]*x[0-9]*" "$work/err" | tail -n 1 | cut -d' ' -f2; }
# settled SIZE SECONDS [AFTER]: --stats reports a drawable of SIZE (after
# line AFTER), and a second later that is still the last size reported (a
# compositor's late scale change shows as a second size).
settled() {
    local deadline=$((SECONDS + $2))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if tail -n +$((${3:-0} + 1)) "$work/err" | grep -qE "drawable $1(,|\$)"; then
            sleep 1
            [ "$(drawable_now)" = "$1" ]
            return
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The X screen's size of a display.
x_size() { DISPLAY=$1 xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }

# wait_screen WHAT SECONDS [LEAST]: until less than WHAT of the screen is
# white desktop (a share), and at least LEAST, photographed to
# $work/shot.png; 1 when it never is.
wait_screen() {
    local deadline=$((SECONDS + $2)) white
    while [ "$SECONDS" -lt "$deadline" ]; do
        shot "$work/shot.png"
        white=$(share_of white "$work/shot.png")
        below "$white" "$1" && ! below "$white" "${3:-0}" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
    return 1
}

# edge_white FILE: the white pixels in the screen's right and bottom 4
# pixels (the top left corner has --stats' white lettering).
edge_white() {
    local right bottom
    right=$(convert "$1" -crop 4x"$H"+$((W - 4))+0 -alpha off +transparent white -alpha extract -format "%[fx:mean]" info:)
    bottom=$(convert "$1" -crop "$W"x4+0+$((H - 4)) -alpha off +transparent white -alpha extract -format "%[fx:mean]" info:)
    awk -v r="$right" -v b="$bottom" -v h="$H" -v w="$W" 'BEGIN {printf "%d", r * 4 * h + b * 4 * w + 0.5}'
}
# covered SECONDS: until no white is left at the screen's right and bottom
# edges (a window short of the output leaves whole strips of desktop; a
# visible cursor in the corner, where the pointer is, the white outline of
# its tip), photographed to $work/shot.png; 1 when it never is.
covered() {
    local deadline=$((SECONDS + $1))
    # The pointer moved over the full-screen window: compositors set the
    # window's (hidden) cursor on the pointer's motion.
    DISPLAY=$x_screen xdotool mousemove $((W - 3)) $((H - 3)) sleep 0.2 mousemove $((W - 1)) $((H - 1))
    while [ "$SECONDS" -lt "$deadline" ]; do
        shot "$work/shot.png"
        [ "$(edge_white "$work/shot.png")" = 0 ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.3
    done
    return 1
}

# cursor_seen SESSION: where the cursor shows over the full-screen show,
# with the pointer moved to the middle of its right half; "none" when
# nowhere it can be read. Compositors that set the cursor on their window on
# the X screen (sway, kwin) give that screen's cursor pixels; on XWayland
# (SESSION mixed, every compositor) the show's own X cursor is read there.
# (Compositors that draw the cursor into their output, mutter and weston,
# show it on a picture that changes under it: not read there.)
cursor_seen() {
    local x=$((W * 3 / 4)) y=$((H / 2)) seen="" pixels
    DISPLAY=$x_screen xdotool mousemove $((x - 20)) $((y - 20)) sleep 0.2 mousemove "$x" "$y"
    sleep 1
    pixels=$(DISPLAY=$x_screen "$work/cursor_pixels" | cut -d' ' -f2)
    [ "$pixels" != 0 ] && seen="$pixels pixels in the X screen's cursor"
    if [ "$1" = mixed ]; then
        pixels=$(DISPLAY=$xwayland_display "$work/cursor_pixels" | cut -d' ' -f2)
        [ "$pixels" != 0 ] && seen="${seen:+$seen, }$pixels pixels in XWayland's cursor"
    fi
    echo "${seen:-none}"
}

# wait_answering TEXT SECONDS: wait_stderr, answering with Enter the warning
# box the program shows on its way where the GL has no swap control
# (XWayland's software GL): whenever the warning is the last line and the
# program sits idle, waiting for the answer (a slow machine may map the box
# after the first Enter).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
wait_answering() {
    local deadline=$((SECONDS + $2)) before
    while [ "$SECONDS" -lt "$deadline" ]; do
        grep -qF -- "$1" "$work/err" && return 0
        if tail -n 1 "$work/err" | grep -q "WGL_EXT_swap_control"; then
            before=$(cpu_ticks)
            sleep 1
            if [ "$(cpu_ticks)" = "$before" ] && tail -n 1 "$work/err" | grep -q "WGL_EXT_swap_control"; then
                key Return
                sleep 1
            fi
        fi
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A window titled with the show's title on XWayland: SDL on X11.
on_xwayland() { DISPLAY=$xwayland_display xdotool search --name "Quarrymoth" 2>/dev/null | head -n 1; }
# Where window ID is on XWayland's screen: X,Y of its top left corner.
x_place_of() { DISPLAY=$xwayland_display window_place "$1"; }
x_place() { x_place_of "$(on_xwayland)"; }

# x_window_moves: whether the desktop moves a plain X window (xmessage, no
# SDL in it) on XWayland's screen off its place with full screen (asked of
# the window manager, as the program's keys ask) and back, twice: the window
# manager's own fault then, which no client can mend. Says the places;
# 0 when it moves.
x_window_moves() {
    local ref id="" before after xw w k
    DISPLAY=$xwayland_display xmessage -title "reference window" -geometry 300x100 "reference" 2>/dev/null &
    ref=$!
    for _ in $(seq 100); do
        id=$(DISPLAY=$xwayland_display xdotool search --onlyvisible --name "reference window" 2>/dev/null | head -n 1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 0.5
    before=$(x_place_of "$id")
    xw=$(x_size "$xwayland_display")
    for k in 1 2 3 4; do
        DISPLAY=$xwayland_display "$work/net_wm_fullscreen" "$id"
        # Until it has the screen's width (full screen) or has it no more.
        for _ in $(seq 100); do
            w=$(DISPLAY=$xwayland_display xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {print $2}')
            if [ $((k % 2)) = 1 ]; then [ "$w" = "${xw%x*}" ] && break; else [ "$w" != "${xw%x*}" ] && break; fi
            sleep 0.1
        done
        sleep 0.3
    done
    after=$(x_place_of "$id")
    kill "$ref" 2>/dev/null
    wait "$ref" 2>/dev/null
    log "a plain X window at $before, after full screen and back twice at $after"
    [ -n "$id" ] && ! same_place "$before" "$after"
}

# dialog_cases SCALE SESSION: the dialog appears and takes the keyboard:
# Escape exits 0 and nothing loads; Enter starts the show, which fills the
# output (no desktop pixel left) with no cursor over it, on Wayland or on
# XWayland as the session says; Escape then exits 0. On Wayland also Escape
# on the loading frame (loading_escape_case).
dialog_cases() {
    local s=$1 session=$2 boxes=1
    log "$session, scale $s: the dialog, Escape"
    start "$session" "$exe" --timers
    if wait_screen 0.99 60 0.5; then
        [ "$session" = native ] && keep_shot "$work/shot.png" "dialog_scale$s.png"
        sleep 0.5
        key Escape
        finish 20
        [ "$rc" = 0 ] && pass "$session, scale $s: Escape in the dialog: exit 0" || fail "$session, scale $s: Escape in the dialog: exit $rc"
        grep -q "precalc in" "$work/err" && fail "$session, scale $s: Escape in the dialog loaded the show"
    else
        fail "$session, scale $s: no dialog on the screen"
        finish 1
    fi

    log "$session, scale $s: the dialog, Enter, full screen"
    start "$session" "$exe" --timers --stats
    if wait_screen 0.99 60 0.5; then
        sleep 0.5
        key Return
        if wait_answering "precalc in" 60; then
            pass "$session, scale $s: Enter in the dialog started the show"
            # Full screen at the dialog's 640x480: the output is covered, no
            # desktop left at its edges (the show's own picture has white; a
            # window short of the output leaves the desktop there).
            if covered 60; then
                pass "$session, scale $s: full screen covers the output"
                if [ "$session" = native ] && [ -n "${QUARRYMOTH_SHOTS:-}" ]; then
                    # For the record: once the show's picture (not the loading frame) is up.
                    for _ in $(seq 60); do
                        shot "$work/shot.png"
                        below "$(share_of black "$work/shot.png")" 0.6 && break
                        sleep 0.5
                    done
                    keep_shot "$work/shot.png" "fullscreen_scale$s.png"
                fi
            else
                fail "$session, scale $s: full screen leaves $(edge_white "$work/shot.png") white pixels (desktop, or a cursor) at the output's right and bottom edges"
            fi
            # The cursor once the show's loop reads events (its first
            # frame's --stats line): a Wayland client hears that the pointer
            # is in only then, and the compositor shows the cursor it had
            # until the client sets one (the loading frame has the arrow).
            local x11 cursor="the show's first frame never came"
            wait_answering ", rendering at " 60 && cursor=$(cursor_seen "$session")
            [ "$cursor" = none ] && pass "$session, scale $s: no cursor over the full-screen show" ||
                fail "$session, scale $s: the cursor shows over the full-screen show: $cursor"
            x11=$(on_xwayland)
            if [ "$session" = mixed ]; then
                [ -n "$x11" ] && pass "mixed: the show's window is on XWayland" || fail "mixed: no show window on XWayland"
            else
                [ -z "$x11" ] && pass "$session: the show's window is on Wayland" || fail "$session: the show's window is on XWayland"
            fi
            key Escape
            finish 30
            if [ "$rc" = 0 ]; then
                pass "$session, scale $s: Escape in the show: exit 0"
            else
                fail "$session, scale $s: Escape in the show: exit $rc"
            fi
        else
            fail "$session, scale $s: Enter in the dialog did not start the show"
            finish 1
        fi
    else
        fail "$session, scale $s: no dialog on the screen"
        finish 1
    fi
    [ "$session" = mixed ] || loading_escape_case "$s" "$session"
}

# loading_escape_case SCALE SESSION: Enter in the dialog, then Escape on the
# loading frame with the pointer just moved over it (the program reads no
# events then: the compositor's pointer news waits until it closes the
# window): exit 0.
loading_escape_case() {
    local s=$1 session=$2 boxes=1
    log "$session, scale $s: the dialog, Enter, Escape on the loading frame"
    start "$session" "$exe" --timers
    if wait_screen 0.99 60 0.5; then
        sleep 0.5
        key Return
        if wait_answering "precalc in" 60; then
            DISPLAY=$x_screen xdotool mousemove $((W * 3 / 4)) $((H / 2)) sleep 0.2 mousemove $((W - 1)) $((H - 1))
            key Escape
            finish 30
            [ "$rc" = 0 ] && pass "$session, scale $s: Escape on the loading frame: exit 0" ||
                fail "$session, scale $s: Escape on the loading frame: exit $rc"
        else
            fail "$session, scale $s: Enter in the dialog did not start the show"
            finish 1
        fi
    else
        fail "$session, scale $s: no dialog on the screen"
        finish 1
    fi
}

# box_cases SCALE SESSION: a fatal error (a picture missing from the scratch
# copy of data/): the error box waits for its answer, Enter gives the fatal
# exit code; SIGTERM with the box open ends the program within 2 s with the
# fatal code.
box_cases() {
    local s=$1 session=$2 boxes=1
    log "$session, scale $s: the fatal box, Enter"
    start "$session" "$work/run/quarrymoth" --no-dialog --windowed
    if wait_answering "data/$missing not found" 60 && sleep 1 && kill -0 "$pid" 2>/dev/null; then
        pass "$session, scale $s: the error box waits for its answer"
        shot "$work/shot.png"
        [ "$session" = native ] && keep_shot "$work/shot.png" "box_scale$s.png"
        key Return
        finish 20
        [ "$rc" = "$fatal_code" ] && pass "$session, scale $s: Enter in the error box: exit $rc" ||
            fail "$session, scale $s: Enter in the error box: exit $rc, expected $fatal_code"
    else
        fail "$session, scale $s: no error box waited"
        finish 1
    fi

    log "$session, scale $s: the fatal box, SIGTERM"
    start "$session" "$work/run/quarrymoth" --no-dialog --windowed
    if wait_answering "data/$missing not found" 60 && sleep 1 && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid"
        finish 2
        [ "$rc" = "$fatal_code" ] && pass "$session, scale $s: SIGTERM with the error box open: exit $rc within 2 s" ||
            fail "$session, scale $s: SIGTERM with the error box open: exit $rc, expected $fatal_code within 2 s"
    else
        fail "$session, scale $s: no error box waited"
        finish 1
    fi
}

# The full-screen keys of window_cases, each pressed in the window and then
# in full screen: F11 there and back, Alt+Enter there and back, twice, the
# second time each there by one key and back by the other.
toggle_keys="F11 F11 alt+Return alt+Return F11 alt+Return alt+Return F11"

# window_cases SCALE SESSION [--fsaa]:
#   - --mode desktop renders at the output's pixels (XWayland's screen in the
#     mixed session), and the drawable has them;
#   - a 640x480 window has a 640x480-pixel drawable from its first frame,
#     and keeps it; black opaque bars over the white desktop; F11 and
#     Alt+Enter fill the output
#     and give the 640x480 drawable back, there and back twice; Escape ends
#     the show with exit 0.
# Known faults (problem): desktop-pixels (--mode desktop not in pixels),
# fractional-window (a window's drawable a pixel off at a fractional scale),
# window-grows (the window's drawable not 640x480 at scales above 1),
# leave-fullscreen (the program ends leaving full screen), window-moves (an
# X window not back at its place, within a pixel, after the round trips:
# known only where the window manager moves a plain X window so too, see
# x_window_moves).
window_cases() {
    local s=$1 session=$2 extra=${3:-} what="$2, scale $1${3:+ $3}" from k there=1 gone="" place="" n=0
    log "$what: --mode desktop"
    start "$session" "$exe" --no-dialog --fullscreen --mode desktop --stats $extra
    # XWayland's screen is the output's logical size; native Wayland has the pixels.
    local full=${W}x$H
    [ "$session" = mixed ] && full=$(x_size "$xwayland_display")
    if wait_stderr "render target" 60 && grep -q "rendering at $full, render target" "$work/err" &&
        settled "$full" 20; then
        pass "$what: --mode desktop renders at $full and the drawable has it"
    else
        problem desktop-pixels "$what: --mode desktop does not render at $full into a drawable of $full ($(grep -m 1 -o 'rendering at [0-9x]*' "$work/err"), drawable $(drawable_now))"
    fi
    key Escape
    finish 30
    [ "$rc" = 0 ] || fail "$what: Escape in the show: exit $rc"

    log "$what: a 640x480 window, F11 and Alt+Enter there and back twice"
    start "$session" "$exe" --no-dialog --windowed --mode 640x480 --stats --timers $extra
    # The first size comes with the first frame; a compositor's scale
    # arrives later, and may change it.
    if wait_stderr "drawable " 60 && sleep 1.5 && [ "$(drawable_now)" = 640x480 ]; then
        pass "$what: the 640x480 window has a 640x480-pixel drawable"
        # The 16:9 picture leaves 60 rows above and below: black to the pixel
        # (a see-through bar over the white desktop would be grey), once the
        # show's picture (not the black loading frame) is up. A compositor
        # that scales XWayland's windows shows the window larger by its scale
        # (weston's at scale 2 does not fit on the screen whole: the bars are
        # asked for at 1:1).
        local black xw=${W}x$H bars=$((2 * 640 * 60)) window deadline
        wait_answering "precalc in" 120
        deadline=$((SECONDS + 30))
        [ "$session" = mixed ] && xw=$(x_size "$xwayland_display")
        window=$(awk -v w="$W" -v x="${xw%x*}" 'BEGIN {printf "%d", 640 * 480 * (w / x) ^ 2}')
        while :; do
            shot "$work/shot.png"
            black=$(count_of black "$work/shot.png")
            [ "$black" -ge $((bars * 99 / 100)) ] && [ "$black" -lt $((window * 3 / 4)) ] && break
            [ "$SECONDS" -ge "$deadline" ] && break
            sleep 0.5
        done
        if [ "$black" -ge $((bars * 99 / 100)) ] && [ "$black" -lt $((window * 3 / 4)) ]; then
            pass "$what: black, opaque bars ($black black pixels)"
        elif [ "$(drawable_now)" != 640x480 ]; then
            problem window-grows "$what: the 640x480 window's drawable became $(drawable_now)"
        else
            fail "$what: $black black pixels, the bars need $bars beside the picture"
        fi
        [ "$session" = native ] && [ -z "$extra" ] && keep_shot "$work/shot.png" "window_scale$s.png"
        # From the first frame on: no other size before the keys.
        local sizes
        sizes=$(grep -o "drawable [0-9]*x[0-9]*" "$work/err" | cut -d' ' -f2 | sort -u | xargs)
        if [ "$sizes" = 640x480 ]; then
            pass "$what: 640x480 pixels from the first frame"
        elif [ "$s" != "${s%.*}" ]; then
            problem fractional-window "$what: drawables before the keys: $sizes"
        else
            problem window-grows "$what: drawables before the keys: $sizes"
        fi
        # An X window's place on the screen, to come back to.
        case $session in mixed | x11) place=$(x_place) ;; esac
        for k in $toggle_keys; do
            from=$(lines)
            key "$k"
            if [ "$there" = 1 ]; then
                settled "$full" 30 "$from" && pass "$what: $k fills the output" ||
                    { fail "$what: $k did not fill the output (drawable $(drawable_now))"; break; }
                there=0 n=$((n + 1))
            else
                if settled 640x480 30 "$from"; then
                    pass "$what: $k gives the 640x480-pixel drawable back"
                elif ! kill -0 "$pid" 2>/dev/null; then
                    finish 1
                    problem leave-fullscreen "$what: the program ended (exit $rc) leaving full screen by $k"
                    gone=1
                    break
                elif [ "$s" != "${s%.*}" ] && [[ "$(drawable_now)" == 6[34]?x4[78]? ]]; then
                    problem fractional-window "$what: $k did not give the 640x480-pixel drawable back (drawable $(drawable_now))"
                    break
                else
                    problem window-grows "$what: $k did not give the 640x480-pixel drawable back (drawable $(drawable_now))"
                    break
                fi
                there=1 n=$((n + 1))
            fi
        done
        if [ -n "$place" ] && [ "$n" = "$(wc -w <<<"$toggle_keys")" ]; then
            same_place "$(x_place)" "$place" && pass "$what: the window comes back where it was ($place)" ||
                problem window-moves "$what: the window was at $place, after the round trips at $(x_place)"
        fi
    elif ! kill -0 "$pid" 2>/dev/null; then
        finish 1
        fail "$what: the program ended (exit $rc) before its window had a size"
        gone=1
    else
        problem window-grows "$what: the 640x480 window has a drawable of $(drawable_now)"
    fi
    if [ -z "$gone" ]; then
        key Escape
        finish 30
        [ "$rc" = 0 ] && pass "$what: Escape ends the show" || fail "$what: Escape in the show: exit $rc"
    fi
}

# resized WHAT: the XWayland window resized to 600x250 output pixels (in
# XWayland's points, where it is scaled by the compositor): the 16:9 picture
# in the middle, black opaque bars at the sides over the white desktop. Only
# at whole scales of XWayland's screen to the output.
resized() {
    local win from black xw xs w h bars
    xw=$(x_size "$xwayland_display")
    xw=${xw%x*}
    [ $((W % xw)) = 0 ] || return 0
    xs=$((W / xw)) w=$((600 / (W / xw))) h=$((250 / (W / xw)))
    bars=$(((w - h * 16 / 9) * h * xs * xs))
    win=$(on_xwayland)
    from=$(lines)
    DISPLAY=$xwayland_display xdotool windowmove "$win" 20 20 windowsize "$win" "$w" "$h"
    if wait_stderr "drawable ${w}x$h, rendering at 640x480" 30 "$from"; then
        sleep 1
        shot "$work/shot.png"
        black=$(count_of black "$work/shot.png")
        # The compositor's upscaling of XWayland's window at scale 2 blends
        # the bars' inner edges with the picture: a few columns less.
        [ "$black" -ge $((bars * 95 / 100)) ] && pass "$1: resized to ${w}x$h, black opaque bars at the sides" ||
            fail "$1: resized to ${w}x$h, only $black black pixels, the bars need $bars"
        keep_shot "$work/shot.png" "resized_scale$s.png"
    else
        fail "$1: the window was not resized to ${w}x$h"
    fi
}

# compositor_toggle SCALE SESSION-LABEL DISPLAY FULL-SIZE SESSION ARGS...:
# full screen switched by the window manager (an XWayland or X window), then
# one F11 returns to the window; in the mixed session that window resized
# (resized). Needs $work/net_wm_fullscreen.
compositor_toggle() {
    local s=$1 what=$2 display=$3 full=$4 session=$5 from win
    shift 4
    log "$what: full screen switched by the desktop, then F11"
    start "$@"
    if wait_stderr "drawable 640x480, rendering at 640x480" 60; then
        win=$(DISPLAY=$display xdotool search --name "Quarrymoth" | head -n 1)
        from=$(lines)
        DISPLAY=$display "$work/net_wm_fullscreen" "$win"
        if wait_stderr "drawable $full, rendering at 640x480" 30 "$from"; then
            sleep 0.5
            from=$(lines)
            key F11
            if wait_stderr "drawable 640x480, rendering at 640x480" 30 "$from"; then
                pass "$what: one F11 returns to the window"
                [ "$session" = mixed ] && resized "$what"
            else
                fail "$what: one F11 did not return to the window"
            fi
        else
            fail "$what: the desktop's full screen did not come"
        fi
    else
        fail "$what: no 640x480-pixel drawable"
    fi
    key Escape
    finish 30
    [ "$rc" = 0 ] || fail "$what: Escape in the show: exit $rc"
}

# build_helpers: the C helpers the cases and desktops use, into $work.
build_helpers() {
    local support
    support=$(dirname "${BASH_SOURCE[0]}")
    if ! cc -o "$work/net_wm_fullscreen" "$support/net_wm_fullscreen.c" -lX11 ||
        ! cc -o "$work/white_desktop" "$support/white_desktop.c" -lX11 ||
        ! cc -o "$work/cursor_pixels" "$support/cursor_pixels.c" -lX11 -lXfixes; then
        echo "FAIL: cannot build the X helpers"
        exit 1
    fi
}

# desktop_until_white NAME: for the compositors' support scripts: waits
# until the screen is white but for the pointer; ends the script with FAIL
# (and $work/NAME.log) when it never is.
desktop_until_white() {
    local white=0
    DISPLAY=$x_screen xdotool mousemove $((W - 1)) $((H - 1))
    for _ in $(seq 600); do
        white=$(import -window root png:- 2>/dev/null | convert - -alpha off +transparent white -alpha extract \
            -format "%[fx:mean > 0.99]" info: 2>/dev/null)
        [ "$white" = 1 ] && break
        sleep 0.2
    done
    if [ "$white" != 1 ]; then
        echo "FAIL: $1 shows no white desktop"
        import -window root "$work/desktop.png" 2>/dev/null
        echo "(white: $(share_of white "$work/desktop.png"); XWayland's windows:)"
        DISPLAY=$xwayland_display xwininfo -root -tree 2>&1 | grep -E '^ +0x' | head
        cat "$work/$1.log"
        exit 1
    fi
}

# The fatal error's data: everything of the build's data but one picture.
missing=stars.jpg
fatal_data() {
    for f in "$build_data"/*; do ln -s "$f" "$work/run/data/"; done
    rm -f "$work/run/data/$missing"
}
