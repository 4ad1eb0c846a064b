# The unit tests that start threads or a second process, as
# "<program>:<regular expression over the test's name>". They carry the
# ctest label "threads"; scripts/stress.sh repeats them on two cores.
set(RAID_THREAD_TESTS
    # Opening a local adapter starts its adapter-event thread: nearly every
    # fixture of the library and of the command interpreter does.
    "test_ubo_api:.*"
    "test_ubo_cli:.*"
    # Semaphores, mutexes, the debug log and the adapter lock between
    # threads and processes; signals sent to a child.
    "test_ubo_os:^(MutexTest|MutexDestroy|MutexIds|SemaTest|DebugLogTest|AdapterLockTest|Signals)\\."
    # The real seam; two appenders of one event store, one of them held up
    # on its standard error, the other bounded by a guard thread.
    "test_ubo_linux_seam:^(LinuxSeam\\.|RealStore\\.AStandardErrorNobodyReads)"
    # Two processes on one sandbox; requests from several threads; the
    # virtual clock against a running thread.
    "test_emu_ubo:^(SandboxTest|RequestTest|VirtualClock)\\."
    "test_emu:^Scenarios\\."
    "test_drovan_emulated:^(Stores\\.|StoreNames\\.AStandardErrorNobodyReads)"
    "test_drovan_library:^LibraryTest\\.")

# The transcripts whose sessions start an adapter-event thread (an `open` of a
# family-B adapter starts it; a Drovan open starts its own): every ubocli
# transcript but those named here. They carry the ctest label "sessions";
# scripts/test.sh runs them once in the tsan tree, where a report of
# ThreadSanitizer from any program they start fails them.
set(RAID_SESSION_TRANSCRIPTS "^ubocli/")
set(RAID_SESSION_TRANSCRIPTS_LEFT_OUT
    # They open no adapter.
    history_size remote_mail start terminal terminal_meta
    # They run vk_cli-emu as well, which the tsan tree does not build.
    fail_after_values number_fields_as_text scenario_load_checks shared_sandbox
    # Its runs of every request under faults take 27 minutes there on two
    # loaded cores: more than the stage can carry.
    fault_sweep)
# The programs those transcripts run.
set(RAID_SESSION_PROGRAMS ubocli-emu ubocli wait_for_text)
