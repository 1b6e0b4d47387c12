#!/usr/bin/env python3
"""Runs bench_reports and prints its registers as a table: time against the floor measured in
the same run, private memory added, and the growth per tenfold of computers.

    bench/register_table.py BUILD/bench/bench_reports [benchmark options...]

With --benchmark_repetitions=N each figure is the median of the N repetitions.
"""
import json
import os
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "runs.json")
        subprocess.run([sys.argv[1], "--benchmark_out=" + out, "--benchmark_out_format=json",
                        *sys.argv[2:]], check=True, stdout=subprocess.DEVNULL)
        with open(out) as f:
            result = json.load(f)
    # With repetitions, the median of them; else the one run.
    runs = {}
    for b in result["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name, size = b["run_name"].split("/")[:2]
        if b.get("run_type") == "aggregate" or (name, int(size)) not in runs:
            runs[(name, int(size))] = b
    names = sorted({n for n, _ in runs if not n.endswith("_floor")})
    print("| register | computers | time ms | floor ms | × floor | page MB | RssAnon added MB"
          " | time × per tenfold |")
    print("|---|---|---|---|---|---|---|---|")
    for name in names:
        before = None
        for size in sorted(s for n, s in runs if n == name):
            r = runs[(name, size)]
            f = runs.get((name + "_floor", size))
            t = r["real_time"]
            floor = f["real_time"] if f else float("nan")
            growth = f"{t / before:.1f}" if before else ""
            print(f"| {name} | {size:,} | {t:.1f} | {floor:.1f} | {t / floor:.2f} |"
                  f" {r.get('page_MB', 0):.1f} | {r.get('rss_added_MB', 0):.1f} | {growth} |")
            before = t


if __name__ == "__main__":
    main()
