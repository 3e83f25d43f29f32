#!/usr/bin/env python3
"""Checks that the build holds the screen runtime's layers (README, "How it
is built"), from a build's compile_commands.json:

 - from a winding/ source's compile command, no header of the runtime but
   the routine's interface (screen/routine/include/) can be included, by any
   spelling: the path from the project root, from screen/, from its folder,
   the bare name (each is compiled as a one-line file, -fsyntax-only);
 - from an x11/ source's, no header but the contract (screen/backend/, the
   platform's headers in screen/platform/) and x11's own;
 - what the x11 sources reach (preprocessed) names none of RunState,
   WakeWord, PageCopy, PresentationState, KeyQueue or begin_write;
 - screen/headless/ calls neither runtime_setup nor program_thread_entry;
 - no file-scope reference is bound to a part of the run's state outside
   the file that defines it (screen/runtime/run_state.cpp);
 - no product header declares the resets and counters that only tests use;
 - no product folder holds more than 24 source files, and screen/ itself
   at most 2 files.

Usage: check_layers.py BUILD/compile_commands.json
Prints every breach and exits 1 when there is one.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCREEN = os.path.join(ROOT, "screen")
PRODUCT_DIRS = ["screen", "winding", "app"]
SOURCE_SUFFIXES = (".h", ".cpp")
RUN_STATE_FILE = os.path.join(SCREEN, "runtime", "run_state.cpp")
HIDDEN_FROM_X11 = ["RunState", "WakeWord", "PageCopy", "PresentationState", "KeyQueue", "begin_write"]
TEST_HOOKS = ["keys_reset", "presentation_reset", "page_reset", "run_control_reset", "text_values_reset",
              "frame_turn_count", "window_title"]
MAX_FOLDER_SOURCES = 24
MAX_SCREEN_FILES = 2

failures = []


def fail(message):
    failures.append(message)


def relative(path):
    return os.path.relpath(path, ROOT)


def files_under(folder, suffixes):
    for directory, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(directory, name)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', text)


# ---- Compile commands ----

def load_commands(path):
    with open(path) as f:
        return json.load(f)


def sources_in(entries, folder):
    """The sources of `folder` in compile_commands.json, each with the
    directory its command runs in and its flags (flags_without_output)."""
    for entry in entries:
        if os.path.dirname(os.path.abspath(entry["file"])) == folder:
            args = entry.get("arguments") or shlex.split(entry["command"])
            yield entry["directory"], entry["file"], flags_without_output(args, entry["file"])


def flags_without_output(args, source):
    """The compiler and its flags, without the source, the object file and
    the dependency files."""
    kept = [args[0]]
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
            continue
        if arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD") or os.path.abspath(arg) == os.path.abspath(source):
            continue
        kept.append(arg)
    return kept


def compiles(flags, directory, line):
    """Whether a file holding `line` alone compiles with `flags`."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write(line + "\n")
        name = f.name
    try:
        result = subprocess.run(flags + ["-fsyntax-only", name], cwd=directory,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return result.returncode == 0
    finally:
        os.unlink(name)


def spellings(header):
    """Every way to name a header: each tail of its path from the project
    root, down to the bare name."""
    parts = relative(header).split(os.sep)
    return ["/".join(parts[i:]) for i in range(len(parts))]


def check_fence(entries, folder, allowed_folders, what):
    found = next(sources_in(entries, folder), None)
    if found is None:
        fail(f"no source of {relative(folder)}/ in compile_commands.json")
        return
    directory, source, flags = found
    allowed, forbidden = [], []
    for header in files_under(SCREEN, (".h",)):
        home = os.path.dirname(header)
        (allowed if any(home == a or home.startswith(a + os.sep) for a in allowed_folders) else forbidden).append(header)
    # A spelling that also names an allowed header proves nothing either way.
    allowed_spellings = {s for h in allowed for s in spellings(h)}
    trials = [(h, s) for h in forbidden for s in spellings(h) if s not in allowed_spellings]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        results = pool.map(lambda t: compiles(flags, directory, f'#include "{t[1]}"'), trials)
        for (header, spelling), ok in zip(trials, results):
            if ok:
                fail(f'{what}: #include "{spelling}" ({relative(header)}) compiles with the flags of {relative(source)}')
        # The fence must not shut out what belongs inside it.
        found = pool.map(lambda h: any(compiles(flags, directory, f'#include "{s}"') for s in reversed(spellings(h))),
                         allowed)
        for header, ok in zip(allowed, found):
            if not ok:
                fail(f"{what}: {relative(header)} does not compile with the flags of {relative(source)}")


def check_x11_reach(entries):
    folder = os.path.join(SCREEN, "x11")
    pattern = re.compile(r"\b(" + "|".join(HIDDEN_FROM_X11) + r")\b")
    for directory, source, flags in sources_in(entries, folder):
        result = subprocess.run(flags + ["-E", "-P", source], cwd=directory, capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{relative(source)} does not preprocess:\n{result.stderr}")
            continue
        names = sorted(set(pattern.findall(result.stdout)))
        if names:
            fail(f"{relative(source)} reaches {', '.join(names)}")


# ---- The sources themselves ----

def check_headless_start():
    for path in files_under(os.path.join(SCREEN, "headless"), SOURCE_SUFFIXES):
        text = strip_comments(open(path).read())
        for name in ("runtime_setup", "program_thread_entry"):
            if re.search(r"\b" + name + r"\b", text):
                fail(f"{relative(path)} calls {name}: a run starts through start_run")


def run_state_names():
    """The names bound to the run's state in run_state.cpp: its references
    and the functions that give a module its part."""
    text = strip_comments(open(RUN_STATE_FILE).read())
    names = set(re.findall(r"&\s*\(?\s*(\w+)\s*\)?\s*(?:\[\w*\])?\s*\)?\s*=", text))
    names |= set(re.findall(r"&\s*(\w+)\s*\(\s*\)\s*\{", text))
    return names | {"run_state"}


def file_scope_statements(text):
    """The statements of a file outside every function and class body."""
    statements, current, stack = [], [], []
    for token in re.split(r"([{};])", text):
        if token == "{":
            head = "".join(current)
            kind = "namespace" if re.search(r"\bnamespace\b[\w\s:]*$", head) or \
                re.search(r'extern\s*""\s*$', head) else "block"
            if all(k == "namespace" for k in stack) and kind == "block":
                statements.append(head)
            stack.append(kind)
            current = []
        elif token == "}":
            if stack:
                stack.pop()
            current = []
        elif token == ";":
            if all(k == "namespace" for k in stack):
                statements.append("".join(current))
            current = []
        else:
            current.append(token)
    return statements


def check_run_state_aliases():
    names = run_state_names()
    bound = re.compile(r"&\s*\(?\s*\w+\s*\)?\s*(?:\[\w*\])?\s*\)?\s*=\s*(" + "|".join(sorted(names)) + r")\b")
    for folder in PRODUCT_DIRS:
        for path in files_under(os.path.join(ROOT, folder), SOURCE_SUFFIXES):
            if os.path.abspath(path) == RUN_STATE_FILE:
                continue
            for statement in file_scope_statements(strip_comments(open(path).read())):
                if bound.search(statement):
                    fail(f"{relative(path)}: a file-scope reference to the run's state: {' '.join(statement.split())}")


def check_test_hooks():
    pattern = re.compile(r"\b(" + "|".join(TEST_HOOKS) + r")\s*\(")
    for folder in PRODUCT_DIRS:
        for path in files_under(os.path.join(ROOT, folder), (".h",)):
            for name in sorted(set(pattern.findall(strip_comments(open(path).read())))):
                fail(f"{relative(path)} declares {name}, which only tests use (tests/test_support.h)")


def check_folder_sizes():
    for folder in PRODUCT_DIRS:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            count = sum(1 for n in names if n.endswith(SOURCE_SUFFIXES))
            if count > MAX_FOLDER_SOURCES:
                fail(f"{relative(directory)}/ holds {count} source files (at most {MAX_FOLDER_SOURCES})")
    screen_files = [n for n in os.listdir(SCREEN) if os.path.isfile(os.path.join(SCREEN, n))]
    if len(screen_files) > MAX_SCREEN_FILES:
        fail(f"screen/ itself holds {len(screen_files)} files (at most {MAX_SCREEN_FILES}): {', '.join(sorted(screen_files))}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    entries = load_commands(sys.argv[1])
    check_fence(entries, os.path.join(ROOT, "winding"), [os.path.join(SCREEN, "routine", "include")],
                "winding/ sees beyond the routine's interface")
    check_fence(entries, os.path.join(SCREEN, "x11"),
                [os.path.join(SCREEN, d) for d in ("backend", "platform", "x11")],
                "x11/ sees beyond the back-end contract")
    check_x11_reach(entries)
    check_headless_start()
    check_run_state_aliases()
    check_test_hooks()
    check_folder_sizes()
    for message in failures:
        print("FAIL:", message)
    if not failures:
        print("The layers hold.")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
