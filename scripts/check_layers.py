#!/usr/bin/env python3
"""Checks that the product holds its layers (README, "How it is built"),
from what a finished build really did, whatever the spelling of an include
or a declaration.

The build: compile_commands.json names every object (the -o of each
command). Every source of the product (screen/, winding/, app/) must have
its object there, built after the source and after every header it read;
otherwise the check fails and asks for a build (it never passes on missing
data).

 - Includes. The compiler's dependency file of each object (OBJECT.d, as
   CMake's Makefile generator has the compiler write it; under Ninja,
   `ninja -t deps`) lists every file it read. Each header of the project
   among them must lie in the object's own folder or in a folder that the
   folder may see (FOLDERS below). An include spelled "../x/y.h", through
   a "routine/../../" detour, with angle brackets or an absolute path lands
   in the same list, as does a header nothing needs a symbol of.
 - Symbols. `nm -P -g` of every object of the product gives what each
   needs (U, and weak: w, v) and what each defines (strong or weak). A
   needed symbol that another folder of the product defines (strongly, or
   else weakly) is an edge of that folder to the other. A layer of
   the core, png/ and app/ may need only what a folder they may see
   defines. winding/ and the back-ends (x11/, headless/) may need only what
   their interface declares (winding/: screen/routine/include/routine/; a
   back-end: the contract, screen/backend/ and screen/platform/), whoever
   defines it. To ask whether a symbol is declared there, the check
   compiles one probe per such folder (-fsyntax-only, with the compiler
   and flags of one of its objects) that includes only the allowed headers, and names each needed
   symbol on a line of its own, from its demangled name: a variable as
   `decltype(&name)`; a function as the one overload whose parameters are
   those of the symbol (a function template `pick(R (*)(P...))`, and its
   member-pointer forms, deduced from `&name`, so no return type is
   needed and a hand-written declaration with another signature is not
   taken); a vtable or typeinfo as the type it belongs to. A line the
   compiler refuses is a symbol the interface does not declare: declared by
   hand, or reached through a header it may not read. A name the probe
   cannot spell (rare: a lambda, an anonymous namespace) is looked up as a
   word in the allowed headers, comments stripped.
 - Links. BUILD/link_graph.txt, written by every configure
   (cmake/link_graph.cmake), holds each target's links as its CMakeLists
   wrote them (PRIVATE, PUBLIC and INTERFACE; an INTERFACE library stands
   for what it links; every target an item names counts, whatever
   generator expression holds it) and its link options. A library of a
   layer of the core links only libraries of layers it may see; winding/,
   the back-ends, png/ and app/ those they may see and the core. A
   back-end is any product folder whose objects are compiled with
   backend/ and platform/ as their only include roots of the core
   (compile_commands.json); no table names it.
 - No cycle. The folders of the product with every kind of edge (includes,
   needed symbols, links) form no cycle; a cycle is printed, then every
   edge among the folders it joins, each with an example.
 - Binding past the edges: a symbol defined weakly in one folder and
   strongly in another (the strong one wins at link time), symbols of the
   linker's --wrap (__wrap_, __real_), --wrap or --defsym in any target's
   link flags, a product object that needs dlsym or dlopen, a file a
   product object reads from outside the project's folders and the system's
   (a copy of a header in the build folder), a generated source the check
   does not know (GENERATED_SOURCES).
 - Test-only declarations: a symbol a product object defines that tests,
   tools or benchmarks need, that no product object needs, and whose name
   the product's sources use only in its declaration and its definition,
   may not be declared in a product header (check_test_only); headless/
   and png/, made for tests and tools, are exempt.
 - Static initialisation: the objects of the core, the routine and the
   font run no code before main but registering destructors at exit (the
   relocations of .text.startup and .init_array, objdump).
 - Besides: no file-scope reference is bound to a file-scope reference or
   a state accessor of another file (their order of initialisation is not
   defined); no product folder holds more than 24 source files; screen/
   holds at least 8 folders of code and itself at most 2 files.

Not read: what a symbol's code does once bound (a function pointer or a
virtual call handed over at run time is one edge, at the hand-over), a
name built at run time other than through dlsym/dlopen, a library named
inside a raw linker flag, code run before main in the back-ends, png/ and
app/, a build made with flags other than those of compile_commands.json,
the contents of the system's files, and a hand-written declaration in a
test.

Usage: check_layers.py BUILD/compile_commands.json
Prints every breach and exits 1 when there is one.
"""
import collections
import concurrent.futures
import functools
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

ROOT = os.path.realpath(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCREEN = os.path.join(ROOT, "screen")
PRODUCT_DIRS = ["screen", "winding", "app"]
# Folders of the project whose headers count (the rest of the tree is the
# build's or the system's).
PROJECT_DIRS = PRODUCT_DIRS + ["tests", "tools", "bench"]
SOURCE_SUFFIXES = (".h", ".cpp")
# Where the system's headers (the compiler's, the C++ library's, the
# packages') lie.
SYSTEM_PREFIXES = ("/usr/",)
# Folders of the product made for tests and tools: what they declare is
# meant for others, so it may be used by tests and tools alone.
FOR_TESTS_AND_TOOLS = ["screen/headless", "screen/png"]
# The sources the build makes, relative to the build folder, and the target
# that compiles each: the font, data below every layer.
GENERATED_SOURCES = {"generated/font_8x16.cpp": "screen_font"}
# What a product object may not need: a symbol looked up by name at run
# time bypasses every edge the check sees.
RUNTIME_LOOKUPS = {"dlsym", "dlvsym", "dlopen", "dlmopen"}
# Link flags that rebind symbols behind the objects' backs.
REBINDING_LINK_FLAGS = ("--wrap", "--defsym")
MAX_FOLDER_SOURCES = 24
MIN_SCREEN_CODE_FOLDERS = 8
MAX_SCREEN_FILES = 2

# ---- The layers ----

PLATFORM, BACKEND, HANDOFFS, PAGE, PRESENTATION, RUNTIME = (
    "screen/platform", "screen/backend", "screen/handoffs", "screen/page", "screen/presentation", "screen/runtime")
ROUTINE = "screen/routine"         # screen/routine/include/routine/: the routine's interface
GENERATED = "(generated)"          # the sources the build makes (GENERATED_SOURCES), below every layer
CORE = [PLATFORM, BACKEND, HANDOFFS, PAGE, PRESENTATION, RUNTIME]   # bottom to top
CONTRACT = [BACKEND, PLATFORM]

# folder: (the folders it may include from and need symbols of, besides its
#          own; the folders whose headers must declare what it needs, or
#          None when a symbol may come from any folder it may see).
# Each layer of the core sees the layers beneath it and the routine's
# interface (which page/, handoffs/ and runtime/ implement); the process
# entry sees the routine, the desktop back-end, the contract and runtime.h
# (runtime_main). A back-end (x11/, headless/) is not listed: it is any
# product folder whose objects are compiled with backend/ and platform/ as
# their only include roots of the core (backend_folders), and it sees and
# must find declared in the contract alone.
FOLDERS = {ROUTINE: ([], None), GENERATED: ([], None)}
for _i, _layer in enumerate(CORE):
    FOLDERS[_layer] = (CORE[:_i] + [ROUTINE, GENERATED], None)
FOLDERS.update({
    "winding": ([ROUTINE], [ROUTINE]),
    "screen/png": (CORE + [ROUTINE, GENERATED], None),           # tests and tools only
    "app": (["winding", "screen/x11", RUNTIME, ROUTINE] + CONTRACT, None),   # the process entry
})

failures = []


def fail(message):
    failures.append(message)


def plural(count, word):
    return f"{count} {word}" + ("" if count == 1 else "s")


def relative(path):
    return os.path.relpath(path, ROOT)


@functools.lru_cache(maxsize=None)
def folder_of(path):
    """The folder a file of the project belongs to, relative to the root;
    None outside the project."""
    if path.startswith("/usr/") and not ROOT.startswith("/usr/"):
        return None    # the system's headers, quickly
    rel = relative(os.path.realpath(path))
    if rel.startswith("..") or rel.split(os.sep)[0] not in PROJECT_DIRS:
        return None
    if rel.startswith(ROUTINE + os.sep):
        return ROUTINE
    return os.path.dirname(rel)


def files_under(folder, suffixes):
    for directory, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(directory, name)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    return re.sub(r'"(\\.|[^"\\\n])*"', '""', text)


# ---- The build: objects and what each read ----

class Obj:
    def __init__(self, source, obj, directory, args):
        self.source, self.obj, self.directory, self.args = source, obj, directory, args
        self.folder = folder_of(source) or GENERATED
        self.headers = []      # project headers read
        self.needed = set()    # mangled names needed (undefined)
        self.defined = {}      # mangled name -> strong?

    def name(self):
        return relative(self.source) if folder_of(self.source) else os.path.basename(self.source)


def output_of(args):
    for i, arg in enumerate(args):
        if arg == "-o" and i + 1 < len(args):
            return args[i + 1]
        if arg.startswith("-o") and len(arg) > 2:
            return arg[2:]
    return None


def product_objects(commands_path):
    build = os.path.dirname(os.path.realpath(commands_path))
    with open(commands_path) as f:
        entries = json.load(f)
    objects, others = [], []    # the product's; the tests', tools' and benchmarks'
    for entry in entries:
        directory = entry["directory"]
        source = os.path.realpath(os.path.join(directory, entry["file"]))
        args = entry.get("arguments") or shlex.split(entry["command"])
        out = entry.get("output") or output_of(args)
        if out is None:
            fail(f"no object (-o) in the compile command of {source}")
            continue
        obj = os.path.normpath(os.path.join(directory, out))
        in_product = folder_of(source) and relative(source).split(os.sep)[0] in PRODUCT_DIRS
        # A source the build makes belongs to the product when a product
        # folder's target compiles it (its object lies in that folder's mirror).
        made = source.startswith(build + os.sep) and \
            os.path.relpath(obj, build).split(os.sep)[0] in PRODUCT_DIRS
        if made and os.path.relpath(source, build) not in GENERATED_SOURCES:
            fail(f"{os.path.relpath(source, build)}: a source the build makes for the product that the check "
                 f"does not know (GENERATED_SOURCES in {relative(__file__)})")
        elif made and f"/CMakeFiles/{GENERATED_SOURCES[os.path.relpath(source, build)]}.dir/" not in obj:
            fail(f"{os.path.relpath(source, build)} is compiled into {obj}, not into its own target "
                 f"{GENERATED_SOURCES[os.path.relpath(source, build)]}")
        if in_product or made:
            objects.append(Obj(source, obj, directory, args))
        elif folder_of(source):
            others.append(Obj(source, obj, directory, args))
    built = {o.source for o in objects}
    for folder in PRODUCT_DIRS:
        for path in files_under(os.path.join(ROOT, folder), (".cpp",)):
            if os.path.realpath(path) not in built:
                fail(f"{relative(path)} is not compiled in this build (compile_commands.json): configure with "
                     f"-DBUILD_TESTING=ON so that every source of the product is checked")
    return build, objects, others


# ---- The build: its targets and their links ----

class Target:
    def __init__(self, name, kind, folder, links, link_flags):
        self.name, self.kind, self.folder = name, kind, folder
        self.links = links            # the targets it links, an INTERFACE library by what it links
        self.link_flags = link_flags  # its link options and flags, and the flags of every link


def read_targets(build, objects):
    """Every target of the build with its direct links and link flags, as
    the CMakeLists wrote them (BUILD/link_graph.txt, cmake/link_graph.cmake);
    a target's folder is that of its objects (CMakeFiles/NAME.dir/)."""
    path = os.path.join(build, "link_graph.txt")
    if not os.path.exists(path):
        fail(f"no {path}: configure the build folder again (cmake {build}); cmake/link_graph.cmake writes it")
        return []
    kinds, items, flags = {}, collections.defaultdict(list), collections.defaultdict(list)
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t", 2)
            if len(parts) == 3:
                what, name, item = parts
                if what == "target":
                    kinds[name] = item
                elif what == "link":
                    items[name].append(item)
                    if item.startswith("-"):
                        flags[name].append(item)     # a flag given as a library
                elif what == "flag":
                    flags[name].append(item)
    folders = collections.defaultdict(set)
    for o in objects:
        owner = re.search(r"/CMakeFiles/([^/]+)\.dir/", o.obj)
        if owner:
            folders[owner.group(1)].add(o.folder)

    def linked(name, seen):
        # Every target an item names, whatever generator expression holds it.
        found = set()
        for item in items.get(name, []):
            for other in re.findall(r"[\w.+-]+", item):
                if other in kinds and other not in seen:
                    seen.add(other)
                    found |= linked(other, seen) if kinds[other] == "INTERFACE_LIBRARY" else {other}
        return found
    targets = []
    for name, kind in kinds.items():
        if len(folders[name]) > 1:
            fail(f"the target {name} compiles sources of several folders: {', '.join(sorted(folders[name]))}")
        targets.append(Target(name, kind, min(folders[name]) if folders[name] else None,
                              linked(name, {name}), sorted(set(flags[name] + flags["-"]))))
    return targets


def include_roots(o):
    """The include roots of an object's compile command, real paths."""
    roots, args = set(), o.args
    for i, arg in enumerate(args):
        if arg in ("-I", "-isystem", "-iquote", "-idirafter") and i + 1 < len(args):
            roots.add(os.path.realpath(os.path.join(o.directory, args[i + 1])))
        elif arg.startswith("-I") and len(arg) > 2:
            roots.add(os.path.realpath(os.path.join(o.directory, arg[2:])))
    return roots


def backend_folders(objects):
    """The product's back-ends: the folders whose objects are compiled with
    the contract's folders (backend/, platform/) as their only include roots
    of the core and the routine's interface."""
    core_roots = {os.path.join(ROOT, f): f for f in CORE}
    core_roots[os.path.join(ROOT, ROUTINE, "include")] = ROUTINE
    seen = collections.defaultdict(set)
    for o in objects:
        if o.folder not in FOLDERS and o.folder.split("/")[0] in PRODUCT_DIRS:
            seen[o.folder] |= {core_roots[r] for r in include_roots(o) if r in core_roots}
    return {folder for folder, roots in seen.items() if roots == set(CONTRACT)}


def parse_depfile(text):
    """The prerequisites of a make rule as the compiler writes it (-MD)."""
    text = text.replace("\\\n", " ")
    rule = text.split("\n\n")[0]
    colon = re.search(r":(\s|$)", rule)
    body = rule[colon.end():] if colon else ""
    return [p.replace("\\ ", " ") for p in re.findall(r"(?:\\ |[^\s])+", body)]


def ninja_deps(build):
    """Every object's prerequisites as Ninja keeps them (ninja -t deps)."""
    result = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    deps, current = {}, None
    for line in result.stdout.splitlines():
        if line and not line[0].isspace():
            current = os.path.normpath(os.path.join(build, line.split(": #deps")[0]))
            deps[current] = []
        elif line.strip() and current:
            deps[current].append(os.path.normpath(os.path.join(build, line.strip())))
    return deps


def read_includes(build, objects):
    ninja = None
    for o in objects:
        if not os.path.exists(o.obj):
            fail(f"{o.name()}: its object {o.obj} is missing: build first (cmake --build {build})")
            continue
        depfile = o.obj + ".d"
        if os.path.exists(depfile):
            with open(depfile) as f:
                paths = [os.path.join(o.directory, p) for p in parse_depfile(f.read())]
        else:
            if ninja is None:
                ninja = ninja_deps(build) if os.path.exists(os.path.join(build, "build.ninja")) else {}
            if o.obj not in ninja:
                fail(f"{o.name()}: no dependency file {depfile} (nor Ninja deps): the check needs the "
                     f"compiler's -MD output")
                continue
            paths = ninja[o.obj]
        built_at = os.path.getmtime(o.obj)
        for path in paths:
            if os.path.exists(path) and os.path.getmtime(path) > built_at:
                fail(f"{o.name()}: its object is older than {path}: build first (cmake --build {build})")
                break
        o.headers = sorted({os.path.realpath(p) for p in paths
                            if folder_of(p) and os.path.realpath(p) != o.source})
        foreign = sorted({os.path.realpath(p) for p in paths if foreign_read(p, o, build)})
        if foreign:
            fail(f"{o.name()} reads {', '.join(foreign)}: a product object reads only the project's own "
                 f"files, the sources the build makes and the system's files (under {', '.join(SYSTEM_PREFIXES)})")


def foreign_read(path, o, build):
    """Whether a file an object of the product read is neither the project's
    own, nor its own generated source, nor the system's: a copy of a header
    in the build folder or elsewhere would escape the folders' rules."""
    path = os.path.normpath(path)
    if path.startswith(SYSTEM_PREFIXES) and not ROOT.startswith(SYSTEM_PREFIXES) and \
            not build.startswith(SYSTEM_PREFIXES):
        return False    # the system's, quickly
    path = os.path.realpath(path)
    if path == o.source or folder_of(path):
        return False
    if path.startswith(build + os.sep) or path.startswith(ROOT + os.sep):
        return True
    return not path.startswith(SYSTEM_PREFIXES)


def in_batches(tool, objects):
    """`tool` run over the objects a few at a time (a process each costs more
    than reading an object), side by side: [(objects, its output)]."""
    batches = [objects[i::4] for i in range(4) if objects[i::4]]

    def run(batch):
        result = subprocess.run(tool + [o.obj for o in batch], capture_output=True, text=True)
        if result.returncode != 0:
            fail(f"{' '.join(tool)} failed: {result.stderr.strip()[:2000]}")
        return result.stdout
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        return list(zip(batches, pool.map(run, batches)))


def read_symbols(objects):
    present = [o for o in objects if os.path.exists(o.obj)]
    for batch, output in in_batches(["nm", "-P", "-g", "-A"], present):
        by_path = {o.obj: o for o in batch}
        for line in output.splitlines():
            path, _, rest = line.partition(": ")
            fields = rest.split()
            if path not in by_path or len(fields) < 2:
                continue
            name, kind, o = fields[0], fields[1], by_path[path]
            if kind in ("U", "w", "v"):
                o.needed.add(name)
            elif kind != "N":
                o.defined[name] = kind not in ("W", "V")


def demangle(names):
    names = sorted(names)
    if not names:
        return {}
    result = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True, text=True, check=True)
    return dict(zip(names, result.stdout.splitlines()))


# ---- Declared in the allowed headers: the probe ----

PROBE_HELPERS = """
namespace layers_probe {
template <class... P> struct args {
    template <class R> static R pick(R (*)(P...));
    template <class R, class C> static R pick(R (C::*)(P...));
    template <class R, class C> static R pick(R (C::*)(P...) const);
    template <class R, class C> static R pick(R (C::*)(P...) &);
    template <class R, class C> static R pick(R (C::*)(P...) const&);
    template <class R, class C> static R pick(R (C::*)(P...) &&);
    template <class R, class C> static R pick(R (C::*)(P...) volatile);
    template <class R, class C> static R pick(R (C::*)(P...) const volatile);
};
}
"""
TYPE_PREFIXES = ("vtable for ", "typeinfo for ", "typeinfo name for ", "VTT for ", "construction vtable for ")
WRAPPER_PREFIXES = ("non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ",
                    "TLS wrapper function for ", "TLS init function for ", "guard variable for ")


def split_top(text, separator):
    """`text` split at each `separator` outside brackets."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "<([":
            depth += 1
        elif c in ">)]":
            depth -= 1
        elif c == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return parts


def probe_line(demangled):
    """A declaration that compiles only if the entity the demangled name
    denotes is declared, or None when the name cannot be spelled."""
    name = re.sub(r"\[abi:\w+\]", "", demangled).strip()
    for prefix in WRAPPER_PREFIXES:
        if name.startswith(prefix):
            return probe_line(name[len(prefix):])
    for prefix in TYPE_PREFIXES:
        if name.startswith(prefix):
            return f"using layers_probe_@ = {name[len(prefix):]};"
    if any(s in name for s in ("(anonymous namespace)", "{lambda", "[clone", "{unnamed", "reference temporary")):
        return None
    if not name.endswith((")", "const", "&", "volatile")) or "(" not in name:
        if ")::" in name:
            return None
        return f"using layers_probe_@ = decltype(&{name});"
    # name(params) qualifiers: the parameter list is the last bracketed group.
    end = name.rfind(")")
    depth = 0
    for start in range(end, -1, -1):
        depth += {")": 1, "(": -1}.get(name[start], 0)
        if depth == 0:
            break
    function, params = name[:start].strip(), name[start + 1:end].strip()
    if params.endswith("...") or ")::" in function:
        return None    # a variadic function, an entity local to a function
    # A template's demangled name begins with its return type.
    operator = re.search(r"(?:^|(?<=[\s:]))operator\b", function)
    if operator:
        function = split_top(function[:operator.start()], " ")[-1] + function[operator.start():]
    else:
        function = split_top(function, " ")[-1]
    last = function.split("::")[-1]
    if last.startswith("~") or (len(function.split("::")) > 1 and function.split("::")[-2] == last):
        return f"using layers_probe_@ = {'::'.join(function.split('::')[:-1])};"   # constructor, destructor
    return f"using layers_probe_@ = decltype(layers_probe::args<{params}>::pick(&{function}));"


def declared_names(headers):
    words = set()
    for header in headers:
        with open(header) as f:
            words |= set(re.findall(r"\w+", strip_comments(f.read())))
    return words


def undeclared(folder, example, interface_folders, demangled_names):
    """The demangled names that the headers of `interface_folders` do not
    declare, asked of the compiler with the flags of `example` (an object
    of `folder`)."""
    headers = sorted(h for f in interface_folders
                     for h in files_under(os.path.join(ROOT, f if f != ROUTINE else ROUTINE + "/include"), (".h",)))
    flags = [example.args[0]]
    skip = False
    for arg in example.args[1:]:
        if skip:
            skip = False
        elif arg in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif arg not in ("-c", "-MD", "-MMD") and not arg.startswith("-o") and \
                os.path.realpath(os.path.join(example.directory, arg)) != example.source:
            flags.append(arg)
    lines = [f'#include "{h}"' for h in headers] + \
        ["#include <atomic>", "#include <cstdint>", "#include <string>", "#include <string_view>",
         "#include <vector>", "#include <functional>"] + PROBE_HELPERS.splitlines()
    by_line, by_word = {}, []
    for name in sorted(demangled_names):
        line = probe_line(name)
        if line is None:
            by_word.append(name)
        else:
            lines.append(line.replace("@", str(len(lines)), 1))
            by_line[len(lines)] = name
    missing = set()
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        probe = f.name
    try:
        result = subprocess.run(flags + ["-fsyntax-only", "-fmax-errors=0", "-w", probe],
                                cwd=example.directory, capture_output=True, text=True)
    finally:
        os.unlink(probe)
    for match in re.finditer(re.escape(probe) + r":(\d+):\d+: error:", result.stderr):
        line = int(match.group(1))
        if line in by_line:
            missing.add(by_line[line])
        else:
            fail(f"the probe of what {folder}/ may use does not compile with the interface's headers alone:\n"
                 + result.stderr[:3000])
            return missing
    if result.returncode != 0 and not missing:
        fail(f"the probe of what {folder}/ may use failed:\n{result.stderr[:3000]}")
    words = declared_names(headers)
    for name in by_word:
        base = re.sub(r"\(.*", "", name).split("::")[-1]
        if re.sub(r"\W", "", base) not in words:
            missing.add(name)
    return missing


# ---- The rules ----

def check_links(targets, edges):
    """The libraries' links: a layer of the core links only libraries of the
    layers it may see; winding/, the back-ends, png/ and app/ link those they
    may see and the core (whose code implements their interface). Link
    flags that rebind symbols are refused everywhere."""
    by_name = {t.name: t for t in targets}
    for t in targets:
        for flag in t.link_flags:
            if any(f in flag for f in REBINDING_LINK_FLAGS):
                fail(f"the target {t.name} links with {flag.strip()}: symbols rebound at link time escape the check")
        if t.folder not in FOLDERS or (t.folder != GENERATED and t.folder.split("/")[0] not in PRODUCT_DIRS):
            continue
        sees = set(FOLDERS[t.folder][0]) | {t.folder}
        if t.folder not in CORE + [GENERATED]:
            sees |= set(CORE) | {ROUTINE, GENERATED}
        for name in sorted(t.links):
            other = by_name.get(name)
            if other is None or not other.kind.endswith("_LIBRARY") or other.folder is None or \
                    other.folder == t.folder or (other.folder != GENERATED and other.folder not in FOLDERS):
                continue
            edges[(t.folder, other.folder)].append(f"{t.name} links {name}")
            if other.folder not in sees:
                fail(f"the target {t.name} ({t.folder}/) links {name} ({other.folder}/), which it may not see: "
                     f"{t.folder}/ links only {', '.join(sorted(sees - {t.folder}))}")


def check_layers(objects, targets):
    edges = collections.defaultdict(list)    # (from, to) -> [example]
    check_links(targets, edges)
    # Includes.
    for o in objects:
        if o.folder not in FOLDERS:
            fail(f"{o.name()}: the folder {o.folder}/ has no place in the layers (FOLDERS in {relative(__file__)})")
            continue
        sees = set(FOLDERS[o.folder][0]) | {o.folder}
        wrong = []
        for header in o.headers:
            target = folder_of(header)
            if target != o.folder:
                edges[(o.folder, target)].append(f"{o.name()} reads {relative(header)}")
            if target not in sees:
                wrong.append(relative(header))
        if wrong:
            fail(f"{o.name()} reads {', '.join(wrong)}: {o.folder}/ may read only "
                 f"{', '.join(sorted(sees))}")
    # Symbols.
    definers = collections.defaultdict(lambda: (set(), set()))    # name -> (strong folders, weak folders)
    for o in objects:
        for name, strong in o.defined.items():
            definers[name][0 if strong else 1].add(o.folder)
    needs = collections.defaultdict(lambda: collections.defaultdict(set))   # folder -> (name, target) -> objects
    for o in objects:
        for name in sorted(o.needed):
            if name not in definers:
                continue
            strong, weak = definers[name]
            if o.folder in strong or o.folder in weak:
                continue
            for target in strong or weak:
                needs[o.folder][(name, target)].add(os.path.basename(o.source))
    demangled = demangle({name for by in needs.values() for name, _ in by})
    # The probes of winding/ and the back-ends, compiled side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        probes = {folder: pool.submit(undeclared, folder, next(o for o in objects if o.folder == folder),
                                      FOLDERS[folder][1], {demangled[n] for n, _ in by})
                  for folder, by in needs.items() if folder in FOLDERS and FOLDERS[folder][1] is not None}
    for folder, by in sorted(needs.items()):
        for (name, target), users in by.items():
            edges[(folder, target)].append(f"{', '.join(sorted(users))} needs {demangled[name]}")
        if folder not in FOLDERS:
            continue
        sees, interface = FOLDERS[folder]
        if interface is None:
            wrong = collections.defaultdict(list)
            for (name, target), users in sorted(by.items()):
                if target not in sees:
                    wrong[target].append(f"{demangled[name]} ({', '.join(sorted(users))})")
            for target, names in sorted(wrong.items()):
                fail(f"{folder}/ needs {plural(len(names), 'symbol')} that {target}/ defines, which it may not see:\n    "
                     + "\n    ".join(sorted(names)))
        else:
            missing = probes[folder].result()
            wrong = sorted(f"{demangled[name]} (defined in {target}/, needed by {', '.join(sorted(users))})"
                           for (name, target), users in by.items() if demangled[name] in missing)
            if wrong:
                fail(f"{folder}/ needs {plural(len(wrong), 'symbol')} that its interface ({', '.join(interface)}) "
                     f"does not declare:\n    " + "\n    ".join(wrong))
    check_cycles(edges)


def strongly_connected(graph):
    """The strongly connected parts of a graph (Tarjan), each sorted."""
    index, low, stack, on_stack, parts = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(graph.get(node, ())):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            part = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                part.append(member)
                if member == node:
                    break
            parts.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return parts


def check_cycles(edges):
    graph = collections.defaultdict(set)
    for a, b in edges:
        graph[a].add(b)
    for part in strongly_connected(graph):
        if len(part) < 2:
            continue
        # One cycle through the part, and then every edge inside it.
        cycle = [part[0]]
        while True:
            nxt = min(n for n in graph[cycle[-1]] if n in part)
            if nxt in cycle:
                cycle = cycle[cycle.index(nxt):] + [nxt]
                break
            cycle.append(nxt)
        inside = "\n    ".join(f"{a}/ -> {b}/: {min(edges[(a, b)])}"
                               + (f" (and {len(edges[(a, b)]) - 1} more)" if len(edges[(a, b)]) > 1 else "")
                               for a in part for b in sorted(graph[a]) if b in part)
        fail(f"the folders form a cycle: {' -> '.join(cycle)}; every edge among {', '.join(part)}:\n    {inside}")


# ---- Binding outside the folders' edges ----

def check_rebinding(objects):
    """What would bind a symbol past the edges the check sees: a weak
    definition that a strong one of another folder replaces at link time,
    symbols of the linker's --wrap, a lookup by name at run time."""
    strong, weak = collections.defaultdict(set), collections.defaultdict(set)
    for o in objects:
        for name, is_strong in o.defined.items():
            (strong if is_strong else weak)[name].add(o.folder)
    replaced = sorted(name for name in weak if strong.get(name) and weak[name] - strong[name])
    names = demangle(set(replaced) | {n for o in objects for n in o.needed | set(o.defined)
                                      if n.startswith(("__wrap_", "__real_"))})
    for name in replaced:
        fail(f"{names[name]} is defined weakly in {', '.join(sorted(weak[name]))}/ and strongly in "
             f"{', '.join(sorted(strong[name]))}/: the strong one replaces the weak one at link time")
    for o in objects:
        wrapped = sorted(names[n] for n in o.needed | set(o.defined) if n.startswith(("__wrap_", "__real_")))
        if wrapped:
            fail(f"{o.name()} needs or defines {', '.join(wrapped)}: symbols of the linker's --wrap")
        looked_up = sorted(o.needed & RUNTIME_LOOKUPS)
        if looked_up:
            fail(f"{o.name()} needs {', '.join(looked_up)}: a symbol looked up by name at run time escapes the check")


# ---- Test-only declarations ----

def check_test_only(objects, others):
    """No product header declares what only tests and tools use: a symbol a
    product object defines that objects of tests/, tools/ or bench/ need,
    that no product object needs, and whose name the product's sources use
    nowhere but in its declaration and its definition. A rule the product
    uses, declared so that tests can try it alone, is not test-only; nor is
    what the folders made for tests and tools (FOR_TESTS_AND_TOOLS) define.
    A test-only declaration belongs to the tests (tests/test_support.h)."""
    needed_by_product = set().union(*(o.needed for o in objects))
    users = collections.defaultdict(set)
    for o in others:
        for name in o.needed:
            users[name].add(o.name())
    candidates = {name: o for o in objects if o.folder not in FOR_TESTS_AND_TOOLS
                  for name, is_strong in o.defined.items()
                  if is_strong and name in users and name not in needed_by_product}
    if not candidates:
        return
    words = product_words()
    for name, demangled in sorted(demangle(set(candidates)).items()):
        base = re.sub(r"<.*", "", re.sub(r"\(.*", "", demangled)).split("::")[-1]
        declared = words[".h"].get(base, [])
        if declared and len(declared) + len(words[".cpp"].get(base, [])) <= 2:
            fail(f"{', '.join(relative(h) for h in declared)} declares {demangled} ({candidates[name].name()}), "
                 f"which only {', '.join(sorted(users[name]))} use: a test-only declaration belongs to "
                 f"tests/ (test_support.h)")


@functools.lru_cache(maxsize=None)
def product_text(path):
    with open(path) as f:
        return strip_comments(f.read())


def product_words():
    """For each word of the product's sources (comments and strings left
    out): the files it occurs in, once per occurrence, headers and sources
    apart."""
    words = {".h": collections.defaultdict(list), ".cpp": collections.defaultdict(list)}
    for folder in PRODUCT_DIRS:
        for path in files_under(os.path.join(ROOT, folder), SOURCE_SUFFIXES):
            for word in re.findall(r"\w+", product_text(path)):
                words[os.path.splitext(path)[1]][word].append(path)
    return words


# ---- Static initialisation ----

# What the code run at static initialisation may refer to: registering a
# destructor to run at exit, and the sanitizers' own start-up.
STARTUP_ALLOWED = re.compile(r"(__cxa_atexit|__dso_handle|.*::~.*|(__asan_|__tsan_|__ubsan_|__sanitizer_|__odr_asan).*)$")
STARTUP_DATA = (".bss", ".data", ".rodata", ".LC", ".tbss", ".tdata")


def check_static_initialisation(objects):
    """Nothing is bound during static initialisation in the core, the
    routine and the font: the start-up code of their objects (.text.startup,
    where the compiler puts each file's dynamic initialisation and every
    function of .init_array) refers to nothing but the object's own data,
    __cxa_atexit with a destructor, and the sanitizers' own start-up; and
    .init_array points only there (.ctors and .preinit_array not at all)."""
    scope = [o for o in objects if o.folder in CORE + ["winding", GENERATED] and os.path.exists(o.obj)]

    found = {}
    for batch, output in in_batches(["readelf", "-S", "-W"], scope):
        for o, part in zip(batch, re.split(r"^File: ", output, flags=re.M)[1:]):
            found[o] = re.findall(r"\]\s+(\.(?:init_array|ctors|preinit_array|text\.startup)\S*)", part)
    starting = [o for o in scope if any(not n.startswith(".text") for n in found.get(o, []))]
    names = sorted({n for o in starting for n in found[o]})
    for batch, output in in_batches(["objdump", "-r", "-C"] + [a for n in names for a in ("-j", n)], starting):
        parts = re.split(r"^\S.*:\s+file format .*$", output, flags=re.M)[1:]
        for o, text in zip(batch, parts):
            wrong = set()
            for block in re.split(r"RELOCATION RECORDS FOR ", text)[1:]:
                section = block[1:block.index("]")]
                for line in block.splitlines()[2:]:
                    fields = line.split(None, 2)
                    if len(fields) < 3:
                        continue
                    target = re.sub(r"[-+]0x[0-9a-f]+$", "", fields[2]).strip()
                    if section.startswith(".text.startup"):
                        ok = STARTUP_ALLOWED.match(target) or target.startswith(STARTUP_DATA)
                    elif section.startswith(".init_array"):
                        ok = target.startswith((".text.startup", "_GLOBAL__sub_I_", "_sub_I_"))
                    else:
                        ok = False
                    if not ok:
                        wrong.add(f"{target} ({section})")
            if any(n.startswith((".ctors", ".preinit_array")) for n in found[o]):
                wrong.add(".ctors or .preinit_array")
            if wrong:
                fail(f"{o.name()} runs code during static initialisation that refers to "
                     f"{', '.join(sorted(wrong))}: a part's start state must be constant (constinit), "
                     f"what it needs made by its renew_... function or on first use")


# ---- The sources themselves ----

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


REFERENCE = r"&\s*\(?\s*(\w+)\s*\)?\s*(?:\[\w*\])?\s*\)?\s*="


def check_state_aliases():
    """No file-scope reference bound to a file-scope reference or a state
    accessor (`T& name() {`) that another file defines."""
    sources = [p for folder in PRODUCT_DIRS for p in files_under(os.path.join(ROOT, folder), SOURCE_SUFFIXES)]
    statements = {p: file_scope_statements(strip_comments(open(p).read())) for p in sources}
    owner = {}
    for path, found in statements.items():
        if path.endswith(".cpp"):
            for statement in found:
                for name in re.findall(REFERENCE, statement) + re.findall(r"&\s*(\w+)\s*\(\s*\)\s*$", statement):
                    owner[name] = path
    if not owner:
        return
    bound = re.compile(REFERENCE + r"\s*(" + "|".join(sorted(owner)) + r")\b")
    for path, found in statements.items():
        for statement in found:
            match = bound.search(statement)
            if match and owner[match.group(2)] != path:
                fail(f"{relative(path)}: a file-scope reference to {match.group(2)} "
                     f"({relative(owner[match.group(2)])}): {' '.join(statement.split())}")


def check_folder_sizes():
    code_folders = 0
    for folder in PRODUCT_DIRS:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            count = sum(1 for n in names if n.endswith(SOURCE_SUFFIXES))
            if count > MAX_FOLDER_SOURCES:
                fail(f"{relative(directory)}/ holds {count} source files (at most {MAX_FOLDER_SOURCES})")
            if count and directory.startswith(SCREEN + os.sep):
                code_folders += 1
    if code_folders < MIN_SCREEN_CODE_FOLDERS:
        fail(f"screen/ holds {code_folders} folders of code (at least {MIN_SCREEN_CODE_FOLDERS})")
    screen_files = [n for n in os.listdir(SCREEN) if os.path.isfile(os.path.join(SCREEN, n))]
    if len(screen_files) > MAX_SCREEN_FILES:
        fail(f"screen/ itself holds {len(screen_files)} files (at most {MAX_SCREEN_FILES}): "
             f"{', '.join(sorted(screen_files))}")


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build, objects, others = product_objects(sys.argv[1])
    if not objects:
        fail(f"no object of the product in {sys.argv[1]}")
    targets = read_targets(build, objects)
    for folder in backend_folders(objects):
        FOLDERS[folder] = (CONTRACT, CONTRACT)
    read_includes(build, objects)
    read_symbols(objects + others)
    if not failures:    # judged only on a complete, current build
        check_layers(objects, targets)
        check_rebinding(objects)
        check_test_only(objects, others)
        check_static_initialisation(objects)
    check_state_aliases()
    check_folder_sizes()
    for message in failures:
        print("FAIL:", message)
    if not failures:
        print(f"The layers hold ({len(objects)} objects).")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
