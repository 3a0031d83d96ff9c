// Ribbons of 4JSV (python3-pdbfixer; 22,194 atoms, 2,758 residues, its
// HELIX and SHEET records) in the default smooth style, in an 800 x 600 GL
// window of the X server named by DISPLAY (llvmpipe under Xvfb): the
// compilation of the ribbon list 10106 the way the representation compiler
// does it for mask 0x20000 (runs of ribbon residues, one mkRibbon each), and
// frames drawn from that list while the view turns (frames per second).
// Run it under an X server, as tests/xvfb-run.sh bench_frame_ribbons.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "bench/benchshell.h"
#include "bench/benchwindow.h"
#include "bench/ratio.h"
#include "engine/forcefield/colortable.h"
#include "engine/io/rdpdb.h"
#include "engine/objects/objtree.h"
#include "engine/objects/restype.h"
#include "engine/objects/selslots.h"
#include "engine/shell/vkshell.h"
#include "graphics/ribbon.h"

namespace {

const char* const k4jsv = "/usr/lib/python3/dist-packages/pdbfixer/tests/data/4JSV.pdb";
const int kWidth = 800, kHeight = 600;
const GLuint kRibbonList = 10106;
Display* dpy = nullptr;
Window win = 0;
int runs = 0, residues = 0;

bool ribbonResidue(const S_RE* r) {
  return (r->dsw[0] & 0x20000) && r->rety && (r->rety->classIndex == 0 || r->rety->classIndex == 2);
}

// List 10106 as the representation compiler builds it: per molecule its
// base-link flag cleared, one mkRibbon per run of consecutive ribbon
// residues.
void compileRibbons() {
  glNewList(kRibbonList, GL_COMPILE);
  glEnable(GL_COLOR_MATERIAL);
  runs = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      ml->ribbonStarted = 0;
      S_RE* first = nullptr;
      int n = 0;
      for (S_RE* r = ml->firstRes;; r = r->next) {
        if (r && ribbonResidue(r) && n < 2558) {
          if (!n) first = r;
          n++;
          continue;
        }
        if (n) mkRibbon(first, n), runs++;
        n = 0;
        if (!r) break;
        if (ribbonResidue(r)) first = r, n = 1;
      }
    }
  glDisable(GL_COLOR_MATERIAL);
  glEndList();
}

void CompileRibbonList(benchmark::State& state) {
  for (auto _ : state) {
    compileRibbons();
    glFinish();
  }
}
BENCHMARK(CompileRibbonList)->Unit(benchmark::kMillisecond);

// One frame: clear, the list under a view turned by one degree more than
// the last, finish and swap.
void RotatingFrame(benchmark::State& state) {
  double angle = 0;
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glRotated(angle += 1, 0, 1, 0);
    glCallList(kRibbonList);
    glPopMatrix();
    glFinish();
    glXSwapBuffers(dpy, win);
  }
}
BENCHMARK(RotatingFrame)->Unit(benchmark::kMillisecond);

bool makeContext() {
  vkbbench::GlWindow w;
  if (!vkbbench::makeGlWindow(kWidth, kHeight, true, false, &w)) return false;
  dpy = w.display, win = w.window;
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string home;
  if (!vkbbench::startShell("frame_ribbons", &home)) return 1;
  vkbbench::silence(true);
  if (!makeContext()) {
    std::fprintf(stderr, "no GL context (run under an X server)\n");
    return 1;
  }
  if (!rd_krcd(0) || nkr == 0) {
    std::fprintf(stderr, "no colour table\n");
    return 1;
  }
  if (!rd_pdb(k4jsv, 0, "b", PDB_DELETE, nullptr) || !sh->firstObject) {
    std::fprintf(stderr, "4JSV is not here (%s): install python3-pdbfixer\n", k4jsv);
    return 1;
  }
  // Every amino acid and nucleotide as ribbon, coloured N to C along the
  // user rainbow (colour bytes from nkr on); the molecule fills the view.
  double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
  int atoms = 0, helix = 0, strand = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next)
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      int n = 0, k = 0;
      for (S_RE* r = ml->firstRes; r; r = r->next) n++;
      for (S_RE* r = ml->firstRes; r; r = r->next, k++) {
        if (!r->rety || (r->rety->classIndex != 0 && r->rety->classIndex != 2)) continue;
        r->dsw[0] |= 0x20000;
        r->ribbonColor = static_cast<unsigned char>(nkr + (n > 1 ? 127 * k / (n - 1) : 0));
        residues++;
        helix += r->ss == 'H';
        strand += r->ss == 'E';
      }
    }
  for (S_AT* a = obFirstAtom(sh->firstObject); a; a = a->next, atoms++) {
    const double p[3] = {a->x, a->y, a->z};
    for (int k = 0; k < 3; k++) lo[k] = p[k] < lo[k] ? p[k] : lo[k], hi[k] = p[k] > hi[k] ? p[k] : hi[k];
  }
  double extent = 0;
  for (int k = 0; k < 3; k++) extent = hi[k] - lo[k] > extent ? hi[k] - lo[k] : extent;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-extent * 0.6, extent * 0.6, -extent * 0.45, extent * 0.45, -extent, extent);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScaled(1, 1, -1);  // the z mirror of the GL set-up: normals into the solid face out
  glTranslated(-(lo[0] + hi[0]) / 2, -(lo[1] + hi[1]) / 2, -(lo[2] + hi[2]) / 2);
  compileRibbons();
  std::printf("atoms: %d, ribbon residues: %d (helix %d, strand %d) in %d runs\n", atoms, residues, helix, strand,
              runs);
  benchmark::Initialize(&argc, argv);
  vkbbench::RatioReporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const double compile = rep.time("CompileRibbonList") / 1e6, frame = rep.time("RotatingFrame") / 1e6;
  if (compile > 0) std::printf("\ncompile of list 10106 (mask 0x20000): %.1f ms\n", compile);
  if (frame > 0) std::printf("frames per second while rotating: %.1f\n", 1000.0 / frame);
  std::printf("(no reference renderer is run here: the figures stand on their own)\n");
  benchmark::Shutdown();
  deleteShell();
  std::string rm = std::string("rm -rf '") + home + "'";
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
