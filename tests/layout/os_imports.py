#!/usr/bin/env python3
"""A program reaches the system only through its OS layer (ubocli/os/ for
ubocli, vk_cli/access/os/ for vk_cli). This check reads what the program's
object files import (`nm -u`), so a call is found whatever its spelling in
the source (`::read(`, `std::getenv(`, a macro, an inline library function
such as std::this_thread::sleep_for): every object outside the layer that
imports a call of the system below is listed with the call, and the check
fails, unless the call is kept for that file in KEPT with its reason.

The calls of the system:
- every C library function named as a system call of this machine (the
  SYS_ names of <sys/syscall.h>, asked of the compiler): files, descriptors,
  the driver's requests, processes, the clock, sleeping and signals;
- the C library's own names for calls that reach the kernel, the clock,
  signals and the environment (EXTRA);
- the C++ library's ones (CXX_CALLS): clocks, sleeps, file streams and
  the file system.
Stream output to the standard descriptors (printf, fputs, std::cout),
memory, strings, thread-library mutexes and the curses library are not
calls of the system here. The sanitizers' and the fuzzer's instrumentation
(__asan_, __ubsan_, __sanitizer_, ...) is left out.

usage: os_imports.py --nm NM --cxx CXX --build-dir DIR --program NAME
                     --layer PATH [--expect CALL,...] OBJECT...
  --layer  the OS layer's source folder (relative to the source root, as
           the objects' paths below DIR mirror it); its objects must import
           calls of the system, which shows that nm was read right.
  --expect the check must find exactly these calls (its own test)."""
import argparse
import os
import re
import subprocess
import sys

# The C library's calls that reach the kernel, the clock, signals and the
# environment under names that are not a system call's.
EXTRA = """
    open64 openat64 creat64 fopen fopen64 freopen freopen64 fdopen tmpfile tmpfile64 tmpnam
    mkstemp mkstemp64 mkostemp mkdtemp remove realpath opendir fdopendir readdir readdir64
    readdir_r scandir scandir64 closedir glob ftw nftw dlopen
    stat64 lstat64 fstat64 fstatat64 xstat lxstat fxstat xstat64 lxstat64 fxstat64 statx
    lseek64 pread64 pwrite64 truncate64 ftruncate64 fcntl64 posix_fallocate lockf lockf64
    system popen pclose execl execlp execle execv execvp execvpe posix_spawn posix_spawnp
    daemon wait waitpid syscall
    gethostname getdomainname getlogin getpwuid getpwnam getgrgid getgrnam isatty ttyname
    ttyname_r tcgetattr tcsetattr tcflush tcdrain tcsendbreak ptsname getpagesize
    clock clock_gettime gettimeofday ftime localtime localtime_r mktime timelocal tzset ctime
    ctime_r sleep usleep
    signal sigaction sigprocmask sigsuspend sigpending sigwait sigwaitinfo sigtimedwait
    sigqueue raise killpg abort bsd_signal sysv_signal sigset sighold sigrelse sigignore
    siginterrupt pthread_kill pthread_sigmask
    getenv secure_getenv setenv unsetenv putenv clearenv environ
""".split()

# C++ library functions (demangled) that do the same, each with the name the
# check reports it by. Constructors, destructors and path arithmetic are not
# calls: the opening of a stream and the file system's queries are.
CXX_CALLS = [(re.compile(p), name) for p, name in (
    (r"^std::this_thread::__sleep_for\(", "std::this_thread::sleep_for"),
    (r"^std::this_thread::__sleep_until\(", "std::this_thread::sleep_until"),
    (r"^std::chrono::(_V2::)?system_clock::now\(", "std::chrono::system_clock::now"),
    (r"^std::chrono::(_V2::)?steady_clock::now\(", "std::chrono::steady_clock::now"),
    (r"^std::filesystem::(__cxx11::)?(?!path::)(?!filesystem_error::)\w+\(", "std::filesystem"),
    (r"^std::basic_filebuf<.*>::open\(", "std::basic_fstream::open"),
    (r"^std::__basic_file<.*>::(sys_)?open\(", "std::basic_fstream::open"),
    (r"^std::basic_(i|o)?fstream<.*>::(basic_\w*fstream\((char const\*|std::__cxx11::basic_string|"
     r"std::filesystem)|open\()", "std::basic_fstream::open"),
    (r"^std::random_device::", "std::random_device"),
)]

# Instrumentation of the sanitizer and fuzzer builds.
INSTRUMENTATION = ("__asan_", "__ubsan_", "__sanitizer_", "__tsan_", "__msan_", "__lsan_",
                   "__sancov_", "__hwasan_")

# Calls each program keeps outside its OS layer: (source file, call) with
# the reason. A kept call that no object imports any more fails the check
# too, so that the list only holds what is there.
KEPT = {
    "ubocli": {
        ("ubocli/cli/process.cpp", "exit"):
            "ExitCli ends the process (the status of every orderly exit): the program's own "
            "end, with nothing for an emulated seam to stand in for",
        ("ubocli/cli/interpreter.cpp", "std::chrono::steady_clock::now"):
            "the output lock's timed wait between the program's own threads (a condition "
            "variable's deadline): thread synchronisation stays the system's own, as the "
            "seam's interface says, and a virtual clock must not end it early",
    },
    "vk_cli": {
        ("vk_cli/shell/shell_input.cpp", "std::basic_fstream::open"):
            "the command file of -f is the user's own file at the path the user gave, in the "
            "emulated program too (whose seam would look for it in the sandbox)",
        ("vk_cli/shell/shell_input.cpp", "std::filesystem"):
            "the same command file: a directory is refused as no command file",
    },
    "planted": {},
}


def system_call_names(cxx):
    """The SYS_ names of <sys/syscall.h> as this compiler sees them."""
    out = subprocess.run([cxx, "-E", "-dM", "-x", "c++", "-"], input="#include <sys/syscall.h>\n",
                         capture_output=True, text=True, check=True).stdout
    names = set(re.findall(r"^#define SYS_(\w+) ", out, re.M))
    if len(names) < 100:
        sys.exit(f"os_imports: only {len(names)} system call names from {cxx}")
    return names


def imports(nm, objects):
    """(object, demangled name) of every undefined symbol of the objects."""
    out = subprocess.run([nm, "-u", "-A", "-C"] + objects, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(f"os_imports: {nm} failed:\n{out.stderr}")
    found = []
    for line in out.stdout.splitlines():
        m = re.match(r"^(.*?):\s+(?:[0-9a-fA-F]+\s+)?[Uw] (.+)$", line)
        if m:
            found.append((m.group(1), m.group(2).strip()))
    return found


def call_of(symbol, calls):
    """The call of the system a symbol stands for, or None."""
    if symbol.startswith(INSTRUMENTATION):
        return None
    for pattern, name in CXX_CALLS:
        if pattern.match(symbol):
            return name
    if "(" in symbol or ":" in symbol:
        return None  # another C++ function
    name = symbol.split("@")[0]
    # The fortified and versioned forms: __read_chk, __isoc99_..., open64.
    candidates = [name]
    bare = re.sub(r"^__(isoc\d+_)?", "", name)
    bare = re.sub(r"_chk$", "", bare)
    candidates += [bare, re.sub(r"64$", "", bare)]
    for c in candidates:
        if c in calls:
            return c
    return None


def source_of(obj, build_dir):
    """ubocli/CMakeFiles/ubo_api.dir/api/x.cpp.o -> ubocli/api/x.cpp"""
    path = obj[len(build_dir) + 1:] if obj.startswith(build_dir + "/") else obj
    path = os.path.normpath(re.sub(r"CMakeFiles/[^/]+\.dir/", "", path))
    return re.sub(r"\.(o|obj)$", "", path)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--nm", required=True)
    ap.add_argument("--cxx", required=True)
    ap.add_argument("--build-dir", required=True)
    ap.add_argument("--program", required=True, choices=sorted(KEPT))
    ap.add_argument("--layer", required=True)
    ap.add_argument("--expect")
    ap.add_argument("objects", nargs="+")
    args = ap.parse_args()
    build_dir = args.build_dir.rstrip("/")
    layer = args.layer.rstrip("/") + "/"
    calls = system_call_names(args.cxx) | set(EXTRA)
    objects = [o for part in args.objects for o in part.split(";") if o.endswith((".o", ".obj"))]
    if not objects:
        sys.exit("os_imports: no object files given")

    in_layer = 0
    found = {}  # (source, call) -> count
    for obj, symbol in imports(args.nm, objects):
        call = call_of(symbol, calls)
        if call is None:
            continue
        source = source_of(obj, build_dir)
        if source.startswith(layer):
            in_layer += 1
            continue
        found[(source, call)] = found.get((source, call), 0) + 1
    if in_layer == 0:
        print(f"the OS layer {layer} imports no call of the system: are its objects given and "
              f"does {args.nm} read them?")
        return 1

    kept = KEPT[args.program]
    bad = 0
    for source, call in sorted(found):
        if (source, call) in kept:
            continue
        print(f"{source}: {call} outside {layer}")
        bad += 1
    for source, call in sorted(kept):
        if (source, call) not in found:
            print(f"{source}: {call} is kept but no longer called: take it out of KEPT")
            bad += 1

    if args.expect is not None:
        want = set(args.expect.split(","))
        got = {call for _, call in found}
        if got != want:
            print(f"expected exactly {sorted(want)}")
            print(f"found {sorted(got)}")
            return 1
        print(f"found the {len(want)} calls planted")
        return 0
    if bad:
        print(f"{bad} calls of the system outside {layer}")
        return 1
    print(f"no call of the system outside {layer} but the {len(kept)} kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
