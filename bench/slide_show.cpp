// Showing a slide of 4JSV (python3-pdbfixer; 22,194 atoms) in an 800 x 600
// GL window of the X server named by DISPLAY: a slide whose view of the
// object gives every atom sticks and its own colour bytes and every amino
// acid a ribbon, shown with VekView::display (the per-object pass, the
// rebuild of every list and one frame), against compileLists(0xf7fff) of
// the same display alone (goal: the slide at most 1.5 times that). Run it
// under an X server, as tests/xvfb-run.sh bench_slide_show.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>

#include "bench/benchdata.h"
#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/energy/colortable.h"
#include "engine/io/read/rdpdb.h"
#include "engine/objects/model/dsbits.h"
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/restype.h"
#include "engine/objects/model/selslots.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/undo.h"
#include "engine/shell/interp/vkshell.h"
#include "graphics/display/dslists.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/lights.h"
#include "graphics/slides/slide.h"

namespace {

using vkbbench::k4jsv;
const int kWidth = 800, kHeight = 600;
VekView* slide = nullptr;

void ShowSlide(benchmark::State& state) {
  for (auto _ : state) {
    slide->display(0xf0fff, "");
    glFinish();
  }
}
BENCHMARK(ShowSlide)->Unit(benchmark::kMillisecond);

void CompileListsAlone(benchmark::State& state) {
  for (auto _ : state) {
    compileLists(0xf7fff, 0);
    glFinish();
  }
}
BENCHMARK(CompileListsAlone)->Unit(benchmark::kMillisecond);

// The slide of what the object shows now, as a capture would store it.
VekView* makeSlide(S_OB* ob) {
  VekView* s = new VekView();
  s->texts = KivStringVector(VekView::TextsSize);
  s->displayBytes = GVector<unsigned char>(VekView::DisplayBytesSize, 0);
  const int bytes[][2] = {{0, sh->ext->backgroundIndex}, {1, 1}, {2, 3}, {4, 2}, {5, 1}, {6, 11},
                          {7, 4}, {9, 5}, {12, 4}, {13, 1}};
  for (const auto& b : bytes) s->displayBytes.r(b[0]) = static_cast<unsigned char>(b[1]);
  s->viewpoint = GVector<double>(VekView::ViewpointSize, 0.0);
  getView(s->viewpoint.refData());
  GVector<unsigned int> atomWords, residueWords;
  GVector<unsigned char> colors, residueColors;
  int atoms = 0, residues = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, atoms++) {
    atomWords.append(a->dsw[0] & DS_ALL);
    unsigned char c[UNDO_ATOM_COLORS];
    saveAtomColors(a, c);
    for (unsigned char b : c) colors.append(b);
    colors.append(a->angleLabelColor);
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next, residues++) {
      residueWords.append(re->dsw[0] & DS_ALL);
      const uint32_t w = residueColorWord(re);
      for (int k = 0; k < 4; k++) residueColors.append(static_cast<unsigned char>(w >> (8 * k)));
    }
  VkobjView_Molob* v = new VkobjView_Molob();
  v->atomCount = atoms;
  v->residueCount = residues;
  v->stackFrame = -1;
  v->atomDisplay = CompressedVector<unsigned int>::compress(atomWords, 1);
  v->residueDisplay = CompressedVector<unsigned int>::compress(residueWords, 1);
  v->atomAttributes = CompressedVector<unsigned char>::compress(colors, 11);
  v->residueAttributes = CompressedVector<unsigned char>::compress(residueColors, 4);
  v->objectFlags = 1;
  s->objectViews.findOrAdd(KivString(ob->name), VkobjViewRef(v));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  vkbbench::requireData(vkbbench::k4jsv, vkbbench::k4jsvPackage);
  std::string home;
  vkbbench::GlWindow w;
  if (!vkbbench::startGlBench("slide_show", kWidth, kHeight, true, true, &home, &w)) return 1;
  if (!rd_krcd(0) || nkr == 0) {
    std::fprintf(stderr, "no colour table\n");
    return 1;
  }
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "4JSV is not here (%s): install python3-pdbfixer\n", k4jsv);
    return 1;
  }
  S_OB* ob = sh->firstObject;
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  int atoms = 0, k = 0;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next, atoms++, k++) {
    a->dsw[0] = a->dsw[1] = DS_STICK;
    a->stickColor = static_cast<unsigned char>(nkr + k % 128);
    const double p[3] = {a->x, a->y, a->z};
    for (int i = 0; i < 3; i++) lo[i] = p[i] < lo[i] ? p[i] : lo[i], hi[i] = p[i] > hi[i] ? p[i] : hi[i];
  }
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* r = ml->firstRes; r; r = r->next)
      if (r->rety && r->rety->classIndex == 0) r->dsw[0] |= DS_RIBBON, r->dsw[1] |= DS_RIBBON;
  vkbbench::startDisplay(kWidth, kHeight);
  vkbbench::fitBox(lo, hi);
  slide = makeSlide(ob);
  // The lists and one slide before the clock starts.
  slide->display(0xf0fff, "");
  glFinish();
  std::printf("atoms: %d\n", atoms);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double shown = rep.time("ShowSlide"), alone = rep.time("CompileListsAlone");
  if (shown > 0 && alone > 0)
    std::printf("\nslide display over compileLists(0xf7fff) alone: %.2f (goal: at most 1.5)\n", shown / alone);
  benchmark::Shutdown();
  delete slide;
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
