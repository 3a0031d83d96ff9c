// Pair distances and hydrogen bonds of real entries against peers in the
// same run. display hbond: 4JSV (python3-pdbfixer, 22,194 atoms, no
// hydrogens) shown as wire with its hydrogen bonds, then the lists that
// display hbond compiles (the scan of the shown atoms, both lists) in a 320 x 240
// window of the X server named by DISPLAY, against Debian's pymol finding
// the polar contacts of the same entry (`dist hb, all, all, mode=2` under
// `pymol -cq`, a child; the call alone is timed, inside pymol). The same
// pair on il2 (pymol-data, 2,084 atoms, half of them hydrogens), where
// our scan meets hydrogens and computes strengths. Goal: the peer's time
// over ours at least 1. make distance: every CA atom of 4JSV against
// every other within 8 A (one selection, the command through the command
// loop, the set made and stored), against gemmi's NeighborSearch and
// ContactSearch over a copy of the entry holding only its CA atoms, the
// same pairs cut at 8 A in double precision (both pair counts printed).
// Run it as tests/xvfb-run.sh bench_pairdist.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <GL/gl.h>

#include <gemmi/contact.hpp>
#include <gemmi/neighbor.hpp>
#include <gemmi/pdb.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/pairdist.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/cmloop.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/util/vkalloc.h"
#include "tables/shell/parray.h"
#include "tables/shell/pitem.h"
#include "graphics/display/dslists.h"

namespace {

const int kWidth = 320, kHeight = 240;
const char* const kIl2 = "/usr/share/pymol/data/demo/il2.pdb";
const char* const kIl2Package = "pymol-data";
std::string home;

// The entry alone in the shell, every atom present (slot 0, as the read
// command leaves it) and shown as wire with its hydrogen bonds (the
// display words the display command leaves).
bool readShown(const char* entry) {
  while (sh->firstObject) dtObject(sh->firstObject, 0);
  countObject();
  if (!rd_pdb(entry, 0, "e", PDB_DELETE, nullptr) || !sh->firstObject) return false;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      a->dsw[0] = DS_WIRE | DS_HBOND;
      a->selMask |= 1;
      if (a->re) a->re->dsw[0] |= a->dsw[0];
    }
    ob->dsw[0] = DS_WIRE | DS_HBOND;
  }
  return true;
}

// The lines of the hydrogen-bond list, the view fitted on the atoms: the
// bonds found.
int hbondLines() {
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
  }
  vkbbench::fitBox(lo, hi);
  std::vector<float> buf(1 << 22);
  glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_3D, buf.data());
  glRenderMode(GL_FEEDBACK);
  if (glIsList(LIST_HBONDS)) glCallList(LIST_HBONDS);
  const int n = glRenderMode(GL_RENDER);
  int lines = 0;
  for (int i = 0; i < n;) {
    const int token = static_cast<int>(buf[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) ++lines, i += 6;
    else if (token == GL_POLYGON_TOKEN) i += 1 + 3 * static_cast<int>(buf[i]);
    else if (token == GL_PASS_THROUGH_TOKEN) i += 1;
    else i += 3;
  }
  return lines;
}

void displayHbond(benchmark::State& state, const char* entry) {
  if (!readShown(entry)) {
    state.SkipWithError("read failed");
    return;
  }
  // What display hbond compiles once the words are set.
  for (auto _ : state) {
    compileLists(DS_HBOND, 0);
    glFinish();
  }
  state.counters["bonds"] = hbondLines();
}

// The peer: seconds of one polar-contact search of entry, the median of
// `rounds` calls inside one pymol; negative when pymol is missing or says
// nothing.
double peerPolarContacts(const char* entry, int rounds) {
  const std::string script = home + "/peer_hbond.py";
  FILE* f = std::fopen(script.c_str(), "w");
  if (!f) return -1;
  std::fprintf(f,
               "import time\nfrom pymol import cmd\ncmd.load('%s', 'm')\nts = []\nfor i in range(%d):\n"
               "    cmd.delete('hb')\n    t = time.time()\n    cmd.dist('hb', 'all', 'all', mode=2)\n"
               "    ts.append(time.time() - t)\nts.sort()\nprint('peer-dist %%.6f' %% ts[len(ts) // 2], flush=True)\n",
               entry, rounds);
  std::fclose(f);
  const std::string command = "env PATH=/usr/bin:/bin HOME='" + home + "' pymol -cq '" + script + "' 2>&1";
  return vkbbench::peerSeconds(command, "peer-dist %lf");
}

void peerRow(benchmark::State& state, const char* entry) {
  for (auto _ : state) {
    const double s = peerPolarContacts(entry, 5);
    if (s < 0) {
      state.SkipWithError("no pymol peer (apt-get install pymol)");
      return;
    }
    state.SetIterationTime(s);
  }
}

void OursHbond4JSV(benchmark::State& state) { displayHbond(state, vkbbench::k4jsv); }
BENCHMARK(OursHbond4JSV)->Unit(benchmark::kMillisecond);
void PeerHbond4JSV(benchmark::State& state) { peerRow(state, vkbbench::k4jsv); }
BENCHMARK(PeerHbond4JSV)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void OursHbondIl2(benchmark::State& state) { displayHbond(state, kIl2); }
BENCHMARK(OursHbondIl2)->Unit(benchmark::kMillisecond);
void PeerHbondIl2(benchmark::State& state) { peerRow(state, kIl2); }
BENCHMARK(PeerHbondIl2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- make distance
const double kReach = 8.0;
long long ourPairs = -1, peerPairs = -1;

void runCommand(const char* text) {
  if (!oecmbf(msncpy(text, -1), 0) || !vkEnterLoop(0)) std::abort();
}

// The pairs of the set the command stored under the name.
long long storedPairs(const char* name) {
  int type = 0;
  const S_VAPTAY* p = static_cast<const S_VAPTAY*>(fnimnaValue(name, &type));
  if (!p || type != WD_PARRAY || p->itemKind != PT_LABEL3D || p->size < 1 || !p->pt) return -1;
  return static_cast<const VekPairDist*>(p->pt[0])->pairs.size();
}

void OursMakeDistance4JSV(benchmark::State& state) {
  if (!readShown(vkbbench::k4jsv)) {
    state.SkipWithError("read failed");
    return;
  }
  for (auto _ : state) {
    runCommand("make distance a_e.*/*/ca 8.0 name=\"dd\"\n");
    state.PauseTiming();
    ourPairs = storedPairs("dd");
    runCommand("delete dd\n");
    state.ResumeTiming();
  }
  state.counters["pairs"] = static_cast<double>(ourPairs);
}
BENCHMARK(OursMakeDistance4JSV)->Unit(benchmark::kMillisecond);

void PeerMakeDistance4JSV(benchmark::State& state) {
  gemmi::Structure st = gemmi::read_pdb_file(vkbbench::k4jsv);
  gemmi::Model& model = st.models[0];
  for (gemmi::Chain& c : model.chains)
    for (gemmi::Residue& r : c.residues) {
      std::vector<gemmi::Atom> kept;
      for (const gemmi::Atom& a : r.atoms)
        if (a.name == "CA") kept.push_back(a);
      r.atoms = kept;
    }
  const double reach2 = kReach * kReach;
  for (auto _ : state) {
    // Single-precision search a little wider, cut in double precision.
    gemmi::NeighborSearch ns(model, gemmi::UnitCell(), kReach + 0.01);
    ns.populate();
    gemmi::ContactSearch cs(static_cast<float>(kReach + 0.01));
    cs.ignore = gemmi::ContactSearch::Ignore::Nothing;
    long long n = 0;
    cs.for_each_contact(ns, [&](const gemmi::CRA& a, const gemmi::CRA& b, int, float) {
      if (a.atom->pos.dist_sq(b.atom->pos) < reach2) ++n;
    });
    peerPairs = n;
    benchmark::DoNotOptimize(n);
  }
  state.counters["pairs"] = static_cast<double>(peerPairs);
}
BENCHMARK(PeerMakeDistance4JSV)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  vkbbench::requireData(kIl2, kIl2Package);
  vkbbench::GlWindow window;
  if (!vkbbench::startGlBench("pairdist", kWidth, kHeight, false, false, &home, &window)) return 1;
  vkbbench::startDisplay(kWidth, kHeight);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  std::printf("\nThe peer's time over ours (goal: at least 1):\n");
  vkbbench::ratio(rep, "display hbond, 4JSV (22,194 atoms)", "PeerHbond4JSV/iterations:1/manual_time", "OursHbond4JSV", ">= 1");
  vkbbench::ratio(rep, "display hbond, il2 (2,084 atoms)", "PeerHbondIl2/iterations:1/manual_time", "OursHbondIl2", ">= 1");
  vkbbench::ratio(rep, "make distance, 4JSV CA atoms within 8 A", "PeerMakeDistance4JSV", "OursMakeDistance4JSV", ">= 1");
  std::printf("make distance pairs: ours %lld, the peer's %lld\n", ourPairs, peerPairs);
  benchmark::Shutdown();
  const std::string rm = "rm -rf '" + home + "'";
  if (std::system(rm.c_str()) != 0) return 1;
  return 0;
}
