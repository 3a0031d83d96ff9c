"""peer_ses.py XYZR QUALITY PROBE [OBJ]: the comparison peer's solvent-excluded
surface (PyMOL, Debian pymol), run as `pymol -cq peer_ses.py -- XYZR QUALITY PROBE`.

XYZR holds one sphere per line, "x y z radius", the radii without the probe.
The spheres become atoms of one object whose van der Waals radii are set to
the given ones; the surface is built with surface_quality QUALITY,
solvent_radius PROBE, surface_type 0 (solid), the solvent-excluded kind and
one thread, and saved as a Wavefront OBJ file (OBJ, by default next to XYZR)
after the clock stops. Prints

    peer-ses SECONDS AREA TRIANGLES

with the wall time of the surface build alone and the summed area of the
triangles. Used as a child process by bench/skin.cpp.
"""
import math
import os
import sys
import time

from pymol import cmd, stored


def spheres(path):
    out = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 4:
                out.append(tuple(float(v) for v in parts[:4]))
    return out


def pdb_text(atoms):
    lines = []
    for i, (x, y, z, _) in enumerate(atoms):
        lines.append("ATOM  %5d  C   UNK A%4d    %8.3f%8.3f%8.3f  1.00  0.00           C"
                     % (i % 100000, (i // 10) % 10000, x, y, z))
    lines.append("END")
    return "\n".join(lines) + "\n"


def obj_area(path):
    points = []
    area = 0.0
    triangles = 0
    with open(path) as f:
        for line in f:
            if line.startswith("v "):
                points.append(tuple(float(v) for v in line.split()[1:4]))
            elif line.startswith("f "):
                corners = [points[int(t.split("/")[0]) - 1] for t in line.split()[1:]]
                for k in range(1, len(corners) - 1):
                    a, b, c = corners[0], corners[k], corners[k + 1]
                    u = [b[j] - a[j] for j in range(3)]
                    w = [c[j] - a[j] for j in range(3)]
                    n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
                    area += 0.5 * math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
                    triangles += 1
    return area, triangles


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    atoms = spheres(argv[0])
    quality, probe = int(argv[1]), float(argv[2])
    obj = argv[3] if len(argv) > 3 else os.path.splitext(argv[0])[0] + "_peer.obj"
    cmd.set("max_threads", 1)
    cmd.read_pdbstr(pdb_text(atoms), "m")
    stored.radii = [a[3] for a in atoms]
    cmd.alter("m", "vdw = stored.radii[index - 1]")
    cmd.flag("ignore", "m", "clear")
    cmd.set("surface_mode", 1)
    cmd.set("surface_solvent", 0)
    cmd.set("surface_type", 0)
    cmd.set("surface_quality", quality)
    cmd.set("solvent_radius", probe)
    cmd.hide("everything")
    start = time.perf_counter()
    cmd.show("surface", "m")
    cmd.refresh()
    seconds = time.perf_counter() - start
    cmd.save(obj)
    area, triangles = obj_area(obj)
    os.remove(obj)
    print("peer-ses %.6f %.4f %d" % (seconds, area, triangles))
    sys.stdout.flush()
    return 0


args = sys.argv[1:]
if "--" in args:
    args = args[args.index("--") + 1:]
code = main(args)
if code:
    cmd.quit(code)
