"""The command line of the scripts here that write a test's committed table
from what the peer (python3-rdkit) makes of its molecules:

  SCRIPT FILE           writes the table to FILE
  SCRIPT --check FILE   compares FILE with what it would write (exit 1 on
                        a difference)

A script imports this after its own check that the library is installed.
"""
import sys

from rdkit import RDLogger


def main(argv, usage, text):
    """Runs the command line argv of a table script: usage is its help,
    printed (exit 1) on any other command line, and text() makes the whole
    table, with the library's warnings off."""
    RDLogger.DisableLog("rdApp.*")
    check = len(argv) > 1 and argv[1] == "--check"
    args = argv[2:] if check else argv[1:]
    if len(args) != 1:
        sys.exit(usage)
    now = text()
    if not check:
        with open(args[0], "w") as f:
            f.write(now)
        return 0
    with open(args[0]) as f:
        if f.read() != now:
            print(args[0] + " differs from what the library writes")
            return 1
    return 0
