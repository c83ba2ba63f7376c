#!/usr/bin/env bash
# Installing and packaging, end to end: `cmake --install` into a prefix in the
# build tree; the prefix moved elsewhere still plays, run from a third
# directory, and names both places it looked in when its data is gone; the
# desktop entry validates; the icons are the generator's; the manual page
# renders without warnings and documents every option; the .deb's control
# fields, dependencies and files and the tarball's files are right, and
# lintian finds no error in the .deb.
#   $1: the quarrymoth executable of the build tree (the build is complete)
# A check whose tool is missing says "skip" and does not fail; CI has them all
# (scripts/install-deps).
set -u
exe=${1:?usage: install_e2e.sh path/to/quarrymoth}
build=$(cd "$(dirname "$exe")" && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy QUARRYMOTH_NO_MESSAGE_BOXES=1
cache_value() { sed -n "s/^$1:INTERNAL=//p" "$build/CMakeCache.txt"; }
cmake=$(cache_value CMAKE_COMMAND)
cpack=$(cache_value CMAKE_CPACK_COMMAND)
work=$(mktemp -d "$build/install_e2e.XXXXXX")
work=$(realpath "$work")  # the program reports its own directory with links resolved
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
skip() { echo "skip: $*"; }
have() { command -v "$1" >/dev/null 2>&1; }
# The files (not folders) under a directory, relative to it, sorted.
files_under() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }

# --- install -----------------------------------------------------------------------
if ! "$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
    fail "cmake --install"
    cat "$work/install.log"
    exit 1
fi
version=$("$work/prefix/bin/quarrymoth" --version | sed -n 's/^quarrymoth //p')
icon_sizes="48 128 256"
expected=(bin/quarrymoth share/applications/quarrymoth.desktop share/man/man6/quarrymoth.6.gz
          share/doc/quarrymoth/README.md share/doc/quarrymoth/copyright share/doc/quarrymoth/changelog.gz)
for n in $icon_sizes; do expected+=("share/icons/hicolor/${n}x${n}/apps/quarrymoth.png"); done
for f in $(files_under "$build/data"); do expected+=("share/quarrymoth/data/$f"); done
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"
files_under "$work/prefix" >"$work/installed"
if diff "$work/expected" "$work/installed" >"$work/diff"; then
    pass "installed exactly the program, the $(ls "$build/data" | wc -l) data files, entry, icons, manual and docs"
else
    fail "installed files differ from the expected list (< missing, > unexpected):"
    cat "$work/diff"
fi
if diff -rq "$build/data" "$work/prefix/share/quarrymoth/data" >/dev/null; then
    pass "the installed data are the build's, byte for byte"
else
    fail "the installed data differ from the build's"
fi
[ -x "$work/prefix/bin/quarrymoth" ] || fail "bin/quarrymoth is not executable"

# --- the moved tree plays, from another directory ------------------------------------
moved=$work/moved/somewhere/else
mkdir -p "$(dirname "$moved")" "$work/cwd"
mv "$work/prefix" "$moved"
cd "$work/cwd"
"$moved/bin/quarrymoth" --no-dialog --windowed --timers >"$work/out" 2>"$work/err" &
pid=$!
# Loading ends with the "precalc" timing line (--timers); the music starts two
# seconds later; a soundtrack that cannot be opened ends the program at once.
for ((i = 0; i < 1200; i++)); do
    grep -q "^precalc in" "$work/err" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
sleep 3.5
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    fail "the moved installation ended by itself (exit $?) instead of playing:"
    cat "$work/err"
else
    kill -INT "$pid"
    wait "$pid"
    rc=$?
    if grep -q "not found" "$work/err"; then
        fail "the moved installation missed a file:"
        cat "$work/err"
    elif [ "$rc" -ne 0 ]; then
        fail "the moved installation exited $rc on SIGINT"
        cat "$work/err"
    else
        pass "the moved installation loads its data, plays, and quits with 0 on SIGINT"
    fi
fi

# Without its data it names both places it looked in, before any window.
mv "$moved/share/quarrymoth/data" "$work/data.away"
timeout 30 "$moved/bin/quarrymoth" --no-dialog --windowed >/dev/null 2>"$work/err"
rc=$?
mv "$work/data.away" "$moved/share/quarrymoth/data"
message="quarrymoth: data/ not found: looked in $moved/bin/data and $moved/share/quarrymoth/data"
# The fatal exit code (VARN_EXIT_FATAL) is 0 or 1 depending on the version.
if [ "$rc" -gt 1 ]; then
    fail "without data: exit $rc, expected the fatal exit code"
elif ! grep -qxF "$message" "$work/err"; then
    fail "without data: no \"$message\" on stderr:"
    cat "$work/err"
else
    pass "without data: \"$message\""
fi
cd "$work"

# --- desktop entry ----------------------------------------------------------------------
desktop=$moved/share/applications/quarrymoth.desktop
if have desktop-file-validate; then
    if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
        pass "desktop-file-validate: no errors, warnings or hints"
    else
        fail "desktop-file-validate:"
        echo "$out"
    fi
else
    skip "desktop-file-validate is not installed (desktop-file-utils)"
fi
for line in "Exec=quarrymoth" "Icon=quarrymoth" "Name=Quarrymoth"; do
    grep -qxF "$line" "$desktop" || fail "desktop entry: no line $line"
done
grep -q '^Comment=.' "$desktop" || fail "desktop entry: no Comment"
grep -q '^Categories=AudioVideo;' "$desktop" || fail "desktop entry: not in the AudioVideo category"

# --- icons -------------------------------------------------------------------------------
if have identify && have convert; then
    for n in $icon_sizes; do
        icon=$moved/share/icons/hicolor/${n}x${n}/apps/quarrymoth.png
        info=$(identify -format '%m %w %h %[channels]' "$icon" 2>&1)
        corner=$(convert "$icon" -format '%[fx:p{0,0}.a]' info: 2>&1)
        centre=$(convert "$icon" -format '%[fx:p{w/2,h/2}.a]' info: 2>&1)
        spread=$(convert "$icon" -alpha off -colorspace gray -format '%[fx:standard_deviation]' info: 2>&1)
        if [ "$info" != "PNG $n $n srgba" ]; then
            fail "icon ${n}: '$info', expected an RGBA PNG of $n x $n"
        elif [ "$corner" != 0 ] || [ "$centre" != 1 ]; then
            fail "icon ${n}: corner alpha $corner, centre alpha $centre (expected a transparent corner and an opaque tile)"
        elif ! awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }'; then
            fail "icon ${n}: almost flat (grey standard deviation $spread)"
        else
            pass "icon ${n}: $n x $n RGBA, transparent corners, a picture on an opaque tile"
        fi
    done
else
    skip "icon pictures: ImageMagick is not installed"
fi
if "$build/picture_generator" --icons "$work/icons" >/dev/null &&
    diff -rq "$work/icons" "$moved/share/icons/hicolor" >/dev/null; then
    pass "the icons are the picture generator's, byte for byte, painted again"
else
    fail "painting the icons again gives other bytes than the installed ones"
fi

# --- manual page -------------------------------------------------------------------------
page=$moved/share/man/man6/quarrymoth.6.gz
if gzip -dc "$page" 2>/dev/null | gzip -9n | cmp -s - "$page"; then
    pass "the manual page is compressed with gzip -9n"
else
    fail "the manual page is not a gzip -9n file"
fi
if have man; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    # Wide, so that no option is broken across lines for the checks below.
    text=$(MANWIDTH=400 man -l "$page" 2>/dev/null)
    if [ -n "$warnings" ]; then
        fail "man --warnings:"
        echo "$warnings"
    else
        pass "the manual page renders without warnings"
    fi
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "EXIT STATUS" ENVIRONMENT; do
        grep -qx "$section" <<<"$text" || fail "manual page: no $section section"
    done
    for variable in SDL_VIDEODRIVER SDL_AUDIODRIVER QUARRYMOTH_NO_MESSAGE_BOXES; do
        grep -q "$variable" <<<"$text" || fail "manual page: $variable is not described"
    done
    # Every option of the usage text is in the manual.
    for option in $("$moved/bin/quarrymoth" --help | grep -o -- '--[a-z-]*' | sort -u); do
        grep -q -- "$option\\b" <<<"$text" || fail "manual page: option $option is missing"
    done
    grep -q "Quarrymoth $version " <<<"$text" || fail "manual page: not for version $version"
    pass "the manual page has its sections, every option and the version ($version)"
else
    skip "man is not installed (man-db)"
fi
if have lexgrog; then
    lexgrog "$page" >/dev/null 2>&1 && pass "lexgrog reads the NAME line" || fail "lexgrog cannot read the NAME line"
fi

# --- packages ----------------------------------------------------------------------------
if ! "$cpack" --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$work/packages" >"$work/cpack.log" 2>&1; then
    fail "cpack"
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/packages/*.deb)
tgz=$(ls "$work"/packages/*.tar.gz)
arch=$(dpkg --print-architecture)
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(basename "$deb")" = "quarrymoth_${version}_${arch}.deb" ] || fail "package file name $(basename "$deb")"
for check in "Package=quarrymoth" "Version=$version" "Architecture=$arch" "Section=video" "Priority=optional"; do
    [ "$(field "${check%%=*}")" = "${check#*=}" ] || fail "deb field ${check%%=*}: '$(field "${check%%=*}")'"
done
field Maintainer | grep -qE '^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$' || fail "deb Maintainer '$(field Maintainer)' is not 'Name <address>'"
field Description | head -1 | grep -q "Tarnfest 2005" || fail "deb Description: '$(field Description | head -1)'"
[ "$(field Description | wc -l)" -gt 2 ] || fail "deb Description has no long description"
# The Depends items without their versions.
depends=$(field Depends | tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$')
for p in libgl1 libglu1-mesa libjpeg62-turbo libgtk-3-0 libvorbisfile3 libkissfft-float131 libwayland-client0; do
    grep -qx "$p" <<<"$depends" || fail "deb Depends lacks $p"
done
[ "$(field Recommends)" = "ffmpeg, libdecor-0-plugin-1-cairo" ] ||
    fail "deb Recommends: '$(field Recommends)', expected ffmpeg (for --video) and libdecor's cairo plugin (title bars on Wayland)"
pass "deb control: quarrymoth $version $arch, maintainer, description, Depends: $(echo $depends)"

# Every library the packaged program links comes from a package that Depends
# brings in, directly or through the dependencies of the packages installed
# here.
dpkg-deb -x "$deb" "$work/deb"
if have readelf; then
    # Breadth first through Depends, Pre-Depends and Provides, every
    # alternative taken, versions and architecture qualifiers dropped.
    reached=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n' |
        awk -F'\t' -v start="$depends" '
            function names(list,   n, i, parts, name, out) {
                gsub(/\([^)]*\)/, "", list)
                gsub(/[|]/, ",", list)
                n = split(list, parts, ",")
                for (i = 1; i <= n; i++) {
                    name = parts[i]
                    gsub(/[ \t]/, "", name)
                    sub(/:.*/, "", name)
                    if (name != "") out = out " " name
                }
                return out
            }
            $1 ~ /^ii/ {
                depends_of[$2] = names($3)
                n = split(names($4), virtual, " ")
                for (i = 1; i <= n; i++) providers[virtual[i]] = providers[virtual[i]] " " $2
            }
            END {
                tail = split(start, queue, "\n")
                for (head = 1; head <= tail; head++) {
                    p = queue[head]
                    if (p == "" || p in seen) continue
                    seen[p] = 1
                    print p
                    n = split(depends_of[p] " " providers[p], next_names, " ")
                    for (i = 1; i <= n; i++) queue[++tail] = next_names[i]
                }
            }')
    missing=""
    for lib in $(readelf -d "$work/deb/usr/bin/quarrymoth" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
        path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64|64bit/ { print $NF; exit }')
        [ -n "$path" ] || path=$(ldconfig -p | awk -v l="$lib" '$1 == l { print $NF; exit }')
        owner=""
        for candidate in "$path" "$(realpath "$path" 2>/dev/null)" "/usr$path" "${path#/usr}"; do
            owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
        done
        if [ -z "$owner" ]; then
            missing+=" $lib(no package)"
        elif ! grep -qxF "$owner" <<<"$reached"; then
            missing+=" $lib($owner)"
        fi
    done
    if [ -z "$missing" ]; then
        pass "every library the packaged program links is brought in by Depends"
    else
        fail "libraries the package does not depend on:$missing"
    fi
else
    skip "deb dependency closure: readelf is not installed"
fi

# The .deb and the tarball hold exactly the installed files: the .deb under
# /usr, owned by root, the program executable; the tarball under one folder.
dpkg-deb -c "$deb" >"$work/deb.list"
awk '$1 !~ /^d/ { print $6 }' "$work/deb.list" | sed 's|^\./usr/||' | LC_ALL=C sort >"$work/deb.files"
if diff "$work/expected" "$work/deb.files" >"$work/diff"; then
    pass "deb files: the installed set under /usr"
else
    fail "deb files differ from the installed set (< missing, > unexpected):"
    cat "$work/diff"
fi
awk '$2 != "root/root"' "$work/deb.list" | grep -q . && fail "deb: files not owned by root/root"
grep -qE '^-rwxr-xr-x .* \./usr/bin/quarrymoth$' "$work/deb.list" || fail "deb: usr/bin/quarrymoth is not rwxr-xr-x"
top=$(basename "$tgz" .tar.gz)
tar -tzf "$tgz" | grep -v '/$' | sed "s|^$top/||" | LC_ALL=C sort >"$work/tgz.files"
if diff "$work/expected" "$work/tgz.files" >"$work/diff"; then
    pass "tarball files: the installed set under $top/"
else
    fail "tarball files differ from the installed set (< missing, > unexpected):"
    cat "$work/diff"
fi

# lintian: no error (E:); its whole report is shown, warnings and notes too.
if have lintian; then
    lintian --fail-on error --display-info "$deb" >"$work/lintian" 2>&1
    status=$?
    sed 's/^/  lintian: /' "$work/lintian"
    if [ "$status" -ne 0 ] || grep -q '^E: ' "$work/lintian"; then
        fail "lintian reports errors in the .deb (exit $status)"
    else
        pass "lintian: no errors in the .deb"
    fi
else
    skip "lintian is not installed (scripts/install-deps installs it)"
fi

[ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }
echo "all checks passed"
