#!/usr/bin/env bash
# Prints the tests that were skipped in a CTest run, each with its reason: the
# message of GoogleTest's GTEST_SKIP, or the "Skipped: ..." line of a script test.
#
#   skipped-tests.sh <JUnit file written by ctest --output-junit>
set -euo pipefail

[ -f "$1" ] || exit 0

awk '
function unescape(s) {
    gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s); gsub(/&apos;/, "\047", s)
    gsub(/&amp;/, "\\&", s)
    return s
}
function add(line) { if (line != "") reason = reason (reason == "" ? "" : " ") line }
/<testcase / {
    name = ""
    if (match($0, /name="[^"]*"/)) name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
    skipped = 0; out = 0; collecting = 0; reason = ""
    next
}
/<skipped / { skipped = 1; next }
/<system-out>/ { out = 1; sub(/.*<system-out>/, "") }
out {
    last = sub(/<\/system-out>.*/, "")
    line = unescape($0)
    if (line ~ /^\[  SKIPPED \]/) collecting = 0
    else if (collecting) add(line)
    else if (line ~ /: Skipped$/) collecting = 1
    else if (line ~ /^Skipped: /) { sub(/^Skipped: /, "", line); add(line) }
    if (last) out = 0
    next
}
/<\/testcase>/ {
    if (skipped) {
        count++
        lines[count] = "  " name ": " (reason == "" ? "(no reason given)" : reason)
    }
}
END {
    if (count == 0) exit
    print ""
    print count " test" (count == 1 ? " was" : "s were") " skipped:"
    for (i = 1; i <= count; i++) print lines[i]
}
' "$1"
