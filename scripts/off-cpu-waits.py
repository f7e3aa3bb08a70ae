#!/usr/bin/env python3
"""Where a process waits: the time it spends switched out, summed by the
kernel stack it was switched out from. Reads `perf script` output of a
system-wide record of scheduler switches with call graphs:

  perf record -a -g -e sched:sched_switch -o waits.data \\
      build/bench/bench_iniwrite --benchmark_filter='^BM_CopyFile$' \\
      --benchmark_repetitions=1 --benchmark_min_time=2
  perf script -i waits.data | scripts/off-cpu-waits.py bench_iniwrite

Each line gives the total wait, how many waits, and the stack below the
scheduler's own frames. A recording of the process's own events alone would
miss the moments it is switched back in, which happen on other tasks.
"""

import collections
import re
import sys

HEADER = re.compile(r"^\s*\S+\s+\d+\s+\[\d+\]\s+([\d.]+):\s+sched:sched_switch:\s+(.*)$")
# Frames that every wait passes through, and that tell nothing of its cause.
SCHEDULER = ("__schedule", "schedule", "io_schedule", "bit_wait", "__wait_on_bit",
             "out_of_line_wait_on_bit", "wait_for_completion", "submit_bio_wait",
             "folio_wait", "__filemap", "entry_SYSCALL", "do_syscall")


def switches(lines):
    """(time, description, stack) for each switch, in the order recorded."""
    lines = iter(lines)
    for line in lines:
        header = HEADER.match(line)
        if not header:
            continue
        stack = []
        for frame in lines:
            if not frame.strip():
                break
            stack.append(frame.split()[1].split("+")[0])
        yield float(header.group(1)), header.group(2), stack


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: perf script -i DATA | off-cpu-waits.py COMMAND")
    command = sys.argv[1][:15]  # the kernel keeps 15 characters of a name
    waited = collections.Counter()
    count = collections.Counter()
    out_at, cause = None, None
    for time, description, stack in switches(sys.stdin):
        fields = dict(re.findall(r"(\w+)=(\S+)", description))
        if fields.get("prev_comm") == command:
            out_at = time
            cause = " ".join(f for f in stack[:12] if not f.startswith(SCHEDULER))[:150]
        elif fields.get("next_comm") == command and out_at is not None:
            waited[cause] += time - out_at
            count[cause] += 1
            out_at = None
    for cause, seconds in waited.most_common(8):
        print(f"{seconds * 1000:9.1f} ms {count[cause]:6d}  {cause}")


if __name__ == "__main__":
    main()
