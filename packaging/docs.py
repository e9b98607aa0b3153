#!/usr/bin/env python3
"""The package's compressed documents, made at build time.

  docs.py man-from-help PROGRAM SUMMARY VERSION DATE SEE_ALSO OUT.gz
      the manual page of a command-line program, made from its --help text
  docs.py gzip IN OUT.gz
      a file compressed as Debian wants it: best compression, no name, no time stamp

The --help text is read by its layout: the usage lines up to the first blank line, then a paragraph
describing the program, then sections, each a heading at the left margin followed by entries
("  TERM  text", the text going on in lines indented further) and paragraphs (indented text with no
gap of two spaces after its first words).
"""

import gzip
import re
import subprocess
import sys


def write_gzip(data, out):
    with open(out, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
            z.write(data)


def roff(text):
    """Text as roff: backslashes kept, a leading control character defused, minus signs and option
    dashes as \\- (a hyphen inside a word stays a hyphen)."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<![A-Za-z0-9])-", r"\\-", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


ENTRY = re.compile(r"^  (\S+(?: \S+)*?)  +(\S.*)$")


def man_page(program, summary, version, date, see_also, help_text):
    lines = help_text.rstrip("\n").split("\n")
    out = [
        '.TH %s 1 "%s" "%s %s" "User Commands"' % (program.upper(), date, program, version),
        ".SH NAME",
        "%s \\- %s" % (roff(program), roff(summary)),
        ".SH SYNOPSIS",
        ".ad l",
        ".nh",
    ]

    i = 0
    usage = []
    while i < len(lines) and lines[i].strip():
        usage.append(lines[i].strip())
        i += 1
    usage = " ".join(usage)
    usage = re.sub(r"^usage:\s*", "", usage, flags=re.IGNORECASE)
    if usage.startswith(program):
        usage = usage[len(program):].strip()
    out += [".B " + roff(program), roff(usage), ".ad", ".hy"]

    # The paragraph under the usage lines describes the program.
    while i < len(lines) and not lines[i].strip():
        i += 1
    description = []
    while i < len(lines) and lines[i].strip():
        description.append(lines[i].strip())
        i += 1
    out += [".SH DESCRIPTION", roff(" ".join(description))]

    in_entry = False
    for line in lines[i:]:
        if not line.strip():
            in_entry = False
            continue
        if not line.startswith(" "):
            heading, _, note = line.partition(" (")
            out.append(".SH " + roff(heading.upper()))
            if note:
                out += [".PP", roff("(" + note)]
            in_entry = False
            continue
        entry = ENTRY.match(line)
        if entry:
            out += [".TP", ".B " + roff(entry.group(1)), roff(entry.group(2))]
            in_entry = True
        elif in_entry and line.startswith("    "):
            out.append(roff(line.strip()))
        else:
            if in_entry or not out[-1] or out[-1].startswith((".SH", ".TP", ".B ")):
                out.append(".PP")
            in_entry = False
            out.append(roff(line.strip()))

    out += [".SH SEE ALSO", ".BR %s (1)" % roff(see_also)]
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) == 8 and argv[1] == "man-from-help":
        program_path, summary, version, date, see_also, out = argv[2:]
        help_text = subprocess.run([program_path, "--help"], check=True, capture_output=True, text=True).stdout
        program = program_path.rsplit("/", 1)[-1]
        write_gzip(man_page(program, summary, version, date, see_also, help_text).encode("utf-8"), out)
    elif len(argv) == 4 and argv[1] == "gzip":
        with open(argv[2], "rb") as f:
            write_gzip(f.read(), argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
