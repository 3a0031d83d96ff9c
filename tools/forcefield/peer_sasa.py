#!/usr/bin/python3
"""Prints the total solvent-accessible area (A^2) that the comparison peer
(Debian freesasa, Shrake-Rupley) finds for a PDB file, one thread, with
POINTS test points per atom:

    total <area>

With --radius-from-occupancy the atoms' radii (without the probe) are read
from the occupancy columns, so that the peer measures the same spheres as
the caller; otherwise the peer's own radii are used. HETATM records and
hydrogens are left out, as the peer does by default.
Usage: peer_sasa.py FILE POINTS [PROBE] [--radius-from-occupancy]
"""
import re
import shutil
import subprocess
import sys


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    if len(args) < 2 or any(f != "--radius-from-occupancy" for f in flags):
        sys.stderr.write(__doc__)
        return 2
    program = shutil.which("freesasa")
    if not program:
        sys.stderr.write("freesasa is not installed\n")
        return 2
    probe = args[2] if len(args) > 2 else "1.4"
    command = [program, "--shrake-rupley", "--resolution=" + args[1], "--n-threads=1",
               "--probe-radius=" + probe, "--no-warnings"] + flags + [args[0]]
    run = subprocess.run(command, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        return 1
    found = re.search(r"^Total\s*:\s*([0-9.eE+-]+)", run.stdout, re.M)
    if not found:
        sys.stderr.write("no total in the peer's output\n")
        return 1
    print("total %s" % found.group(1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
