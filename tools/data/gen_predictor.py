#!/usr/bin/env python3
"""Writes the secondary-structure predictor's training file vekdssp.dat.

    gen_predictor.py --build BUILD [--out DIR] [--work DIR]

BUILD is a build folder holding the console `vkb` and the tuning tool
`prdtune`; without it the script exits with 77 (nothing can be made).

Sources: the protein chains of the PDB entries of Debian's
python3-prody-tests, pymol-data, theseus-examples, emboss-test and
python3-pdbfixer (found with dpkg -L; mmCIF files are not read), with the
states of our own assignment: the console reads each entry, runs
`assign sstructure` and prints per molecule its residue names and codes.
The codes G, H, I become H, E and B become E, every other code C.

The file, section by section:
- database: NM/SQ/SS entries of distinct chains (at most 1000). A chain is
  dropped when it shares more than 12 six-residue words (counted as the
  predictor's homology test counts them) with a chain kept before it or
  with one of the test chains 2hhb A, 1ubi A, 1hpv A and 3ldh_A A, which
  stay out of every table.
- Bridge1, Bridge2 (antiparallel), Bridge3 (parallel), Alpha (i, i + 4):
  pair counts of the database chains. The assignment does not report
  bridge partners, so they come from C-alpha geometry: two strand
  residues of different strand runs (at least 3 apart in sequence) pair
  when the second is the residue of its run closest to the first and lies
  within 6 A; the pair is antiparallel when the runs' local directions
  (CA(i+1) - CA(i-1)) point against each other. Along an antiparallel
  ladder hydrogen-bonded pairs (Bridge1) and non-hydrogen-bonded pairs
  (Bridge2) alternate; the phase of each ladder follows the majority of
  its pairs' C-alpha distances (the non-bonded pair is the closer one,
  below 5 A). Bridge pairs are counted in both orders;
  Alpha counts residue i before i + 4 when i ... i + 4 are helix. Each
  matrix holds log-odds against the database composition, r = (n + 20) /
  (e + 20) with e the expected count (the pseudo-counts shrink the rare
  pairs toward the composition), written as exp(mid + k ln r): the
  reader's ln then centres the values in its range ([-8, -2.5] bridges,
  [-8, 0] Alpha) and k spreads the 95th percentile of |ln r| over half of
  it.
- MbrMat: per window position c (0 ... 12) the BLOSUM62 distance
  (B(a,a) + B(b,b)) / 2 - B(a,b) + 0.01 (emboss-data's EBLOSUM62) divided by
  10 and weighted by 1 / (1 + |c - 6| / 3), the centre heaviest.
- thresholds and the RS/RM reliability table: `prdtune` profiles every
  database chain with the predictor's own routines, in five folds whose
  candidate files leave the fold's chains out of the database and the
  pair counts (whole families of chains sharing two or more six-residue
  words go into one fold), then searches the thresholds, each chain
  weighted by 1 / its family's size, and bins the reliability.
"""

import argparse
import gzip
import math
import os
import shutil
import subprocess
import sys
import tempfile

PACKAGES = ["python3-prody-tests", "pymol-data", "theseus-examples", "emboss-test", "python3-pdbfixer"]
BLOSUM = "/usr/share/EMBOSS/data/EBLOSUM62"
AA = "ARNDCQEGHILKMFPSTWYV"
THREE = {
    "ala": "A", "arg": "R", "asn": "N", "asp": "D", "cys": "C", "gln": "Q", "glu": "E", "gly": "G",
    "his": "H", "ile": "I", "leu": "L", "lys": "K", "met": "M", "phe": "F", "pro": "P", "ser": "S",
    "thr": "T", "trp": "W", "tyr": "Y", "val": "V",
}
# The chains kept out of the tables: (file name, molecule name).
TEST_CHAINS = [("2hhb.ent", "a"), ("pdb1ubi.pdb", "a"), ("1hpv.pdb", "a"), ("3ldh_A.pdb.gz", "a")]
MAX_ENTRIES = 1000
MIN_LENGTH = 30
FOLDS = 5
BRIDGE_SPREAD = 1.75  # half of the bridge matrices' ln range taken by the 95th percentile of |ln r|
ALPHA_SPREAD = 4.0    # the same for Alpha
PSEUDO = 20.0         # pseudo-count of the log-odds: shrinks rare pairs toward the composition


def state3(code):
    return "H" if code in "GHI" else "E" if code in "EB" else "C"


def entry_files():
    """The PDB files of the source packages in a fixed order."""
    files = []
    for package in PACKAGES:
        try:
            listing = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True, check=True).stdout
        except (OSError, subprocess.CalledProcessError):
            return None
        for path in sorted(listing.split()):
            low = path.lower()
            if low.endswith((".pdb", ".ent", ".pdb.gz", ".ent.gz")) and os.path.isfile(path):
                files.append(path)
    return files


def read_text(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", errors="replace") as f:
        return f.read()


def ca_traces(text):
    """Per chain identifier: the amino-acid residues of the first model (first
    alternate) in file order as (one-letter code, CA position or None)."""
    chains = {}
    seen = set()
    for line in text.splitlines():
        if line.startswith("ENDMDL"):
            break
        if not line.startswith(("ATOM  ", "HETATM")) or len(line) < 54:
            continue
        if line[16] not in " A":
            continue
        name = line[17:20].strip().lower()
        if name not in THREE:
            continue
        key = (line[21], line[22:27])
        residues = chains.setdefault(line[21], [])
        if key not in seen:
            seen.add(key)
            residues.append([THREE[name], None])
        if line[12:16].strip() == "CA":
            try:
                residues[-1][1] = (float(line[30:38]), float(line[38:46]), float(line[46:54]))
            except ValueError:
                pass
    return chains


def run_console(vkb, script, work):
    path = os.path.join(work, "run.vkb")
    with open(path, "w") as f:
        f.write(script)
    done = subprocess.run([vkb, path], capture_output=True, text=True, errors="replace", cwd=work)
    return done.stdout.splitlines()


def marked(lines, mark):
    """The lines following each line that reads mark."""
    out = []
    for i, line in enumerate(lines):
        if line.strip() == mark and i + 1 < len(lines):
            out.append(lines[i + 1].strip())
    return out


def console_chains(vkb, path, text, traces, work):
    """The protein molecules of one entry as (molecule, sequence, codes),
    read and assigned by the console. Only molecules named after a chain of
    at least MIN_LENGTH amino acids are asked for (the first ten molecules
    when such a chain has a blank identifier), not the waters and ligands."""
    local = os.path.join(work, "entry.pdb")
    with open(local, "w") as f:
        f.write(text)
    head = 'set l_warn off\nread pdb "entry.pdb" mute\n'
    names = marked(run_console(vkb, head + 'print "@@"\nprint Name(a_entry.*)\n', work), "@@")
    long_chains = {c for c, r in traces.items() if len(r) >= MIN_LENGTH}
    molecules = [m for k, m in enumerate(names[0].split() if names else [])
                 if m.upper() in long_chains or (" " in long_chains and k < 10)]
    script = head + "assign sstructure a_entry.\n"
    for m in molecules:
        script += f'print "@@"\nprint Name(a_entry.{m}/*)\nprint "@@"\nprint Sstructure(a_entry.{m})\n'
    got = marked(run_console(vkb, script, work), "@@")
    out = []
    for k, m in enumerate(molecules):
        if 2 * k + 1 >= len(got):
            break
        residues = got[2 * k].split()
        codes = got[2 * k + 1]
        # Other groups (caps such as ace, ligands) may stand at the ends of a
        # molecule and have no code; between the ends every residue must be a
        # standard amino acid, one code each.
        first, last = 0, len(residues)
        while first < last and residues[first] not in THREE:
            first += 1
        while last > first and residues[last - 1] not in THREE:
            last -= 1
        residues = residues[first:last]
        letters = "".join(THREE.get(r, "") for r in residues)
        if len(letters) < MIN_LENGTH or len(letters) != len(residues) or len(codes) != len(letters):
            continue
        out.append((m, letters, codes))
    return out


def words(seq):
    return {seq[l:l + 6] for l in range(len(seq) - 5)}


def shared_words(query, entry_words):
    """Query positions 0 ... n - 7 whose six-residue word the entry holds (the
    predictor's homology count)."""
    return sum(1 for i in range(len(query) - 6) if query[i:i + 6] in entry_words)


def related(a, b, wa, wb):
    return shared_words(a, wb) > 12 or shared_words(b, wa) > 12


def distance(p, q):
    return math.sqrt(sum((x - y) ** 2 for x, y in zip(p, q)))


def bridge_pairs(states, cas):
    """Antiparallel (i, j, wide) and parallel (i, j) strand pairs from C-alpha
    geometry, each unordered pair once."""
    n = len(states)
    runs, run_of = [], [-1] * n
    i = 0
    while i < n:
        if states[i] == "E":
            j = i
            while j < n and states[j] == "E":
                run_of[j] = len(runs)
                j += 1
            runs.append((i, j))
            i = j
        else:
            i += 1

    def direction(k):
        if k < 1 or k + 1 >= n or cas[k - 1] is None or cas[k + 1] is None:
            return None
        return tuple(b - a for a, b in zip(cas[k - 1], cas[k + 1]))

    anti, par = {}, set()
    for i in range(n):
        if run_of[i] < 0 or cas[i] is None:
            continue
        for r, (start, end) in enumerate(runs):
            if r == run_of[i]:
                continue
            best, best_d = -1, 6.0
            for j in range(start, end):
                if abs(i - j) >= 3 and cas[j] is not None:
                    d = distance(cas[i], cas[j])
                    if d < best_d:
                        best, best_d = j, d
            if best < 0:
                continue
            di, dj = direction(i), direction(best)
            if di is None or dj is None:
                continue
            key = (min(i, best), max(i, best))
            if sum(x * y for x, y in zip(di, dj)) < 0:
                anti[key] = best_d
            else:
                par.add(key)
    return ladder_registers(anti), par


def ladder_registers(anti):
    """The antiparallel pairs (i, j, wide): along a ladder (i, j), (i + 1,
    j - 1), ... the hydrogen-bonded and the other pairs alternate, so one
    phase per ladder is chosen by the majority of its pairs' C-alpha
    distances (below 5 A: a pair without hydrogen bonds)."""
    out, seen = set(), set()
    for start in sorted(anti):
        if start in seen:
            continue
        ladder = []
        i, j = start
        while (i, j) in anti and (i, j) not in seen:
            seen.add((i, j))
            ladder.append((i, j))
            i, j = i + 1, j - 1
        votes = sum(1 if (anti[p] < 5.0) == (k % 2 == 0) else -1 for k, p in enumerate(ladder))
        for k, (i, j) in enumerate(ladder):
            out.add((i, j, (k % 2 == 0) == (votes >= 0)))
    return out


def pair_counts(chains):
    """The four 20 x 20 count tables and the residue composition."""
    tables = [[[0.0] * 20 for _ in range(20)] for _ in range(4)]
    composition = [0.0] * 20
    for c in chains:
        seq, states, cas = c["seq"], c["states"], c["cas"]
        for a in seq:
            composition[AA.index(a)] += 1
        for i in range(len(seq) - 4):
            if states[i:i + 5] == "HHHHH":
                tables[3][AA.index(seq[i])][AA.index(seq[i + 4])] += 1
        if cas is None:
            continue
        anti, par = bridge_pairs(states, cas)
        for i, j, wide in anti:
            t = tables[1] if wide else tables[0]
            a, b = AA.index(seq[i]), AA.index(seq[j])
            t[a][b] += 1
            t[b][a] += 1
        for i, j in par:
            a, b = AA.index(seq[i]), AA.index(seq[j])
            tables[2][a][b] += 1
            tables[2][b][a] += 1
    return tables, composition


def propensity_matrix(counts, composition, mid, half):
    total = sum(map(sum, counts))
    residues = sum(composition)
    logs = []
    for a in range(20):
        row = []
        for b in range(20):
            expected = total * composition[a] * composition[b] / (residues * residues)
            row.append(math.log((counts[a][b] + PSEUDO) / (expected + PSEUDO)))
        logs.append(row)
    spread = sorted(abs(v) for row in logs for v in row)[int(0.95 * 399)] or 1.0
    k = half / spread
    return [[math.exp(mid + k * v) for v in row] for row in logs]


def blosum():
    rows = {}
    header = None
    for line in open(BLOSUM):
        if line.startswith("#") or not line.strip():
            continue
        fields = line.split()
        if header is None:
            header = fields
            continue
        rows[fields[0]] = dict(zip(header, map(int, fields[1:])))
    return rows


WINDOW_FALLOFF = 3.0  # window position weights 1 / (1 + |c - 6| / WINDOW_FALLOFF)
PAIR_OFFSET = 0.01    # distance of identical residues


def window_cube(b):
    planes = []
    for c in range(13):
        w = 1.0 / (1.0 + abs(c - 6) / WINDOW_FALLOFF)
        planes.append([[w * ((b[x][x] + b[y][y]) / 2.0 - b[x][y] + PAIR_OFFSET) / 10.0 for y in AA] for x in AA])
    return planes


def fmt(v):
    return f"{v:.6g}"


def matrix_text(title, m):
    return f"# {title}\n" + "".join(" ".join(fmt(v) for v in row) + "\n" for row in m)


def versions():
    try:
        return subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\\n"] + PACKAGES + ["emboss-data"],
                              capture_output=True, text=True, check=True).stdout.split("\n")[:-1]
    except (OSError, subprocess.CalledProcessError):
        return []


def database_text(chains):
    out = ("# The secondary-structure predictor's training file, written by tools/data/gen_predictor.py\n"
           "# from the PDB entries of these Debian packages (states of this program's assign sstructure)\n"
           "# and BLOSUM62 of emboss-data:\n")
    out += "".join(f"#   {v}\n" for v in versions())
    out += "# database of known structures: name, residues, states\n"
    for c in chains:
        out += f"NM {c['name']}\nSQ {c['seq']}\nSS {c['states']}\n"
    return out + "# end of the database\n"


def tables_text(chains, cube):
    tables, composition = pair_counts(chains)
    titles = ["antiparallel bridges, hydrogen-bonded pairs", "antiparallel bridges, other pairs",
              "parallel bridges", "helix pairs i, i + 4"]
    out = ""
    for t, title in enumerate(titles):
        mid, half = (-5.25, BRIDGE_SPREAD) if t < 3 else (-4.0, ALPHA_SPREAD)
        out += matrix_text(title, propensity_matrix(tables[t], composition, mid, half))
    out += "# window distances: 13 positions of 20 rows\n"
    for plane in cube:
        out += "".join(" ".join(fmt(v) for v in row) + "\n" for row in plane)
    return out


def train_text(chains, cube, tuned=""):
    text = database_text(chains) + tables_text(chains, cube)
    return text + (tuned or "# thresholds\n" + " ".join(["0.5"] * 14) + "\n" + " ".join(["0.5"] * 14) + "\n")


def chains_text(chains):
    return "".join(f"{c['name']} {c['seq']} {c['states']} {c['weight']:.6g}\n" for c in chains)


def families(chains):
    """Family number per chain: chains sharing two or more six-residue words,
    directly or through others, are one family."""
    parent = list(range(len(chains)))

    def root(k):
        while parent[k] != k:
            k = parent[k]
        return k

    for i, a in enumerate(chains):
        for j in range(i):
            b = chains[j]
            if shared_words(a["seq"], b["words"]) >= 2 or shared_words(b["seq"], a["words"]) >= 2:
                parent[root(i)] = root(j)
    return [root(k) for k in range(len(chains))]


def folds(chains):
    """Fold per chain: whole families, the largest first, each into the fold
    that holds the fewest chains, so that no chain is profiled with its
    relatives in the database. Each chain weighs 1 / its family's size in the
    tuning, so that one large family does not decide the thresholds."""
    family = families(chains)
    members = {}
    for k, f in enumerate(family):
        members.setdefault(f, []).append(k)
    fold_of, sizes = [0] * len(chains), [0] * FOLDS
    for f in sorted(members, key=lambda f: (-len(members[f]), f)):
        target = min(range(FOLDS), key=lambda k: (sizes[k], k))
        for k in members[f]:
            fold_of[k] = target
            chains[k]["weight"] = 1.0 / len(members[f])
        sizes[target] += len(members[f])
    return fold_of, len(members)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", help="build folder with vkb and prdtune")
    ap.add_argument("--out", default=None, help="folder of the written vekdssp.dat (default data/predictor)")
    ap.add_argument("--work", default=None, help="folder for the intermediate files (kept)")
    args = ap.parse_args()
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    if not args.build:
        print("gen_predictor.py: --build BUILD (with vkb and prdtune) is needed", file=sys.stderr)
        return 77
    build = os.path.abspath(args.build)
    vkb, tune = os.path.join(build, "vkb"), os.path.join(build, "prdtune")
    files = entry_files()
    if not files or not os.path.exists(BLOSUM) or not os.access(vkb, os.X_OK) or not os.access(tune, os.X_OK):
        print("gen_predictor.py: source packages, EBLOSUM62 or the built programs missing", file=sys.stderr)
        return 77
    out_dir = args.out or os.path.join(top, "data", "predictor")
    work = args.work or tempfile.mkdtemp(prefix="gen_predictor_")
    os.makedirs(work, exist_ok=True)

    tests, candidates = [], []
    for path in files:
        base = os.path.basename(path)
        stem = base.split(".")[0]
        ident = stem[3:] if stem.lower().startswith("pdb") and len(stem) > 3 else stem
        text = read_text(path)
        traces = ca_traces(text)
        for m, seq, codes in console_chains(vkb, path, text, traces, work):
            states = "".join(state3(c) for c in codes)
            # The trace of the chain named like the molecule, else any chain of
            # the same residues (a blank chain identifier).
            named = [traces[k] for k in (m.upper(), m) if k in traces]
            cas = None
            for trace in named + list(traces.values()):
                if "".join(a for a, _ in trace) == seq:
                    cas = [p for _, p in trace]
                    break
            suffix = "_" + m.upper()
            name = ident if ident.upper().endswith(suffix) else ident + suffix
            chain = {"name": name, "seq": seq,
                     "states": states, "cas": cas, "words": words(seq)}
            if (base, m) in TEST_CHAINS:
                tests.append(chain)
            else:
                candidates.append(chain)
    if len(tests) != len(TEST_CHAINS):
        print(f"gen_predictor.py: found {len(tests)} of the {len(TEST_CHAINS)} test chains", file=sys.stderr)
        return 1
    kept = []
    for c in candidates:
        if len(kept) >= MAX_ENTRIES:
            break
        if any(related(c["seq"], t["seq"], c["words"], t["words"]) for t in tests):
            continue
        if any(related(c["seq"], k["seq"], c["words"], k["words"]) for k in kept):
            continue
        kept.append(c)
    print(f"chains: {len(candidates)} candidates, {len(kept)} kept; "
          f"{sum(1 for c in kept if c['cas'] is None)} without C-alpha trace", file=sys.stderr)

    cube = window_cube(blosum())
    # Each fold is profiled with a file made of the other folds' chains.
    fold_of, nfamilies = folds(kept)
    print(f"families: {nfamilies}", file=sys.stderr)
    tune_args = [tune]
    for f in range(FOLDS):
        rest = [c for k, c in enumerate(kept) if fold_of[k] != f]
        own = [c for k, c in enumerate(kept) if fold_of[k] == f]
        tpath, cpath = os.path.join(work, f"fold{f}.dat"), os.path.join(work, f"fold{f}.chains")
        with open(tpath, "w") as fh:
            fh.write(train_text(rest, cube))
        with open(cpath, "w") as fh:
            fh.write(chains_text(own))
        tune_args += [tpath, cpath]
    done = subprocess.run(tune_args, capture_output=True, text=True)
    sys.stderr.write(done.stderr)
    if done.returncode != 0:
        print("gen_predictor.py: prdtune failed", file=sys.stderr)
        return 1
    os.makedirs(out_dir, exist_ok=True)
    with open(os.path.join(out_dir, "vekdssp.dat"), "w") as fh:
        fh.write(train_text(kept, cube, done.stdout))
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
