#!/usr/bin/python3
"""Runs the artwork generator into a fresh directory and checks that it writes exactly the
pictures in resources/: the same set of .png and .svg files, each identical byte for byte.

    check_generator_reproduces.py GENERATOR RESOURCES_DIR
"""

import filecmp
import os
import subprocess
import sys
import tempfile


def pictures(directory):
    return sorted(f for f in os.listdir(directory) if f.endswith((".png", ".svg")))


def main():
    generator, resources = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="sorrowmill-art-") as fresh:
        subprocess.run([sys.executable, generator, fresh], check=True)
        made, committed = pictures(fresh), pictures(resources)
        failures = []
        if made != committed:
            failures.append(f"file sets differ: generated only {sorted(set(made) - set(committed))}, "
                            f"committed only {sorted(set(committed) - set(made))}")
        for name in sorted(set(made) & set(committed)):
            if not filecmp.cmp(os.path.join(fresh, name), os.path.join(resources, name), shallow=False):
                failures.append(f"{name} differs from the committed file")
    for failure in failures:
        print(failure)
    print(f"{len(made)} pictures generated, {len(failures)} problems")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
