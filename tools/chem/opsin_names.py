#!/usr/bin/python3
"""Checks the systematic names of the engine against a name parser: the
one-fragment, uncharged molecules with at most two rings of rdkit-data's
first_5K.smi, zim.100.txt, cdk2.smi and ChEMBL_11265_actives.smi are named
by the console (IupacName through "test filter"), the names are parsed by
OPSIN (Debian libopsin-java) and the structures it gives back are compared
with the input by the comparison peer's canonical SMILES (python3-rdkit,
stereo left out: the names carry none).

Prints the counts and the shares (named, parsed of named, same structure of
parsed) and, with "-v", every name that is not parsed or gives another
structure. Exit status 0 when the shares reach 40 %, 70 % and 95 %.

Usage: opsin_names.py [-v] [path/to/vkb]   (default build/vkb)
"""
import os
import subprocess
import sys
import tempfile

from rdkit import Chem, RDLogger

RDLogger.DisableLog("rdApp.*")

DATA = "/usr/share/RDKit"
SETS = [  # path, SMILES column, header line
    (DATA + "/Data/NCI/first_5K.smi", 0, False),
    (DATA + "/Contrib/SA_Score/data/zim.100.txt", 0, True),
    (DATA + "/Contrib/Fastcluster/cdk2.smi", 1, False),
    (DATA + "/Contrib/fraggle/data/ChEMBL_11265_actives.smi", 0, False),
]
OPSIN = "/usr/share/java/opsin-cli.jar"


def corpus():
    out = []
    for path, column, header in SETS:
        if not os.path.exists(path):
            sys.exit("missing %s (Debian package rdkit-data)" % path)
        with open(path) as f:
            lines = f.read().splitlines()
        for line in lines[1:] if header else lines:
            fields = line.split()
            if len(fields) <= column:
                continue
            smi = fields[column]
            m = Chem.MolFromSmiles(smi)
            if m is None or "'" in smi or '"' in smi or "\\" in smi:
                continue
            if len(Chem.GetMolFrags(m)) != 1:
                continue
            if any(a.GetFormalCharge() for a in m.GetAtoms()):
                continue
            if m.GetRingInfo().NumRings() > 2:
                continue
            out.append(smi)
    return out


def canonical(smi):
    m = Chem.MolFromSmiles(smi) if smi else None
    if m is None:
        return None
    Chem.RemoveStereochemistry(m)
    return Chem.MolToSmiles(m)


def names(vkb, smiles):
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "names.vk")
        with open(script, "w") as f:
            for s in smiles:
                f.write("test filter \"IupacName('%s')\"\n" % s)
        r = subprocess.run([vkb, script], capture_output=True, text=True, timeout=600)
    lines = r.stdout.split("\n")
    if len(lines) < len(smiles):
        sys.exit("the console printed %d lines for %d molecules:\n%s" %
                 (len(lines), len(smiles), r.stderr[:2000]))
    return lines[: len(smiles)]


def parse(named):
    if not os.path.exists(OPSIN):
        sys.exit("missing %s (Debian package libopsin-java)" % OPSIN)
    r = subprocess.run(["java", "-jar", OPSIN, "-osmi"], input="\n".join(named) + "\n",
                       capture_output=True, text=True, timeout=600)
    out = r.stdout.split("\n")
    return (out + [""] * len(named))[: len(named)]


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    vkb = args[0] if args else "build/vkb"
    smiles = corpus()
    got = names(vkb, smiles)
    pairs = [(s, n) for s, n in zip(smiles, got) if n]
    parsed = parse([n for _, n in pairs])
    n_parsed = n_same = 0
    for (s, n), p in zip(pairs, parsed):
        if not p.strip():
            if verbose:
                print("unparsed\t%s\t%s" % (s, n))
            continue
        n_parsed += 1
        if canonical(p) == canonical(s):
            n_same += 1
        elif verbose:
            print("other\t%s\t%s\t%s" % (s, n, p))
    total = len(smiles)
    share = lambda a, b: 100.0 * a / b if b else 0.0
    print("molecules %d, named %d (%.1f %%), parsed %d (%.1f %% of named), "
          "same structure %d (%.1f %% of parsed)" %
          (total, len(pairs), share(len(pairs), total), n_parsed, share(n_parsed, len(pairs)),
           n_same, share(n_same, n_parsed)))
    ok = (share(len(pairs), total) >= 40 and share(n_parsed, len(pairs)) >= 70 and
          share(n_same, n_parsed) >= 95)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
