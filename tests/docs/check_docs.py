#!/usr/bin/env python3
"""Checks of README.md and the pages in docs/.

  check_docs.py links SOURCE      every relative link and #anchor resolves
  check_docs.py keys SOURCE       every configuration key the code reads is
                                  documented once, in the table of its section
  check_docs.py examples SOURCE BUILD
                                  every ```sh example runs and exits with 0, with
                                  build/linux-release read as BUILD
"""
import pathlib
import re
import subprocess
import sys
import urllib.parse

mode, source = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
pages = [source / "README.md"] + sorted((source / "docs").glob("*.md"))
problems = []


def without_code(text, keep_spans=False):
    """The text with its fenced blocks blanked (line numbers kept) and, unless kept, its code spans removed."""
    out, fence = [], False
    for line in text.split("\n"):
        if line.startswith("```"):
            fence = not fence
            out.append("")
        else:
            out.append("" if fence else line if keep_spans else re.sub(r"`[^`]*`", "", line))
    return out


def anchors(path):
    """The anchors GitHub gives a page's headings: lower case, punctuation dropped, blanks as '-'."""
    found, seen = set(), {}
    for line in without_code(path.read_text(encoding="utf-8"), keep_spans=True):
        m = re.match(r"^#{1,6} (.*)$", line)
        if not m:
            continue
        slug = re.sub(r"[^\w\- ]", "", m.group(1).strip().lower().replace("`", "")).replace(" ", "-")
        n = seen.get(slug, 0)
        seen[slug] = n + 1
        found.add(slug if n == 0 else f"{slug}-{n}")
    return found


def check_links():
    count = 0
    for page in pages:
        for number, line in enumerate(without_code(page.read_text(encoding="utf-8")), 1):
            for target in re.findall(r"\]\(([^)\s]+)\)", line):
                if re.match(r"^[a-z]+:", target):
                    continue  # another site, a mail address
                count += 1
                where = f"{page.relative_to(source)}:{number}: {target}"
                path, _, anchor = target.partition("#")
                resolved = (page.parent / urllib.parse.unquote(path)).resolve() if path else page
                if not resolved.exists():
                    problems.append(f"{where}: no such file")
                elif anchor and resolved.suffix == ".md" and anchor not in anchors(resolved):
                    problems.append(f"{where}: no heading #{anchor} in {resolved.relative_to(source)}")
    return f"{count} relative links of {len(pages)} pages resolve"


def keys_read_by_the_code():
    """(section, key) for every key the libraries and programs read from CardReader_QK.INI.

    Every reader of the file takes its names from common/config_keys.h, which
    lists the keys of each section once; cardread's diagnosis relies on the
    same list."""
    text = (source / "common" / "config_keys.h").read_text(encoding="utf-8")
    names = dict(re.findall(r'constexpr char (k\w+)\[\]\s*=\s*"([^"]+)"', text))
    arrays = {name: body for name, body in re.findall(r"constexpr const char\* (k\w+)\[\]\s*=\s*\{([^}]*)\}", text)}

    def values(body):
        found = re.findall(r'"([^"]+)"', body)
        for ref, index in re.findall(r"\b(k\w+)(?:\[(\d+)\])?", body):
            if index:
                found.append(re.findall(r'"([^"]+)"', arrays[ref])[int(index)])
            elif ref in names:
                found.append(names[ref])
        return found

    keys = set()
    known = re.search(r"kKnownSections\[\]\s*=\s*\{(.*?)\};", text, re.S).group(1)
    for section, array in re.findall(r"Section\((k\w+),\s*(k\w+)\)", known):
        for key in values(arrays[array]):
            keys.add((names[section], key))
    return keys


def check_keys():
    wanted = keys_read_by_the_code()
    if len(wanted) < 10:
        problems.append(f"only {len(wanted)} keys found in the code: the search for them is out of date")
    documented = {}
    for page in pages:
        section = None
        for number, line in enumerate(page.read_text(encoding="utf-8").split("\n"), 1):
            heading = re.match(r"^#{2,6} `?\[?(\w+)\]?`?\s*$", line)
            if line.startswith("#"):
                section = heading.group(1) if heading else None
            elif section and line.startswith("| `"):
                for key in re.findall(r"`([a-z0-9_]+)`", line.split("|")[1]):
                    documented.setdefault((section, key), []).append(f"{page.relative_to(source)}:{number}")
    for section, key in sorted(wanted):
        places = documented.get((section, key), [])
        if len(places) != 1:
            problems.append(f"[{section}] {key}: documented {len(places)} times {places}, wanted once "
                            "(a row of the table under the heading of its section)")
    for section, key in sorted(set(documented) - wanted):
        if any((section, other) in wanted for _, other in wanted):
            problems.append(f"[{section}] {key}: documented at {documented[(section, key)]}, but the code reads no such key")
    return f"the {len(wanted)} configuration keys the code reads are each documented once"


def check_examples(build):
    count = 0
    for page in pages:
        lines = page.read_text(encoding="utf-8").split("\n")
        number = 0
        while number < len(lines):
            if lines[number] == "```sh":
                end = lines.index("```", number + 1)
                script = "\n".join(lines[number + 1:end]).replace("build/linux-release", str(build))
                count += 1
                run = subprocess.run(["bash", "-euo", "pipefail", "-c", script], cwd=source, capture_output=True,
                                     text=True, stdin=subprocess.DEVNULL)
                if run.returncode != 0:
                    problems.append(f"{page.relative_to(source)}:{number + 1}: the example exits with {run.returncode}:\n"
                                    f"{script}\n{run.stdout}{run.stderr}")
                number = end
            number += 1
    if count == 0:
        problems.append("no ```sh example found")
    return f"the {count} command examples run"


if mode == "links":
    done = check_links()
elif mode == "keys":
    done = check_keys()
elif mode == "examples":
    done = check_examples(pathlib.Path(sys.argv[3]).resolve())
else:
    sys.exit(f"check_docs.py: no mode {mode}")
for problem in problems:
    print(f"check_docs {mode}: {problem}", file=sys.stderr)
if problems:
    sys.exit(1)
print(f"check_docs {mode}: {done}")
