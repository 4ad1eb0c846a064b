What the fault sweep (tests/tools/fault_sweep.py) starts, counted on the
fake program of its self-test (tests/tools/fake_sweep.py, run inside the
runner's process): in the sanitizer tree each start of an emulated program
pays the sanitizer's start, and one that keeps the leak check at exit pays
about as much again. Each row's fault-free run keeps the leak check, since
its standard error is judged; every other run takes the --lean-env
settings: the faulted runs, the fresh listings, the --prepare run and the
fault-free runs of a row's shorter sessions, whose trace and machine alone
are read. Rows of a machine that start with the same shorter session
share its run, and runs that left the same machine share a fresh listing,
also when they run at once (--jobs 2).

Here: the preparation, a fault-free run per row, one run of `list` (the
session before the last command of the second and third rows, and the one
before the delete of the sequence), the sequence's session up to its
delete, 13 faulted runs and one fresh listing (every faulted run of the
sequence left its containers as they were, or the fault-free run's).

  $ echo '{"containers": ["a", "b"]}' > fake.json
  $ cat > starts.table <<'EOF'
  > machine fake fake.json
  > read 'list'
  > read-last 'list : list'
  > change-last 'list : delete 0'
  > sequence 'list : delete 1 : list'
  > change 'delete 0'
  > EOF
  $ "${PYTHON:-python3}" "$TESTDIR/../../tools/sweep_starts.py" starts.table --prepare list --jobs 2
  machine fake
    command                      kind requests reported unchanged excepted known faulty
    'list'                       eio         2        2         0        0     0      0
    'list : list'                eio         2        2         0        0     0      0
    'list : delete 0'            eio         3        3         0        0     0      0
    'list : delete 1 : list'     eio         3        3         0        0     0      0
    'delete 0'                   eio         3        3         0        0     0      0
  program starts: 22, 5 with the leak check
