#!/usr/bin/env bash
# A variant study on all cores with GNU parallel: the example's central tank at each volume given
# (m³), one long-term run per variant, the overflow load of every variant collected into one CSV.
#
#   examples/sweep/tank_volume_sweep.sh OUT_DIR VOLUME...
#
# Environment: QUELMO_RUN (the runner, default quelmo-run on PATH), PROJECT (default the example
# beside the runner), FROM and TO (balance period, default 2010 and 2019), JOBS (default: cores).
set -euo pipefail
out="$1"
shift
run="${QUELMO_RUN:-quelmo-run}"
project="${PROJECT:-$(dirname "$(command -v "$run")")/../examples/Beispielstadt.Q21}"
mkdir -p "$out"

parallel --halt now,fail=1 --jobs "${JOBS:-100%}" \
    "$run" run "$project" --from "${FROM:-2010}" --to "${TO:-2019}" \
    --set "'RÜB Mühlberg.V={}'" --report-csv "$out/V{}.csv" '>' "$out/V{}.log" ::: "$@"

# One line per variant: volume and the report's overflow load (A128).
{
    echo "V_m3;CSB_Entlastungsfracht_kg"
    for v in "$@"; do
        load=$(grep '^gesamte CSB-Entlastungsfracht;' "$out/V$v.csv" | cut -d';' -f2 | sed 's/[^0-9,.-]//g')
        echo "$v;$load"
    done
} >"$out/sweep.csv"
cat "$out/sweep.csv"
