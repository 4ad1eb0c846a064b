"""The fake sweep (fake_sweep.py) with the program's starts counted: how
many runs the sweep of a table starts and how many of them keep the
sanitizer's leak check at exit (those without the --lean-env setting).

    sweep_starts.py TABLE [fault_sweep options]

The fake program's runs take the lean setting FAKE_LEAN=1. Prints the
sweep's table, then the starts by what they were for.
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import fake_sweep  # noqa: E402
import sweep_runs  # noqa: E402


def main(argv):
    starts = {}
    fake = fake_sweep.fake_run

    def counted(args, env=None, **kw):
        what = "lean" if env.get("FAKE_LEAN") == "1" else "with the leak check"
        starts[what] = starts.get(what, 0) + 1
        return fake(args, env=env, **kw)

    fake_sweep.fake_run = counted
    status = fake_sweep.main(argv + ["--lean-env", "FAKE_LEAN=1"])
    # fake_sweep.main put its program in place of subprocess.run.
    assert sweep_runs.subprocess.run is counted
    print(f"program starts: {sum(starts.values())}, "
          f"{starts.get('with the leak check', 0)} with the leak check")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
