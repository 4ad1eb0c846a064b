#!/usr/bin/env bash
# Runs one transcript in the ThreadSanitizer tree: every program it starts
# writes its sanitizer reports to files of a directory of its own (not to
# standard error, which a transcript may swallow or filter), and any report
# there fails the test, whatever the transcript made of the program's exit.
#   tsan_transcript.sh REPORT_DIR COMMAND...
set -u
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir" || exit 1
export TSAN_OPTIONS="exitcode=66 second_deadlock_stack=1 log_path=$dir/report"
"$@"
status=$?
reports=("$dir"/report.*)
if [ -e "${reports[0]}" ]; then
    for r in "${reports[@]}"; do
        echo "=== ThreadSanitizer report of a program the transcript ran: $r"
        cat "$r"
    done
    exit 1
fi
exit $status
