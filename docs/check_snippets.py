#!/usr/bin/python3
"""Runs the fenced code blocks of README.md and docs/*.md as written, and checks what they print.

    /usr/bin/python3 docs/check_snippets.py [--keep] [PAGE...]

The pages run in order (README.md first) in one scratch copy of the work tree (tracked and
untracked files, no build/). Each page starts in the copy's top folder and goes on as one shell
session would: a block starts in the folder where the block before it ended (a `cd` holds), and
it may use the files the blocks before it wrote. The programs are found on PATH in build/release of the real tree (build
it first: `cmake --workflow --preset release`), so that the README's own build command runs in
a tree with no build; Python blocks run in the copy's .venv, made as the README says (or by this
script, when the README is not among the pages).

What a block's info string asks for:

    console           each line that starts with "$ " is a command (a line ending in "\\"
                      goes on in the next); the lines up to the next command are what it must
                      print, standard output and standard error together; any status is fine
    sh                a script for bash -e -o pipefail; it must succeed
    c, python, js     a program: compiled against the library of build/release and run, run with
                      .venv/bin/python, or run with node as an ES module; it must succeed
    pycon             a Python session (>>> and ...), replayed by doctest with .venv/bin/python
    LANG file=PATH    not run: written to PATH (from the current folder), for the blocks after it
    rust, go, sql     a file of a project that a later block builds: only with file=PATH (or
                      marked not run, below)
    text, cmake, ...  not code to run (the list is NOT_CODE below); any other language fails

A console block whose info string has the word `stdout` (```` ```console stdout ````) is compared
with its standard output only: for a program whose libraries may log to standard error on their
own (Dask's cluster, when a slow machine makes its shutdown wait), where the page promises only
what the program prints.

Every relative link of a page must name a file of the tree, and every #anchor a heading of
its page (as GitHub makes anchors of headings); the links of the bindings' own pages (BINDING_PAGES)
are checked too, though their blocks are not run.

A comment on the line before a fence says what else to do with the block:

    <!-- not run: REASON -->   skipped, and listed with the reason at the end
    <!-- run by CI -->         not run here: every command in it must be a line of .ci/run

The other builds of the real tree (build/test, build/wasm, build/fuzz ...) are linked into the
copy, for the blocks that use them: run the presets they need first (CI runs this script after
its other steps). Exit status 1 if any block fails.
"""

import argparse
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOP = pathlib.Path(__file__).resolve().parent.parent
RUN = {"console", "sh", "c", "python", "pycon", "js"}
ALIASES = {"bash": "sh", "shell": "sh", "javascript": "js", "mjs": "js"}
NOT_CODE = {"text", "cmake", "gitattributes", "ini", "diff", "json", "toml", "tsv", "html"}
# Files of a project a later block builds (a Cargo project, a Go module), or statements for a
# server: written with file=PATH, never run by themselves.
FILE_ONLY = {"rust", "go", "sql"}
# The bindings' own pages, whose links are checked (their blocks are the bindings' to run).
BINDING_PAGES = ["python/README.md", "javascript/src/README.md", "rust/README.md", "go/README.md",
                 "sql/README.md"]
TIMEOUT = 300
FENCE = re.compile(r"^(?P<indent> *)(?P<fence>```+|~~~+)\s*(?P<info>.*)$")
MARKER = re.compile(r"^\s*<!--\s*(?P<what>not run|run by CI)\s*(?::\s*(?P<why>.*?))?\s*-->\s*$")


class Block:
    def __init__(self, page, line, language, options, text, marker, reason):
        self.page, self.line, self.language, self.options = page, line, language, options
        self.text, self.marker, self.reason = text, marker, reason

    def where(self):
        return f"{self.page}:{self.line}"


def blocks_of(page, path):
    """The fenced blocks of a Markdown page, with the marker comment before each."""
    lines = path.read_text(encoding="utf-8").split("\n")
    found, index = [], 0
    while index < len(lines):
        opening = FENCE.match(lines[index])
        if not opening:
            index += 1
            continue
        indent, fence = len(opening["indent"]), opening["fence"]
        words = opening["info"].split()
        language = ALIASES.get(words[0], words[0]) if words else ""
        options = dict(word.partition("=")[::2] for word in words[1:])
        marker = MARKER.match(lines[index - 1]) if index > 0 else None
        body, index = [], index + 1
        while index < len(lines) and not lines[index].strip().startswith(fence[0] * len(fence)):
            body.append(lines[index][indent:] if lines[index][:indent].isspace() else lines[index])
            index += 1
        text = "\n".join(body) + "\n"
        found.append(Block(page, index - len(body), language, options, text,
                           marker["what"] if marker else None, marker and marker["why"]))
        index += 1
    return found


LINK = re.compile(r"\]\((?P<target>[^)\s]+)\)")


def anchor(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"[`*]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors_of(path):
    found, fenced = set(), False
    for line in path.read_text(encoding="utf-8").split("\n"):
        if FENCE.match(line):
            fenced = not fenced
        elif not fenced and line.startswith("#"):
            found.add(anchor(line.lstrip("#")))
    return found


def broken_links(page):
    """The relative links of a page whose file or heading is missing."""
    path, broken, fenced = TOP / page, [], False
    for number, line in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        if FENCE.match(line):
            fenced = not fenced
        if fenced:
            continue
        for match in LINK.finditer(line):
            target = match["target"]
            if re.match(r"[a-z]+:", target):
                continue
            name, _, fragment = target.partition("#")
            linked = (path.parent / name).resolve() if name else path
            if not linked.exists():
                broken.append(f"{page}:{number}: no file {name}")
            elif fragment and linked.suffix == ".md" and fragment not in anchors_of(linked):
                broken.append(f"{page}:{number}: no heading #{fragment} in {name or page}")
    return broken


def console_commands(text):
    """[(command, expected output)] of a console block."""
    commands, lines = [], text.rstrip("\n").split("\n")
    index = 0
    while index < len(lines):
        if not lines[index].startswith("$ "):
            raise ValueError(f"output before any command: {lines[index]!r}")
        command = [lines[index][2:]]
        while command[-1].endswith("\\") and index + 1 < len(lines):
            index += 1
            command.append(lines[index])
        index += 1
        output = []
        while index < len(lines) and not lines[index].startswith("$ "):
            output.append(lines[index])
            index += 1
        commands.append(("\n".join(command), output))
    return commands


class Runner:
    def __init__(self, tree, scratch):
        self.tree, self.scratch, self.failures, self.skipped, self.counts = tree, scratch, [], [], {}
        self.env = dict(os.environ, LC_ALL="C.UTF-8", TZ="UTC", HOME=str(scratch / "home"),
                        PATH=f"{TOP / 'build/release'}:{os.environ['PATH']}",
                        GIT_AUTHOR_NAME="Docs", GIT_AUTHOR_EMAIL="docs@example.org",
                        GIT_COMMITTER_NAME="Docs", GIT_COMMITTER_EMAIL="docs@example.org",
                        GIT_CONFIG_NOSYSTEM="1")
        self.env.pop("B90_KERNEL", None)
        # rustup's proxies (a cargo of its own before Debian's on PATH) find their toolchains
        # under the real home.
        rustup = pathlib.Path.home() / ".rustup"
        if "RUSTUP_HOME" not in self.env and rustup.is_dir():
            self.env["RUSTUP_HOME"] = str(rustup)
        (scratch / "home").mkdir()
        self.serial = 0
        self.warming = {}
        self.times = []
        self.cwd = tree
        self.where_file = scratch / "cwd"

    def run(self, argv, **kwargs):
        return subprocess.run(argv, cwd=self.cwd, env=self.env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=TIMEOUT,
                              text=True, errors="replace", **kwargs)

    def fail(self, block, message):
        self.failures.append(f"FAIL {block.where()} ({block.language}): {message}")

    def scratch_file(self, suffix, text):
        self.serial += 1
        path = self.scratch / f"block{self.serial}{suffix}"
        path.write_text(text, encoding="utf-8")
        return path

    def ensure_setup(self):
        """What the README's commands make, for pages run without it."""
        if not (self.tree / ".venv/bin/python").exists():
            self.must(["/usr/bin/python3", "-m", "venv", "--system-site-packages", ".venv"], "venv")
            self.must([".venv/bin/pip", "install", "--no-index", "--no-build-isolation", "."],
                      "the Python package")

    def script(self, lines):
        """A bash script that records the folder it ends in, for the next block to start in."""
        return self.scratch_file(".sh", "\n".join(lines + [f"pwd > '{self.where_file}'"]) + "\n")

    def moved(self):
        if self.where_file.exists():
            self.cwd = pathlib.Path(self.where_file.read_text().strip())
            self.where_file.unlink()

    def must(self, argv, what):
        done = self.run(argv)
        if done.returncode != 0:
            sys.exit(f"{what} failed:\n{done.stdout}")

    def warm(self, tool, argv, cwd):
        """Builds in the background what the blocks that use `tool` build again, into the caches
        they use (on two cores the Go package's cgo sources, compiled one at a time, overlap the
        README's one-core steps); a block that names the tool waits for it first."""
        if shutil.which(argv[0]) and cwd.is_dir():
            self.warming[tool] = subprocess.Popen(argv, cwd=cwd, env=self.env,
                                                  stdin=subprocess.DEVNULL,
                                                  stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL)

    def settle(self, text=None):
        """Waits for the warm-ups the text names (all, without a text)."""
        for tool, process in list(self.warming.items()):
            if text is None or re.search(rf"(^|[\s(]){re.escape(tool)}\s", text, re.MULTILINE):
                process.wait()
                del self.warming[tool]

    def block(self, block):
        self.settle(block.text)
        language = block.language
        if not language:
            return self.fail(block, "a fence with no language: say what it is")
        if language not in RUN | NOT_CODE | FILE_ONLY:
            return self.fail(block, f"unknown language {language!r}: add it to NOT_CODE or mark it")
        if block.marker == "not run":
            if not block.reason:
                return self.fail(block, "'not run' needs a reason")
            self.skipped.append(f"{block.where()}: {block.reason}")
            return self.count("not run")
        if block.marker == "run by CI":
            return self.in_ci(block)
        if "file" in block.options:
            path = self.cwd / block.options["file"]
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(block.text, encoding="utf-8")
            return self.count("written to a file")
        if language in FILE_ONLY:
            return self.fail(block, f"a {language} block is a file a later block builds: say "
                             f"`{language} file=PATH`, or mark it not run")
        if language in NOT_CODE:
            return self.count("not code")
        start = time.monotonic()
        getattr(self, "run_" + language)(block)
        self.times.append((time.monotonic() - start, block.where()))
        self.count("run")

    def count(self, what):
        self.counts[what] = self.counts.get(what, 0) + 1

    def in_ci(self, block):
        ci = {line.strip() for line in (TOP / ".ci/run").read_text().split("\n")}
        if block.language == "console":
            commands = [command for command, _ in console_commands(block.text)]
        else:
            commands = [line.strip() for line in block.text.split("\n")]
        for command in commands:
            command = re.sub(r"\s+#.*$", "", command).strip()
            if command and not command.startswith("#") and command not in ci:
                self.fail(block, f"marked 'run by CI' but .ci/run has no line {command!r}")
        self.count("run by CI")

    def run_console(self, block):
        try:
            commands = console_commands(block.text)
        except ValueError as error:
            return self.fail(block, str(error))
        # Standard error with the output, or (stdout) apart, shown only if the block fails.
        errors = self.scratch / f"stderr{self.serial}"
        script = [f"exec 2>'{errors}' </dev/null" if "stdout" in block.options else "exec 2>&1 </dev/null"]
        for number, (command, _) in enumerate(commands):
            script += [f"printf '\\001{number}\\001'", command]
        script.append("printf '\\001end\\001'")
        done = self.run(["bash", str(self.script(script))])
        self.moved()
        pieces = re.split(r"\x01(\d+|end)\x01", done.stdout)
        outputs = dict(zip(pieces[1::2], pieces[2::2]))
        for number, (command, expected) in enumerate(commands):
            if str(number) not in outputs:
                return self.fail(block, f"the block stopped before `{command}`:\n{done.stdout}")
            got = [line.rstrip() for line in outputs[str(number)].rstrip("\n").split("\n")]
            want = [line.rstrip() for line in expected]
            if got == [""]:
                got = []
            if got != want:
                logged = errors.read_text(errors="replace") if errors.exists() else ""
                self.fail(block, f"`{command}` printed\n" + "\n".join(got) +
                          "\n  where the page shows\n" + "\n".join(want) +
                          (f"\n  and standard error held\n{logged}" if logged else ""))

    def run_sh(self, block):
        done = self.run(["bash", "-e", "-o", "pipefail", str(self.script([block.text]))])
        self.moved()
        if done.returncode != 0:
            self.fail(block, f"exit status {done.returncode}:\n{done.stdout}")

    def run_c(self, block):
        source = self.scratch_file(".c", block.text)
        program = source.with_suffix("")
        done = self.run(["cc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", f"-I{self.tree / 'include'}",
                         str(source), str(TOP / "build/release/lib/libb90.a"), "-o", str(program)])
        if done.returncode == 0:
            done = self.run([str(program)])
        if done.returncode != 0:
            self.fail(block, f"exit status {done.returncode}:\n{done.stdout}")

    def run_python(self, block):
        done = self.run([str(self.tree / ".venv/bin/python"), str(self.scratch_file(".py", block.text))])
        if done.returncode != 0:
            self.fail(block, f"exit status {done.returncode}:\n{done.stdout}")

    def run_pycon(self, block):
        session = self.scratch_file(".txt", block.text)
        done = self.run([str(self.tree / ".venv/bin/python"), "-c", DOCTEST, str(session)])
        if done.returncode != 0:
            self.fail(block, done.stdout)

    def run_js(self, block):
        done = self.run(["node", str(self.scratch_file(".mjs", block.text))])
        if done.returncode != 0:
            self.fail(block, f"exit status {done.returncode}:\n{done.stdout}")


DOCTEST = """
import doctest, sys
failed, _ = doctest.testfile(sys.argv[1], module_relative=False, optionflags=doctest.ELLIPSIS)
sys.exit(1 if failed else 0)
"""


def copy_tree(scratch):
    """The work tree as git sees it (tracked and untracked files, not the ignored), in scratch."""
    tree = scratch / "tree"
    listed = subprocess.run(["git", "-C", str(TOP), "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True, stdout=subprocess.PIPE).stdout
    for name in sorted(set(listed.decode().split("\0")) - {""}):
        source = TOP / name
        if source.is_file():
            target = tree / name
            target.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, target)
    # The builds of the real tree but the release one, which the README's first command makes.
    (tree / "build").mkdir(exist_ok=True)
    presets = json.loads((TOP / "CMakePresets.json").read_text())["configurePresets"]
    for name in sorted({preset["name"] for preset in presets} - {"release"}):
        if (TOP / "build" / name).is_dir():
            (tree / "build" / name).symlink_to(TOP / "build" / name)
    return tree


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    parser.add_argument("pages", nargs="*", help="pages relative to the top (default: all)")
    arguments = parser.parse_args()
    pages = arguments.pages or ["README.md"] + sorted(
        str(path.relative_to(TOP)) for path in (TOP / "docs").glob("*.md"))
    pages.sort(key=lambda page: page != "README.md")

    if not (TOP / "build/release/b90").exists():
        sys.exit("no build/release/b90: run `cmake --workflow --preset release` first")
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="snippets."))
    runner = None
    try:
        runner = Runner(copy_tree(scratch), scratch)
        runner.warm("go", ["env", "GOPROXY=off", "go", "build", "./..."], runner.tree / "go")
        for page in BINDING_PAGES if not arguments.pages else []:
            runner.failures += [f"FAIL {link}" for link in broken_links(page)]
        for page in pages:
            runner.failures += [f"FAIL {link}" for link in broken_links(page)]
            runner.cwd = runner.tree
            if page != "README.md":
                runner.ensure_setup()
            for block in blocks_of(page, TOP / page):
                runner.block(block)
        for line in runner.skipped:
            print(f"not run  {line}")
        slowest = sorted(runner.times, reverse=True)[:5]
        print("slowest: " + ", ".join(f"{where} {seconds:.1f} s" for seconds, where in slowest))
        summary = ", ".join(f"{count} {what}" for what, count in sorted(runner.counts.items()))
        print(f"{len(pages)} pages: {summary}", flush=True)
        for failure in runner.failures:
            print(failure, file=sys.stderr)
        if arguments.keep:
            print(f"kept {scratch}")
        return 1 if runner.failures else 0
    finally:
        if runner is not None:
            runner.settle()
        if not arguments.keep:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
