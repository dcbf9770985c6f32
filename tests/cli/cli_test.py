#!/usr/bin/env python3
"""The command-line tool run as a user runs it, natively or under Wine: every
command on the demo archive of every format, detection, patterns, layouts, JSON,
exit statuses, and a hostile archive.

    cli_test.py --tez PATH --samples DIR --scratch DIR [--wine RUNNER]
"""
import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

# The demo archives that scripts/setup writes, and the format each must be found as.
SAMPLES = {
    "ageofempiresii-demo.drs": "DRS AgeOfEmpiresII",
    "allods-demo.res": "RES AllodsI, II",
    "allods3-demo.res": "RES AllodsIII",
    "ccgenerals-demo.big": "BIG CCGenerals",
    "celtickings-demo.pak": "PAK CelticKings",
    "cossacks-demo.gsc": "GSC Cossacks",
    "fallouti-demo.dat": "ZIP Archive",
    "falloutii-demo.dat": "DAT FalloutII",
    "giants-demo.gzp": "GZP Giants",
    "giants-demo.pak": "PAK MP3Pack",
    "heroes4-demo.h4r": "H4R HeroesIV",
    "homeworld-demo.big": "BIG Homeworld",
    "moorhuhn3-demo.dat": "DAT MoorhuhnIII",
    "tachyon-demo.pff": "PFF Tachyon",
    "zanzarah-demo.pak": "PAK Zanzarah",
}

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, flush=True)
    return condition


class Tez:
    def __init__(self, program, wine):
        self.program = program
        self.wine = wine

    def path(self, path):
        # Wine shows the Unix root as drive Z:.
        if self.wine:
            return "Z:" + os.path.abspath(path).replace("/", "\\")
        return path

    def run(self, *args, cwd=None):
        command = ([self.wine] if self.wine else []) + [self.program] + list(args)
        env = dict(os.environ)
        env.setdefault("ASAN_OPTIONS", "")
        done = subprocess.run(command, capture_output=True, cwd=cwd, env=env, timeout=300)
        out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        return done.returncode, out, err


def json_lines(out):
    rows = []
    for line in out.splitlines():
        try:
            rows.append(json.loads(line))
        except ValueError:
            check(False, "not a JSON line: %r" % line)
    return rows


def files_below(folder):
    found = []
    for root, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    return sorted(found)


def content_looks_right(path):
    """Demo sounds and pictures begin with their own signatures, so a wrongly
    unpacked entry shows."""
    with open(path, "rb") as f:
        head = f.read(4)
    if path.lower().endswith(".wav"):
        return head == b"RIFF"
    if path.lower().endswith(".bmp"):
        return head[:2] == b"BM"
    return True


def test_samples(tez, samples, scratch):
    for name, format_name in SAMPLES.items():
        archive = os.path.join(samples, name)
        if not check(os.path.exists(archive), name + ": demo archive missing (scripts/setup)"):
            continue
        code, out, err = tez.run("list", tez.path(archive))
        check(code == 0, "%s: list exit %d: %s" % (name, code, err))
        check("Формат: %s." % format_name in err, "%s: list chose %r" % (name, err))
        code, out, err = tez.run("list", "--json", tez.path(archive))
        check(code == 0, "%s: list --json exit %d" % (name, code))
        rows = json_lines(out)
        check(len(rows) > 0, name + ": no entries listed")
        for row in rows:
            check(set(row) == {"name", "extension", "size", "stored_size", "compressed"},
                  "%s: fields %s" % (name, sorted(row)))
            check("\\" not in row["name"], "%s: backslash in %r" % (name, row["name"]))
            check(isinstance(row["compressed"], bool), name + ": compressed not a bool")
        text_code, text_out, _ = tez.run("list", tez.path(archive), "--format", format_name)
        check(text_code == 0 and "файлов: %d," % len(rows) in text_out,
              "%s: text list with --format disagrees with JSON: %r" % (name, text_out[-200:]))

        # Detection from the content alone: a copy under a name no plug-in claims,
        # and one under another format's extension.
        for copy_name in ("renamed.bin", "renamed.gzp" if not name.endswith(".gzp") else "renamed.drs"):
            copy = os.path.join(scratch, copy_name)
            shutil.copyfile(archive, copy)
            code, out, err = tez.run("list", "--json", tez.path(copy))
            check(code == 0 and "Формат: %s." % format_name in err,
                  "%s as %s: exit %d, %r" % (name, copy_name, code, err))
            check(json_lines(out) == rows, "%s as %s: other entries" % (name, copy_name))

        code, out, err = tez.run("test", tez.path(archive))
        # Every demo entry, compressed ones included, reads back whole.
        check(code == 0, "%s: test exit %d: %s" % (name, code, err))
        check("с ошибками: 0." in out, "%s: test summary %r" % (name, out))

        out_dir = os.path.join(scratch, "out-" + name)
        code, out, err = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir))
        check(code == 0, "%s: extract exit %d: %s" % (name, code, err))
        check("\r" not in err and "[#" not in err, "%s: progress bar off a terminal" % name)
        written = files_below(out_dir)
        expected = sorted(row["name"] for row in rows)
        check(written == expected, "%s: extracted %s, listed %s" % (name, written, expected))
        for row in rows:
            path = os.path.join(out_dir, *row["name"].split("/"))
            if os.path.exists(path):
                check(os.path.getsize(path) == row["size"], "%s: size of %s" % (name, row["name"]))
                check(content_looks_right(path), "%s: content of %s" % (name, row["name"]))


def test_cyrillic(tez, samples, scratch):
    archive = os.path.join(samples, "heroes4-demo.h4r")
    out_dir = os.path.join(scratch, "cyrillic")
    code, out, _ = tez.run("list", "--json", tez.path(archive))
    check("texts/русский.txt" in [row["name"] for row in json_lines(out)],
          "Cyrillic name not listed as UTF-8: %r" % out)
    code, _, err = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir), "*русский*")
    check(code == 0, "Cyrillic pattern: exit %d %s" % (code, err))
    check(files_below(out_dir) == ["texts/русский.txt"], "Cyrillic: %s" % files_below(out_dir))
    path = os.path.join(out_dir, "texts", "русский.txt")
    if os.path.exists(path):
        with open(path, "rb") as f:
            check(f.read().decode("cp1251").startswith("Привет"), "Cyrillic content")
    # Cyrillic in the archive's own name and in the output folder.
    folder = os.path.join(scratch, "папка")
    os.makedirs(folder)
    copy = os.path.join(folder, "архив.h4r")
    shutil.copyfile(archive, copy)
    target = os.path.join(folder, "выход")
    code, _, err = tez.run("extract", tez.path(copy), "-o", tez.path(target), "readme.txt")
    check(code == 0 and files_below(target) == ["readme.txt"],
          "Cyrillic paths: %d %r %s" % (code, err, files_below(folder)))


def test_patterns_and_layouts(tez, samples, scratch):
    archive = os.path.join(samples, "heroes4-demo.h4r")
    cases = [
        (["*.TXT"], ["readme.txt", "texts/русский.txt"]),
        (["texts\\*"], ["texts/русский.txt"]),
        (["TEXTS/*"], ["texts/русский.txt"]),
        (["*/*.?av"], ["sounds/fanfare.wav"]),
        (["readme.txt", "*.bmp"], ["images/banners/shield.bmp", "readme.txt"]),
    ]
    for patterns, expected in cases:
        code, out, _ = tez.run("list", "--json", tez.path(archive), *patterns)
        names = sorted(row["name"] for row in json_lines(out))
        check(code == 0 and names == expected, "list %s: %d %s" % (patterns, code, names))
        out_dir = os.path.join(scratch, "pattern-%d" % cases.index((patterns, expected)))
        code, _, _ = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir), *patterns)
        check(code == 0 and files_below(out_dir) == expected,
              "extract %s: %d %s" % (patterns, code, files_below(out_dir)))

    code, _, err = tez.run("list", tez.path(archive), "*.txt", "nothing*")
    check(code == 1 and "nothing*" in err, "unmatched pattern: %d %r" % (code, err))

    out_dir = os.path.join(scratch, "by-extension")
    code, _, err = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir),
                           "--layout", "by-extension")
    check(code == 0, "by-extension exit %d %s" % (code, err))
    check(files_below(out_dir) == ["bmp/shield.bmp", "txt/readme.txt", "txt/русский.txt",
                                   "wav/fanfare.wav"], "by-extension: %s" % files_below(out_dir))
    # A second run into the same folder: the run's own names never collide, so the
    # files are replaced, not numbered.
    code, _, _ = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir),
                         "--layout=by-extension")
    check(code == 0 and len(files_below(out_dir)) == 4, "by-extension again")


def test_usage(tez, samples, scratch):
    archive = tez.path(os.path.join(samples, "cossacks-demo.gsc"))
    missing = tez.path(os.path.join(scratch, "missing.gsc"))
    cases = [
        ([], 2), (["bogus"], 2), (["list"], 2), (["list", archive, "--bogus"], 2),
        (["list", missing], 2), (["list", archive, "--format", "nosuch"], 2),
        (["list", archive, "--format", "big"], 2),  # two formats have that word
        (["extract", archive, "--layout", "flat"], 2), (["extract", archive, "-o"], 2),
        (["formats", "extra"], 2), (["list", archive, "-o", "x"], 2),
        (["list", archive, "--format", "gsc"], 0), (["list", archive, "--format=GSC COSSACKS"], 0),
        (["formats"], 0),
    ]
    for args, want in cases:
        code, out, err = tez.run(*args)
        check(code == want, "%s: exit %d, wanted %d (%r)" % (args, code, want, err))
        if want == 2:
            check(err.strip() != "", "%s: no message" % args)
    for command in ("formats", "list", "extract", "test"):
        code, out, _ = tez.run(command, "--help")
        check(code == 0 and "Использование: tez " + command in out, command + " --help")
    code, out, _ = tez.run("--help")
    check(code == 0 and all(c in out for c in ("formats", "list", "extract", "test")), "--help")

    code, out, _ = tez.run("formats", "--json")
    rows = json_lines(out)
    check(sorted(row["name"] for row in rows) == sorted(SAMPLES.values()),
          "formats: %s" % [row["name"] for row in rows])
    check(all(row["patterns"] and row["games"] for row in rows), "formats: empty patterns or games")
    code, out, _ = tez.run("formats")
    check(code == 0 and "*.gsc" in out and "Cossacks" in out, "formats text: %r" % out[:200])

    # A relative archive and output folder are taken from where the tool was started.
    work = os.path.join(scratch, "cwd")
    os.makedirs(work, exist_ok=True)
    shutil.copyfile(os.path.join(samples, "cossacks-demo.gsc"), os.path.join(work, "c.gsc"))
    code, _, err = tez.run("extract", "c.gsc", "-o", "rel/out", cwd=work)
    check(code == 0 and len(files_below(os.path.join(work, "rel", "out"))) > 0,
          "relative paths: %d %r" % (code, err))


def test_unknown(tez, scratch):
    rng = random.Random(11)
    noise = os.path.join(scratch, "noise.dat")
    with open(noise, "wb") as f:
        f.write(bytes(rng.getrandbits(8) for _ in range(65536)))
    empty = os.path.join(scratch, "empty.pak")
    open(empty, "wb").close()
    for path in (noise, empty):
        for command in ("list", "extract", "test"):
            code, out, err = tez.run(command, tez.path(path), *(
                ["-o", tez.path(os.path.join(scratch, "never"))] if command == "extract" else []))
            check(code == 2, "%s %s: exit %d" % (command, path, code))
            check("Формат не распознан" in err and "GSC Cossacks" in err and "PAK Zanzarah" in err,
                  "%s %s: message %r" % (command, path, err))
            check(out == "", "%s %s: output %r" % (command, path, out))
    check(not os.path.exists(os.path.join(scratch, "never")), "output folder made for nothing")


def stored_zip(items):
    """A ZIP of stored items with raw (Windows-1251) names."""
    body, directory = b"", b""
    for name, data in items:
        crc = zlib.crc32(data)
        local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0, crc, len(data), len(data),
                            len(name), 0) + name
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 10, 0, 0, 0, 0, crc,
                                 len(data), len(data), len(name), 0, 0, 0, 0, 0, len(body)) + name
        body += local + data
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(items), len(items), len(directory),
                      len(body), 0)
    return body + directory + end


def test_hostile(tez, scratch):
    names = [b"../escape.txt", b"..\\escape2.txt", b"/abs.txt", b"\\abs2.txt", b"C:\\drive.txt",
             b"sub/../../escape3.txt", b"CON.txt", b"sub/aux", b"nul.", b"trail. ", b"a/./b.txt",
             b"tab\tname.txt", b"colon:stream.txt",
             b"ok.txt", "папка/файл.txt".encode("cp1251"), b"dup.txt", b"DUP.TXT", b"dup.txt"]
    items = [(name, b"data %d" % i) for i, name in enumerate(names)]
    root = os.path.join(scratch, "hostile")
    os.makedirs(root)
    archive = os.path.join(root, "hostile.dat")
    with open(archive, "wb") as f:
        f.write(stored_zip(items))
    out_dir = os.path.join(root, "a", "b", "out")
    code, out, err = tez.run("extract", tez.path(archive), "-o", tez.path(out_dir))
    check(code == 1, "hostile: exit %d %r" % (code, err))
    check(files_below(out_dir) == sorted(["ok.txt", "папка/файл.txt", "dup.txt", "DUP (2).TXT",
                                          "dup (3).txt"]),
          "hostile: wrote %s" % files_below(out_dir))
    outside = [f for f in files_below(root) if not f.startswith("a/b/out/") and f != "hostile.dat"]
    check(outside == [], "hostile: wrote outside: %s" % outside)
    for gone in ("/abs.txt", "/abs2.txt", "/escape.txt"):
        check(not os.path.exists(gone) or os.path.getsize(gone) > 64, "hostile: wrote " + gone)
    check(err.count("Недопустимое имя") == 13, "hostile: skipped names %r" % err)


def on_terminal(tez, *args):
    """Runs tez with all three streams on a terminal (under Wine: its console, so
    the wide console output is what shows); returns the exit status and the text."""
    import pty
    primary, secondary = pty.openpty()
    command = ([tez.wine] if tez.wine else []) + [tez.program] + list(args)
    done = subprocess.run(command, stdin=secondary, stdout=secondary, stderr=secondary,
                          timeout=120)
    os.close(secondary)
    shown = b""
    while True:
        try:
            chunk = os.read(primary, 4096)
        except OSError:
            break
        if not chunk:
            break
        shown += chunk
    os.close(primary)
    return done.returncode, shown.decode("utf-8", "replace")


def test_terminal(tez, samples, scratch):
    archive = tez.path(os.path.join(samples, "heroes4-demo.h4r"))
    code, text = on_terminal(tez, "list", archive)
    check(code == 0 and "texts/русский.txt" in text and "файлов: 4" in text,
          "list on a terminal: %d %r" % (code, text))
    # The bar is drawn, then cleared before the summary.
    code, text = on_terminal(tez, "extract", archive, "-o", tez.path(os.path.join(scratch, "tty")))
    check(code == 0 and "] 0/4 " in text and "/с" in text and "Извлечено файлов: 4" in text,
          "no progress bar on a terminal: %d %r" % (code, text))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tez", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--wine")
    options = parser.parse_args()
    shutil.rmtree(options.scratch, ignore_errors=True)
    os.makedirs(options.scratch)
    tez = Tez(options.tez, options.wine)
    groups = [
        ("samples", lambda: test_samples(tez, options.samples, options.scratch)),
        ("cyrillic", lambda: test_cyrillic(tez, options.samples, options.scratch)),
        ("patterns and layouts", lambda: test_patterns_and_layouts(tez, options.samples,
                                                                   options.scratch)),
        ("usage", lambda: test_usage(tez, options.samples, options.scratch)),
        ("unknown", lambda: test_unknown(tez, options.scratch)),
        ("hostile", lambda: test_hostile(tez, options.scratch)),
        ("terminal", lambda: test_terminal(tez, options.samples, options.scratch)),
    ]
    for name, run in groups:
        before = len(failures)
        run()
        print("%s %s" % ("ok  " if len(failures) == before else "FAIL", name), flush=True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
