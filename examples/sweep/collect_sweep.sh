#!/usr/bin/env bash
# Collects the overflow load of every variant report in OUT_DIR (files V<volume>.csv) into
# OUT_DIR/sweep.csv, ordered by volume.
set -euo pipefail
out="$1"
{
    echo "V_m3;CSB_Entlastungsfracht_kg"
    for f in "$out"/V*.csv; do
        v=$(basename "$f" .csv)
        load=$(grep '^gesamte CSB-Entlastungsfracht;' "$f" | cut -d';' -f2 | sed 's/[^0-9,.-]//g')
        echo "${v#V};$load"
    done | sort -t';' -k1,1n
} >"$out/sweep.csv"
cat "$out/sweep.csv"
