#!/usr/bin/env python3
"""Files of the shapes that cost the analysis most, at 1, 8 and 63 MB, set
against the example file: the time and the peak memory of tarvesk-table's
--check, --notes and table, and of a refresh in the window.

    python3 tools/bench_shapes.py TOOL [TARVESK_EXE PROBE_EXE WINE...]

TOOL is the native tool, optimised. With the program, its probe and the
command that runs them (wine64 for the 64-bit build), each file is also
loaded by the real window: the refresh is timed through the probe, less the
probe's own start, and the memory is the program's peak working set. Prints
a Markdown table: medians of 3 runs, each figure also as a ratio to the
example's in the same run. tools/bench.sh runs it.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = open(os.path.join(ROOT, "examples", "Tarvesk.ini"), "rb").read()
MB = 1 << 20
SIZES = [1, 8, 63]  # 63: under the 64 MiB that the program reads at most


def gbk(text):
    return text.encode("gbk")


def fill(head, line, size, tail=b""):
    """head, then lines made by line(i), then tail: about `size` bytes."""
    parts, total, i = [head], len(head) + len(tail), 0
    while total < size:
        part = line(i)
        parts.append(part)
        total += len(part)
        i += 1
    parts.append(tail)
    return b"".join(parts)


def split_at_tier1(text):
    at = text.index(gbk("[一档基数]")) + len(gbk("[一档基数]\r\n"))
    return text[:at], text[at:]


def pasted_key(size):
    """A key given again and again with other values: each repeat feeds six cells."""
    head, tail = split_at_tier1(EXAMPLE)
    return fill(head, lambda i: gbk("养老基数=%d\r\n" % (6000 + i % 1000)), size, tail)


def stray_then_pasted(size):
    """Keys of other names, then a key given again and again: each repeat
    once searched past every stray key."""
    head, tail = split_at_tier1(EXAMPLE)
    half = fill(b"", lambda i: gbk("别的键%d=1\r\n" % i), size // 2)
    return fill(head + half, lambda i: gbk("养老基数=%d\r\n" % (6000 + i % 1000)), size, tail)


def near_sections(size):
    """Lines that look like a section of Tarvesk's, then the example."""
    return fill(b"", lambda i: gbk("[一档基数%d]\r\n" % i), size - len(EXAMPLE), EXAMPLE)


def mixed_encodings(size):
    """The example in UTF-8, then comments in UTF-8 and GBK by turns: no
    lookup finds its key in the reading as GBK, and each once read the whole
    file again."""
    utf8 = EXAMPLE.decode("gbk").encode("utf-8")
    return fill(utf8, lambda i: "; 注释\r\n".encode("gbk" if i % 2 else "utf-8"), size)


SHAPES = [
    ("a key pasted again and again", pasted_key),
    ("stray keys, then a key pasted again and again", stray_then_pasted),
    ("near-sections, then the file", near_sections),
    ("UTF-8 with a GBK line every other line", mixed_encodings),
]


def run_measured(argv):
    """Seconds and peak resident kilobytes of one run. GNU time, a small
    process, starts it: a child of this one would count this one's memory."""
    start = time.monotonic()
    done = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)
    return time.monotonic() - start, int(done.stderr.strip().splitlines()[-1])


def tool_figures(tool, path):
    figures = {}
    for mode, flags in (("--check", ["--check"]), ("--notes", ["--notes"]), ("table", [])):
        runs = [run_measured([tool] + flags + [path]) for _ in range(3)]
        figures[mode] = (statistics.median(r[0] for r in runs), max(r[1] for r in runs))
    return figures


class Window:
    """The program in a folder of its own, and the probe that drives it."""

    def __init__(self, exe, probe, wine, data):
        self.dir = tempfile.mkdtemp()
        self.wine, self.probe_exe = wine, probe
        shutil.copy(exe, os.path.join(self.dir, "Tarvesk.exe"))
        with open(os.path.join(self.dir, "Tarvesk.ini"), "wb") as f:
            f.write(data)
        self.process = subprocess.Popen(self.wine + [os.path.join(self.dir, "Tarvesk.exe")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.probe("wait", "120")

    def probe(self, *args):
        return subprocess.run(self.wine + [self.probe_exe] + list(args), capture_output=True, text=True,
                              timeout=900).stdout

    def timed(self, *args):
        start = time.monotonic()
        self.probe(*args)
        return time.monotonic() - start

    def refresh_figures(self):
        """Seconds of a refresh (less the probe's start) and peak bytes."""
        overhead = statistics.median(self.timed("refresh", "0") for _ in range(3))
        refresh = statistics.median(self.timed("refresh", "1") for _ in range(3))
        return max(refresh - overhead, 0.0), int(self.probe("memory", "peak").strip() or 0) // 1024

    def close(self):
        self.probe("key", "esc")
        try:
            self.process.wait(timeout=120)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    tool = sys.argv[1]
    window = sys.argv[2:5] if len(sys.argv) >= 5 else None
    wine = sys.argv[4:] if window else []
    work = tempfile.mkdtemp()
    files = [("the example", 0, lambda: EXAMPLE)]
    for name, make in SHAPES:
        for size in SIZES:
            files.append((name, size, lambda make=make, size=size: make(size * MB)))
    rows = []
    for name, size, made in files:
        data = made()
        path = os.path.join(work, "Tarvesk.ini")
        with open(path, "wb") as f:
            f.write(data)
        row = tool_figures(tool, path)
        if window:
            w = Window(window[0], window[1], wine, data)
            try:
                row["refresh"] = w.refresh_figures()
            finally:
                w.close()
        rows.append((name, size, len(data), row))
        del data
    shutil.rmtree(work, ignore_errors=True)

    base = rows[0][3]
    modes = list(base)
    print("| file | MB | " + " | ".join("%s s (×) | %s MB peak (×)" % (m, m) for m in modes) + " |")
    print("|---|---|" + "---|---|" * len(modes))
    for name, size, length, row in rows:
        cells = []
        for m in modes:
            seconds, kb = row[m]
            base_s, base_kb = base[m]
            cells.append("%.3f (%.0f×)" % (seconds, seconds / base_s if base_s > 0 else 0))
            cells.append("%.1f (%.1f×)" % (kb / 1024, kb / base_kb if base_kb else 0))
        print("| %s | %.1f | %s |" % (name, length / MB, " | ".join(cells)))


if __name__ == "__main__":
    main()
