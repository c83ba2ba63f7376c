#!/usr/bin/env bash
# The layers of src/, bottom to top: core and platform; sound, gfx and geom;
# show (with show/scenes) and devtools; app. A file may include headers of its
# own layer and of the layers below it, never of a layer above. This check
# reads every #include "folder/..." line under src/ and fails, naming each
# offending line, when one points upwards or when a file or an include lies in
# a folder the table below does not know (a new folder is given its layer here).
#   $1: ignored (every end-to-end script is handed the executable)
#   QUARRYMOTH_LAYERS_SRC: the tree to check instead of this checkout's src/
set -u
src=${QUARRYMOTH_LAYERS_SRC:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}
cd "$src" || exit 1

layers='core=1 platform=1 sound=2 gfx=2 geom=2 show=3 devtools=3 app=4'

find . \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -print | sed 's|^\./||' | sort |
    xargs -d '\n' awk -v layers="$layers" '
        BEGIN {
            n = split(layers, pairs, " ")
            for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); layer[kv[1]] = kv[2] }
        }
        FNR == 1 {
            files++
            from = FILENAME; sub(/\/.*/, "", from)
            if (!(from in layer)) { print "FAIL: src/" FILENAME ": folder \"" from "\" has no layer"; faults++ }
        }
        /^[ \t]*#[ \t]*include[ \t]*"[^"\/]+\// {
            if (!(from in layer)) next
            lines++
            to = $0; sub(/^[^"]*"/, "", to); sub(/\/.*/, "", to)
            if (!(to in layer)) {
                print "FAIL: src/" FILENAME ":" FNR ": includes from \"" to "\", which has no layer: " $0
                faults++
            } else if (layer[to] > layer[from]) {
                print "FAIL: src/" FILENAME ":" FNR ": " from " (layer " layer[from] ") includes " to \
                      " (layer " layer[to] "): " $0
                faults++
            }
        }
        END {
            if (!files) { print "FAIL: no sources under src/"; exit 1 }
            if (faults) { print faults " layering faults"; exit 1 }
            print "ok: " lines " include lines in " files " files keep to the layers"
        }'
