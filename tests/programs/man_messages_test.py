#!/usr/bin/env python3
"""Every message a program prints is listed in its man page, and the page lists no other.

A message is a format passed to print_error in the program's source (a format that does not
end a line is joined to the ones after it, up to the one that does); the page lists it as the
tag of an entry in DIAGNOSTICS, rendered by groff, where each conversion of the format is a
word in italics. The faults b90 names come from b90_fault_message and are the tags of the list
nested in DIAGNOSTICS of b90(1).

usage: man_messages_test.py SOURCE_FOLDER
"""

import re
import shutil
import subprocess
import sys
from pathlib import Path

PLACEHOLDER = "\0"
LITERAL = r'"(?:[^"\\\n]|\\.)*"'
CALL = re.compile(r"print_error\(\s*((?:" + LITERAL + r"\s*)+)")
CONVERSION = re.compile(r"%[-+ #0]*[0-9]*(?:\.[0-9]+)?(?:hh|h|ll|l|z|j|t)?[diouxXcsp]")
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "'": "'", "\\": "\\"}


def c_string(literal):
    return re.sub(r"\\(.)", lambda m: ESCAPES[m.group(1)], literal[1:-1])


def formats(source):
    """The messages of a source file: its print_error formats, each with its placeholders."""
    messages, pending = set(), ""
    for call in CALL.finditer(source.read_text()):
        pending += "".join(c_string(literal) for literal in re.findall(LITERAL, call.group(1)))
        if pending.endswith("\n"):
            messages.add(normalized_format(pending[:-1]))
            pending = ""
    assert not pending, f"{source}: a message without its line end: {pending!r}"
    return messages


def normalized_format(text):
    parts = [part.replace("%%", "%") for part in CONVERSION.split(text)]
    return PLACEHOLDER.join(parts)


def fault_messages(source):
    """What b90_fault_message returns for each fault, "canonical" and unknown values aside."""
    body = source.read_text().split("b90_fault_message", 1)[1]
    body = body[: body.index("\n}\n")]
    return {
        c_string(literal)
        for case, literal in re.findall(r"case (B90_[A-Z_]+):\s*return (" + LITERAL + ")", body)
        if case != "B90_CANONICAL"
    }


def diagnostics_tags(page):
    """The tags of the entries of DIAGNOSTICS, in roff: those of the page itself, and those of
    the lists nested in it."""
    lines = page.read_text().splitlines()
    start = lines.index(".SH DIAGNOSTICS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    tags, nested, depth = [], [], 0
    for i in range(start + 1, end):
        if lines[i] == ".RS":
            depth += 1
        elif lines[i] == ".RE":
            depth -= 1
        elif lines[i] == ".TP":
            (nested if depth else tags).append(lines[i + 1])
    return tags, nested


def rendered(tags):
    """Each tag as groff renders it on a terminal, italics turned into placeholders."""
    document = ".TH T 1\n.SH D\n" + "".join(f".PP\n{tag}\n" for tag in tags)
    output = subprocess.run(
        ["groff", "-man", "-Tascii", "-rLL=2000n", "-rHY=0", "-P-c", "-P-b", "-ww"],
        input=document, capture_output=True, text=True, check=True,
    )
    assert not output.stderr, output.stderr
    texts = []
    for line in output.stdout.splitlines():
        if not re.match(r" {7}\S", line):  # a paragraph's line, not the header or footer
            continue
        # Underlined (italic) characters come as "_", backspace, the character.
        marked = re.sub(r"_\x08(.)", lambda m: "\x01" + m.group(1), line.strip())
        marked = re.sub(r"(\x01.)+", PLACEHOLDER, marked)
        texts.append(marked.replace("\x08", ""))
    assert len(texts) == len(tags), f"{len(tags)} tags rendered as {texts!r}"
    return set(texts)


def shown(text):
    return text.replace(PLACEHOLDER, "WORD")


def main():
    top = Path(sys.argv[1])
    if shutil.which("groff") is None:
        print("skipped: groff is not installed (apt-get install groff-base)")
        return 77
    programs = top / "programs"
    pages = [
        ("b90", formats(programs / "b90_main.cpp"), fault_messages(top / "lib/api/messages.c")),
        ("b90decode", formats(programs / "filter_driver.cpp"), set()),
        ("b90encode", formats(programs / "filter_driver.cpp"), set()),
    ]
    passed = failed = 0
    for name, messages, faults in pages:
        tags, nested = diagnostics_tags(top / "man" / f"{name}.1")
        for what, in_source, in_page in (
            ("messages", messages, rendered(tags)),
            ("faults", faults, rendered(nested) if nested else set()),
        ):
            if not in_source and not in_page:
                continue
            problems = [f"not in the page: {shown(m)!r}" for m in sorted(in_source - in_page)]
            problems += [f"not in the source: {shown(m)!r}" for m in sorted(in_page - in_source)]
            if problems:
                failed += 1
                print(f"FAIL  {name}(1) lists the program's {what}:")
                for problem in problems:
                    print(f"        {problem}")
            else:
                passed += 1
                print(f"ok    {name}(1) lists the program's {what} ({len(in_source)})")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
