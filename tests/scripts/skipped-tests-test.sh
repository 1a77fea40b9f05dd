#!/usr/bin/env bash
# Checks that tools/skipped-tests.sh lists every skipped test of a CTest JUnit file
# with its reason (GTEST_SKIP's message, a script's "Skipped:" line) and nothing else.
#
#   skipped-tests-test.sh <KALVEX EQ source folder>
set -euo pipefail

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/junit.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4" failures="0" disabled="0" skipped="3">
	<testcase name="Clap.Loads" classname="Clap.Loads" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>Note: Google Test filter = Clap.Loads
[ RUN      ] Clap.Loads
/src/tests/clap/ClapPluginTest.cpp:15: Skipped
KALVEX EQ.clap was not built &amp; cannot be &lt;tested&gt;
second line

[  SKIPPED ] Clap.Loads (0 ms)
[  SKIPPED ] 1 test, listed below:
</system-out>
	</testcase>
	<testcase name="Core.Runs" classname="Core.Runs" time="0.01" status="run">
		<system-out>[ RUN      ] Core.Runs
Skipped: not really, this line belongs to a test that ran
[       OK ] Core.Runs (0 ms)
</system-out>
	</testcase>
	<testcase name="Script.Fetch" classname="Script.Fetch" time="0.01" status="notrun">
		<skipped message="SKIP_RETURN_CODE=77"/>
		<system-out>Skipped: no checkout to work from
</system-out>
	</testcase>
	<testcase name="Bare.Skip" classname="Bare.Skip" time="0.01" status="notrun">
		<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/>
		<system-out>/src/x.cpp:4: Skipped

[  SKIPPED ] Bare.Skip (0 ms)
</system-out>
	</testcase>
</testsuite>
XML

cat > "$tmp/expected" <<'TXT'

3 tests were skipped:
  Clap.Loads: KALVEX EQ.clap was not built & cannot be <tested> second line
  Script.Fetch: no checkout to work from
  Bare.Skip: (no reason given)
TXT

"$1/tools/skipped-tests.sh" "$tmp/junit.xml" > "$tmp/actual"
diff -u "$tmp/expected" "$tmp/actual"

# A run without skipped tests prints nothing.
grep -v 'SKIP' "$tmp/junit.xml" | sed 's/status="notrun"/status="run"/' > "$tmp/none.xml"
[ -z "$("$1/tools/skipped-tests.sh" "$tmp/none.xml")" ] || { echo "FAILED: output for a run without skips"; exit 1; }
echo "All checks passed"
