#!/usr/bin/env python3
"""A program reaches the system only through its OS layer (ubocli/os/ for
ubocli, vk_cli/access/os/ for vk_cli). This check reads what the program's
object files import (`nm -u`), so a call is found whatever its spelling in
the source (`::read(`, `std::getenv(`, a macro, an inline library function
such as std::this_thread::sleep_for). It is an allowed list: every symbol
that an object outside the layer imports from the C library, or from the
parts of the C++ library that reach the system (SYSTEM_PARTS: files,
directories, clocks, threads' sleeps, random devices), must be a call that
reaches no kernel (ALLOWED, ALLOWED_CXX), or kept for that file in KEPT with
its reason and the number of references the file's object holds to it; any
other is listed with its object and the check fails.

The C library is what the compiler's libc.so.6 exports, so a call this list
has never heard of is reported, not passed. Stream input and output on the
standard descriptors (printf, fgets, std::cout), memory, strings, the
thread library's locks and waits and the curses library are not calls of
the system here. The sanitizers' and the fuzzer's instrumentation
(__asan_, __ubsan_, __sanitizer_, ...) is left out.

usage: os_imports.py --nm NM --readelf READELF --cxx CXX --compiler ID
                     --build-dir DIR --program NAME --layer PATH
                     [--expect CALL,...] OBJECT...
  --compiler the compiler's id and build type ("GNU RelWithDebInfo",
           "Clang Debug"): how many references an object holds to a kept
           call depends on both.
  --layer  the OS layer's source folder (relative to the source root, as
           the objects' paths below DIR mirror it); its objects must import
           calls of the system, which shows that nm was read right.
  --expect the check must report exactly these calls (its own test)."""
import argparse
import os
import re
import subprocess
import sys

from demangled import strip_groups

# Calls of the C library that reach no kernel, by their plain names (the
# fortified and versioned forms, __printf_chk or __isoc99_sscanf, are read
# as printf and sscanf). strftime formats the broken-down time it is given;
# only its %Z looks up the time zone (files), and no format here uses it.
ALLOWED = set("""
    malloc calloc realloc free aligned_alloc posix_memalign
    memcpy memmove memset memcmp memchr memrchr memmem mempcpy bzero
    strlen strnlen strcmp strncmp strcasecmp strncasecmp strcpy strncpy stpcpy stpncpy strcat
    strncat strchr strrchr strstr strcasestr strspn strcspn strpbrk strtok strtok_r strdup
    strndup strerror strerror_r strcoll strxfrm
    wcslen wcscmp wcsncmp wcscpy wcsncpy wcschr wmemcpy wmemmove wmemset wmemcmp
    mbstowcs wcstombs mbsrtowcs wcsrtombs mbrtowc wcrtomb mbtowc wctomb mbrlen mblen btowc wctob
    strtol strtoul strtoll strtoull strtod strtof strtold atoi atol atoll atof sscanf vsscanf
    snprintf vsnprintf sprintf vsprintf
    isalnum isalpha isdigit isxdigit isspace isprint isupper islower ispunct iscntrl isgraph
    isblank tolower toupper iswprint iswspace towlower towupper
    __ctype_b_loc __ctype_tolower_loc __ctype_toupper_loc
    printf vprintf fprintf vfprintf dprintf puts fputs fputc putc putchar fwrite fflush perror
    ferror clearerr feof fgets fgetc getc getchar getline getdelim ungetc fileno
    stdin stdout stderr
    gmtime gmtime_r timegm difftime strftime
    qsort bsearch abs labs llabs div ldiv
    rand srand rand_r random srandom
    regcomp regexec regfree regerror
    pthread_mutex_init pthread_mutex_destroy pthread_mutex_lock pthread_mutex_trylock
    pthread_mutex_unlock pthread_mutexattr_init pthread_mutexattr_destroy
    pthread_mutexattr_settype pthread_cond_init pthread_cond_destroy pthread_cond_wait
    pthread_cond_timedwait pthread_cond_clockwait pthread_cond_signal pthread_cond_broadcast
    pthread_once pthread_key_create pthread_key_delete pthread_getspecific pthread_setspecific
    pthread_self pthread_equal
    __errno_location __cxa_atexit __cxa_finalize __cxa_thread_atexit_impl __stack_chk_fail
    __libc_single_threaded
""".split())

# The parts of the C++ library that reach the system. What they hold is a
# call of the system unless ALLOWED_CXX says it is not.
FILE_STREAM = re.compile(r"^std::(basic_(i|o)?fstream|basic_filebuf|__basic_file)\b")
SYSTEM_PARTS = re.compile(r"^std::(filesystem::|chrono::|this_thread::|random_device\b)|" +
                          FILE_STREAM.pattern)
# Their members that reach no kernel: a path's arithmetic and the error a
# file-system call throws.
ALLOWED_CXX = re.compile(r"^std::filesystem::(path|filesystem_error)$")

# The entities that compilers emit beside a class or a variable.
ENTITY_PREFIX = re.compile(
    r"^(vtable for |VTT for |typeinfo for |typeinfo name for |guard variable for |"
    r"construction vtable for .*-in-|non-virtual thunk to |virtual thunk to )")

# Instrumentation of the sanitizer and fuzzer builds.
INSTRUMENTATION = ("__asan_", "__ubsan_", "__sanitizer_", "__tsan_", "__msan_", "__lsan_",
                   "__sancov_", "__hwasan_")

# Calls each program keeps outside its OS layer: (source file, call) with
# the reason and, for each compiler and build type, how many references to
# the call the file's object holds, so that a second call of the kind in the
# same file is reported too. A kept call that no object imports any more,
# or a count that changed, fails the check: the list only holds what is
# there. With a compiler the entry does not name, the count is not checked.
KEPT = {
    "ubocli": {
        ("ubocli/cli/process.cpp", "exit"): {
            "why": "ExitCli ends the process (the status of every orderly exit): the program's "
                   "own end, with nothing for an emulated seam to stand in for",
            "refs": {"GNU RelWithDebInfo": 1, "Clang Debug": 1},
        },
        ("ubocli/cli/interpreter.cpp", "std::chrono::steady_clock::now"): {
            "why": "the output lock's timed wait between the program's own threads (a condition "
                   "variable's deadline): thread synchronisation stays the system's own, as the "
                   "seam's interface says, and a virtual clock must not end it early",
            "refs": {"GNU RelWithDebInfo": 4, "Clang Debug": 3},
        },
    },
    "vk_cli": {
        ("vk_cli/shell/shell_input.cpp", "std::basic_filebuf"): {
            "why": "the command file of -f is the user's own file at the path the user gave, in "
                   "the emulated program too (whose seam would look for it in the sandbox)",
            "refs": {"GNU RelWithDebInfo": 16, "Clang Debug": 8},
        },
        ("vk_cli/shell/shell_input.cpp", "std::filesystem::status"): {
            "why": "the same command file: a directory is refused as no command file",
            "refs": {"GNU RelWithDebInfo": 1, "Clang Debug": 1},
        },
    },
    "planted": {
        ("tests/layout/planted_calls.cpp", "exit"): {
            "why": "the check's own test: kept once, called twice",
            "refs": {"GNU RelWithDebInfo": 1, "GNU Debug": 1, "Clang Debug": 1},
        },
    },
}


def c_library(cxx, nm):
    """The names the compiler's C library exports."""
    path = subprocess.run([cxx, "-print-file-name=libc.so.6"], capture_output=True, text=True,
                          check=True).stdout.strip()
    if not os.path.isabs(path):
        sys.exit(f"os_imports: {cxx} does not know where libc.so.6 is")
    out = subprocess.run([nm, "-D", "--defined-only", path], capture_output=True, text=True)
    names = {line.split()[-1].split("@")[0] for line in out.stdout.splitlines()
             if len(line.split()) == 3 and line.split()[1] != "A"}
    if out.returncode != 0 or len(names) < 1000:
        sys.exit(f"os_imports: only {len(names)} names read from {path} with {nm}")
    return names


def imports(nm, objects):
    """(object, mangled, demangled) of every undefined symbol of the objects."""
    def run(*flags):
        # Unsorted, so that the two listings stand in the same order.
        out = subprocess.run([nm, "-u", "-A", "-p", *flags] + objects, capture_output=True,
                             text=True)
        if out.returncode != 0:
            sys.exit(f"os_imports: {nm} failed:\n{out.stderr}")
        found = []
        for line in out.stdout.splitlines():
            m = re.match(r"^(.*?):\s+(?:[0-9a-fA-F]+\s+)?[Uw] (.+)$", line)
            if m:
                found.append((m.group(1), m.group(2).strip()))
        return found
    plain, demangled = run(), run("-C")
    if [o for o, _ in plain] != [o for o, _ in demangled]:
        sys.exit(f"os_imports: {nm} listed the symbols in two orders")
    return [(o, m, d) for (o, m), (_, d) in zip(plain, demangled)]


def cxx_name(symbol):
    """std::filesystem::__cxx11::directory_iterator::directory_iterator(...)
    -> std::filesystem::directory_iterator::directory_iterator"""
    name = ENTITY_PREFIX.sub("", symbol)
    name = strip_groups(strip_groups(name, "(", ")"), "<", ">")
    name = re.sub(r"\[abi:\w+\]|\b__cxx11::|\b_V2::", "", name)
    return name.split()[-1] if name.split() else name


def part_name(name):
    """The name a call of SYSTEM_PARTS is reported by: the class or the
    function below the part's namespace (a clock with its now); every file
    stream by the file buffer it holds.
    std::filesystem::directory_iterator::operator++ ->
    std::filesystem::directory_iterator"""
    if FILE_STREAM.match(name):
        return "std::basic_filebuf"
    m = re.match(r"^(std::(?:filesystem::|chrono::|this_thread::)?\w+)(::now\b)?", name)
    return m.group(1) + (m.group(2) or "")


def call_of(symbol, libc):
    """The call of the system a symbol stands for, or None."""
    if symbol.startswith(INSTRUMENTATION):
        return None
    if "(" in symbol or ":" in symbol or " " in symbol:
        name = cxx_name(symbol)
        if not SYSTEM_PARTS.match(name):
            return None
        name = part_name(name)
        return None if ALLOWED_CXX.match(name) else name
    name = symbol.split("@")[0]
    if name not in libc:
        return None  # another library's, or the program's own
    # The fortified and versioned forms: __read_chk, __isoc99_sscanf.
    bare = re.sub(r"_chk$", "", re.sub(r"^__(isoc\d+_)?(?=[a-z])", "", name))
    plain = bare if bare in libc else name
    return None if plain in ALLOWED else plain


def references(readelf, obj, symbols):
    """How many references the object's code and data hold to the symbols
    (mangled names): its relocations outside the debug and unwind tables."""
    out = subprocess.run([readelf, "-rW", obj], capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"os_imports: {readelf} failed on {obj}:\n{out.stderr}")
    count, counted = 0, True
    for line in out.stdout.splitlines():
        m = re.match(r"^Relocation section '([^']+)'", line)
        if m:
            counted = not re.match(r"^\.rela?\.(debug|eh_frame)", m.group(1))
            continue
        fields = line.split()
        if counted and len(fields) >= 5 and re.fullmatch(r"[0-9a-f]+", fields[0]):
            if fields[4] in symbols:
                count += 1
    return count


def source_of(obj, build_dir):
    """ubocli/CMakeFiles/ubo_api.dir/api/x.cpp.o -> ubocli/api/x.cpp"""
    path = obj[len(build_dir) + 1:] if obj.startswith(build_dir + "/") else obj
    path = os.path.normpath(re.sub(r"CMakeFiles/[^/]+\.dir/", "", path))
    return re.sub(r"\.(o|obj)$", "", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", required=True)
    ap.add_argument("--readelf", required=True)
    ap.add_argument("--cxx", required=True)
    ap.add_argument("--compiler", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--program", required=True, choices=sorted(KEPT))
    ap.add_argument("--layer", required=True)
    ap.add_argument("--expect")
    ap.add_argument("objects", nargs="+")
    args = ap.parse_args()
    build_dir = args.build_dir.rstrip("/")
    layer = args.layer.rstrip("/") + "/"
    libc = c_library(args.cxx, args.nm)
    objects = [o for part in args.objects for o in part.split(";") if o.endswith((".o", ".obj"))]
    if not objects:
        sys.exit("os_imports: no object files given")

    in_layer = 0
    found = {}  # (source, call) -> (object, {mangled symbol})
    for obj, mangled, symbol in imports(args.nm, objects):
        call = call_of(symbol, libc)
        if call is None:
            continue
        source = source_of(obj, build_dir)
        if source.startswith(layer):
            in_layer += 1
            continue
        found.setdefault((source, call), (obj, set()))[1].add(mangled)
    if in_layer == 0:
        print(f"the OS layer {layer} imports no call of the system: are its objects given and "
              f"does {args.nm} read them?")
        return 1

    kept = KEPT[args.program]
    reported = set()
    findings = 0
    for (source, call), (obj, symbols) in sorted(found.items()):
        entry = kept.get((source, call))
        if entry is None:
            print(f"{source}: {call} outside {layer} (imported by {obj})")
            reported.add(call)
            findings += 1
            continue
        want = entry["refs"].get(args.compiler)
        if want is not None:
            got = references(args.readelf, obj, symbols)
            if got != want:
                print(f"{source}: {call} is kept with {want} references, its object holds {got} "
                      f"(with {args.compiler}): a call added or taken out, or KEPT to update")
                reported.add(call)
                findings += 1
    for source, call in sorted(kept):
        if (source, call) not in found:
            print(f"{source}: {call} is kept but no longer called: take it out of KEPT")
            reported.add(call)
            findings += 1

    if args.expect is not None:
        want = set(args.expect.split(","))
        if reported != want:
            print(f"expected exactly {sorted(want)}")
            print(f"reported {sorted(reported)}")
            return 1
        print(f"reported the {len(want)} calls planted")
        return 0
    if findings:
        print(f"{findings} calls of the system outside {layer}")
        return 1
    print(f"no call of the system outside {layer} but the {len(kept)} kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
