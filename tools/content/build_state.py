"""What the content scripts share: the state file that remembers what was made, and the end
of a run (messages, exit code, stamp file)."""
import json
import os
import sys


def load_state(path):
    """The remembered keys by output name; empty when the file is missing or damaged."""
    try:
        with open(path, encoding="utf-8") as f:
            state = json.load(f)
        return state if isinstance(state, dict) else {}
    except (OSError, ValueError):
        return {}


def save_state(path, state):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(state, f, indent=0, sort_keys=True)


def finish(prefix, failures, summary, stamp, count):
    """Reports the run; the stamp is written only when everything was made."""
    for msg in failures:
        print(f"{prefix}: {msg}", file=sys.stderr)
    if failures:
        return 1
    print(f"{prefix}: {summary}")
    if stamp:
        with open(stamp, "w") as f:
            f.write(f"{count}\n")
    return 0
