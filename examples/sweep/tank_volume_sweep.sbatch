#!/usr/bin/env bash
# The same variant study as a Slurm job array: task i runs volume 500 + i · 1500 / 9 m³
# (500 … 2,000 m³ in ten steps). Submit from the build folder:
#
#   sbatch --array=0-9 --output=sweep/%a.log ../examples/sweep/tank_volume_sweep.sbatch
#
# then collect with examples/sweep/collect_sweep.sh sweep.
#SBATCH --job-name=rueb-volumen
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -euo pipefail
run="${QUELMO_RUN:-app/quelmo-run}"
project="${PROJECT:-examples/Beispielstadt.Q21}"
volume=$(( (500 * 9 + SLURM_ARRAY_TASK_ID * 1500 + 4) / 9 ))
mkdir -p sweep
"$run" run "$project" --from "${FROM:-2010}" --to "${TO:-2019}" \
    --set "RÜB Mühlberg.V=$volume" --report-csv "sweep/V$volume.csv"
