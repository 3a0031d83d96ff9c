// display trajectory: the frames of a trajectory file played on the current
// object. Between two frames the free variables move in steps from their
// previous values to the frame's; the number of steps follows the size of
// the change. Everything the playback changes in the object's flags (the
// variables freed for the Cartesian moves) is put back in finish(),
// whichever way the playback ends.
#include "engine/maps/dstraj.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/forcefield/surface/superpose.h"      // superd
#include "engine/maps/dstraj_services.h"      // the display services
#include "engine/maps/trajfile.h"
#include "engine/objects/model/fixvars.h"           // varValue, varFree, setVarFree
#include "engine/objects/build/ictree.h"            // vkge, vkcoat
#include "engine/objects/model/objgeom.h"           // placementFromPositions
#include "engine/objects/model/objtree.h"
#include "engine/objects/model/selslots.h"          // obFirstAtom, slotBit
#include "engine/sequence/analysis/dssp.h"  // mkdssp
#include "engine/projectfile/display_services.h"  // centerStatic
#include "engine/projectfile/imagefiles.h"    // wrImage
#include "engine/projectfile/trajectory.h"    // trajectory::path
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"      // compileLists, vkRedraw, rdgfll
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "engine/util/lineedit.h"             // rdedll, fnwwsz, vkcr, vkflush

const char kDsTrajSyntax[] =
    "Syntax: \n  display trajectory [<i_frame1> <i_frameN> ] [<r_nExtraFrames> <r_nMax> [smooth] [center [<as_>]] "
    "[sstructure] [movie[=<s_movfileName>]] [image [=<s_frameImageRoot>]] [png|gif|rgb|targa] [local <as_>]]\n"
    "  Ex.: display trajectory center 10. 30. image=\"/tmp/f\"\n";

namespace dstraj {

const double kShownMost = 99999.99;  // larger energies are shown as this
// More steps per transition than this are taken as this many: the weight
// table stays small and the step count an int whatever a script asks.
const double kMostSteps = 100000;
const double kPi = 3.141592653589793, kTwoPi = 2 * kPi;

double capped(double v) { return v > kShownMost ? kShownMost : v; }

bool infoOn() { return settingOn("l_info"); }
bool warnOn() { return settingOn("l_warn"); }

// ---- the command words

// The slot of an atom selection given with the keyword: code=selection or
// the keyword followed by a selection (both taken); -2 for the keyword
// alone (taken), -1 when it is absent.
int keywordSlot(int code) {
  if (S_CMWD* v = geopar(code, WD_ASELCONST)) return static_cast<int>(v->code);
  for (S_CMWD* w = sh && sh->command ? sh->command->next : nullptr; w; w = w->next) {
    if (w->type != WD_COMMAND || w->code != code) continue;
    S_CMWD* next = w->next;
    if (!next || next->type != WD_ASELCONST) break;
    const int slot = static_cast<int>(next->code);
    if (w->prev) w->prev->next = next->next;
    if (next->next) next->next->prev = w->prev;
    return slot;
  }
  return gecmop(code) ? -2 : -1;
}

struct Words {
  std::string path;            // the trajectory file
  int first = kDsTrajNone, last = kDsTrajNone;
  double nMin = 1, nMax = 1;
  bool smooth = false, sstructure = false, isStatic = false;
  bool center = false;
  int centerSlot = 0;
  bool local = false;
  int localSlot = -2;          // -2: the loop of free backbone atoms
  int steerSlot = -1;
  const char* movie = nullptr;
  bool image = false;
  std::string imageRoot;
  int format = cm_png;
};

Words readWords() {
  Words w;
  gecmop(cm_gui);
  w.movie = gecmopst(cm_movie, nullptr);
  const char* image = gecmopst(cm_image, "");
  w.image = image != nullptr;
  if (image && *image) w.imageRoot = image;
  for (int f : {cm_gif, cm_rgb, cm_targa, cm_png})
    if (gecmop(f)) w.format = f;
  w.smooth = gecmop(cm_smooth);
  w.sstructure = gecmop(cm_sstructure);
  w.isStatic = gecmop(cm_static);
  const int c = keywordSlot(cm_center);
  w.center = c != -1;
  w.centerSlot = c >= 0 ? c : 0;
  const int l = keywordSlot(cm_local);
  w.local = l != -1;
  w.localSlot = l >= 0 ? l : -2;
  w.steerSlot = gecmsl(-1);
  w.first = gecmii(kDsTrajNone);
  w.last = gecmii(kDsTrajNone);
  const double r1 = gecmdb(NAN), r2 = gecmdb(NAN);
  if (!std::isnan(r1)) w.nMin = !(r1 >= 1) ? 1 : r1 > kMostSteps ? kMostSteps : r1;
  w.nMax = std::isnan(r2) ? 1 : r2 > kMostSteps ? kMostSteps : r2;
  if (!(w.nMax >= w.nMin)) w.nMax = w.nMin;
  const char* name = gecmst(nullptr);
  w.path = trajectory::path(name ? name : sh->cuob ? sh->cuob->name : "");
  return w;
}

// The file's base name without directory and extension.
std::string baseName(const std::string& path) {
  std::string b = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  const size_t dot = b.find_last_of('.');
  if (dot != std::string::npos && dot > 0) b.resize(dot);
  return b;
}

// What the shell keeps of the last trajectory examined: its frames, and
// it as the current trajectory (a name too long to keep leaves none, so
// that no shortened name stands for another file).
void rememberFrames(int frames) { sh->trajNofFrames = frames; }
void rememberFile(const char* path) {
  const size_t n = std::strlen(path);
  if (n >= sizeof sh->trajCurrent) {
    sh->trajCurrent[0] = 0;
    return;
  }
  std::memcpy(sh->trajCurrent, path, n + 1);
}

// ---- the object's variables

S_TERM* termNamed(const char* code) {
  for (int k = 0; sh->terms && k < VK_N_TERMS; k++)
    if (sh->terms[k].code && !std::strcmp(sh->terms[k].code, code)) return &sh->terms[k];
  return nullptr;
}

int atomCount(const S_OB* ob) {
  int n = 0;
  for (const S_AT* a = obFirstAtom(ob); a; a = a->next) n++;
  return n;
}

bool anyFree(const S_AT* a) { return a->vk && (varFree(a, 0) || varFree(a, 1) || varFree(a, 2)); }

// One value of a frame: the variable of kind (0 torsion, 1 angle, 2 bond)
// of an atom.
struct Var {
  S_AT* at;
  int kind;
};

// The free variables in frame order: per atom bond length, bond angle,
// torsion, each when free.
std::vector<Var> frameVariables(S_OB* ob) {
  std::vector<Var> v;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!a->vk) continue;
    for (int kind : {2, 1, 0})
      if (varFree(a, kind)) v.push_back({a, kind});
  }
  return v;
}

const char* varName(const Var& v) {
  return v.kind == 0 ? v.at->vk->tName : v.kind == 1 ? v.at->vk->aName : v.at->vk->bName;
}

// ---- the playback

struct Local {
  S_AT* at;
  uint32_t masks[3];  // its flag words before the playback
  double target[3];   // its position in the new frame
};

struct Play {
  Words w;
  TrajIn t;
  S_OB* ob = nullptr;
  std::vector<Var> vars;
  std::vector<double> work;        // the working values (previous or new)
  std::vector<double> terms, values;  // the frame read, kept for the next one
  std::vector<double> weights;
  std::vector<Local> local;
  std::vector<char> isLocal;       // per frame variable: its atom moves in Cartesian space
  std::vector<S_AT*> steer;
  std::vector<double> steerStart;  // three per steering atom
  double previousRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  bool rotated = false;
  int frame = 0, direction = 1, shown = 0;
  double energy = 0;
  bool stepwise = false;
  bool sstructure = false;
  std::string imageRoot;
  std::chrono::steady_clock::time_point start;
};

// The flag words of the Cartesian atoms back; vkge on request.
int finish(Play& p, bool rebuild) {
  for (const Local& l : p.local)
    for (int k = 0; k < 3; k++) *varMask(l.at, k) = l.masks[k];
  const bool hadLocal = !p.local.empty();
  p.local.clear();
  trajClose(p.t);
  sh->interruptRequest = 0;
  if (rebuild || hadLocal) {
    if (!vkge()) return 0;
    vkcoat();
  }
  return 1;
}

int readError(Play& p, int frame) {
  wrer("[2439] while reading trajectory from file %s, frame %d. %s", p.w.path.c_str(), frame, kDsTrajSyntax);
  finish(p, false);
  return 0;
}

// A key typed on the terminal, 0 for none. Without a terminal (the
// plug-in host) no key is ever pending and nothing waits.
int key(bool wait) {
  if (!sh || sh->ttyInput < 0 || !isatty(sh->ttyInput)) return 0;
  return rdedll(wait ? RDEDLL_ANSWER : RDEDLL_KEY);
}

// The Cartesian atoms: of the local selection the backbone atoms, else the
// loop of free backbone atoms. Their variables become free for the play.
void takeLocal(Play& p) {
  std::vector<S_AT*> atoms;
  if (p.w.localSlot >= 0) {
    const uint32_t bit = slotBit(p.w.localSlot);
    for (S_AT* a = obFirstAtom(p.ob); a; a = a->next) {
      if (!(a->selMask & bit)) continue;
      if (!dsTrajBackbone(a->name)) {
        a->selMask &= ~bit;
        continue;
      }
      if (a->vk) atoms.push_back(a);
    }
    if (atoms.empty()) wrer("[2438] empty selection (or not in current object) provided for option  local");
  } else {
    atoms = dsTrajLoop(p.ob);
    if (!atoms.empty() && infoOn())
      wrou(" Info> cartesian smoothing will be applied for loop backbone only (%d atoms: %s...%s)\n",
           static_cast<int>(atoms.size()), atoms.front()->name, atoms.back()->name);
  }
  for (S_AT* a : atoms) {
    Local l{a, {*varMask(a, 0), *varMask(a, 1), *varMask(a, 2)}, {a->x, a->y, a->z}};
    p.local.push_back(l);
    for (int k = 0; k < 3; k++) setVarFree(a, k, true);
  }
}

// The steering atoms of the current object and their starting positions.
void takeSteer(Play& p) {
  if (p.w.steerSlot < 0) return;
  const uint32_t bit = slotBit(p.w.steerSlot);
  for (S_AT* a = obFirstAtom(p.ob); a; a = a->next)
    if (a->selMask & bit) {
      p.steer.push_back(a);
      p.steerStart.insert(p.steerStart.end(), {a->x, a->y, a->z});
    }
}

// The rotation R (3 x 3, rows) about the graphics centre applied to the
// model-view.
void rotateView(const double* R) {
  const float* c = sh->ext ? sh->ext->centre : nullptr;
  double m[16] = {0};
  for (int r = 0; r < 3; r++)
    for (int col = 0; col < 3; col++) m[col * 4 + r] = R[r * 3 + col];
  for (int i = 0; i < 3; i++) {
    m[3 + 4 * i] = c ? c[i] : 0;
    m[12 + i] = c ? c[i] : 0;
  }
  m[15] = 1;
  vkModifyModelViewB(m);
}

// The view follows the steering atoms: their fit onto the starting
// positions replaces the previous step's rotation.
void steerView(Play& p) {
  const int n = static_cast<int>(p.steer.size());
  if (n < 2) return;
  std::vector<double*> first(n), second(n);
  std::vector<double> now(3 * n);
  for (int i = 0; i < n; i++) {
    now[3 * i] = p.steer[i]->x, now[3 * i + 1] = p.steer[i]->y, now[3 * i + 2] = p.steer[i]->z;
    first[i] = &p.steerStart[3 * i];
    second[i] = &now[3 * i];
  }
  double rm[16], dev = 0;
  if (!superd(first.data(), second.data(), nullptr, n, rm, &dev)) return;
  if (settingOn("l_bug")) wrou(" dsTrajectory> rmsdev=%f\n", std::sqrt(dev));
  const double R[9] = {rm[0], rm[1], rm[2], rm[4], rm[5], rm[6], rm[8], rm[9], rm[10]};
  if (p.rotated) {
    const double* P = p.previousRotation;
    const double T[9] = {P[0], P[3], P[6], P[1], P[4], P[7], P[2], P[5], P[8]};
    rotateView(T);
  }
  rotateView(R);
  std::memcpy(p.previousRotation, R, sizeof R);
  p.rotated = true;
}

// Recentres and rescales the view on the shown atoms of the slot.
void centerView(const Play& p) {
  if (p.w.isStatic) {
    centerStatic(p.w.centerSlot, 0, 2);
    return;
  }
  clgfsz(p.w.centerSlot);
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g) return;
  const float* b = g->bbox;
  if (b[0] > b[3] || b[1] > b[4] || b[2] > b[5]) return;
  double d2 = 0;
  for (int i = 0; i < 3; i++) {
    g->centre[i] = (b[i] + b[3 + i]) / 2;
    const double d = static_cast<double>(g->centre[i]) - b[i];
    d2 += d * d;
  }
  g->size = static_cast<float>(std::sqrt(d2) + 2);
  mkgfct(1, 0);
}

// Secondary structure of the whole object with warnings off; a failed
// assignment (reported once) is not asked for again in this playback.
void assignSstructure(Play& p) {
  const int warn = warnOn();
  setSettingLogical("l_warn", 0);
  const int ok = mkdssp(p.ob, 1, 0);
  setSettingLogical("l_warn", warn);
  if (!ok) {
    p.sstructure = false;
    return;
  }
  krRibbon(0, nullptr, 0x4000000);
}

// The Cartesian atoms moved towards their new positions by weight w, their
// internal variables taken from the moved positions.
void moveLocal(Play& p, double w) {
  for (Local& l : p.local) {
    S_AT* a = l.at;
    a->x = l.target[0] + (a->x - l.target[0]) * w;
    a->y = l.target[1] + (a->y - l.target[1]) * w;
    a->z = l.target[2] + (a->z - l.target[2]) * w;
  }
  for (Local& l : p.local) placementFromPositions(l.at);
}

void (*observer)(int, int) = nullptr;

// One displayed step (step j of the frame's transition): coordinates,
// view, lists, picture and image.
void showStep(Play& p, int j) {
  vkcoat();
  if (observer) observer(p.frame, j);
  steerView(p);
  if (p.w.center) centerView(p);
  compileLists(0xf7fff, 0);
  vkRedraw(1);
  if (p.w.image) wrImage(p.w.format, dsTrajImageName(p.imageRoot, p.shown, p.w.format).c_str(), 0);
  p.shown++;
}

// Reads the frame and plays the transition to it. 1, or 0 after a read
// error.
int playFrame(Play& p) {
  double energy = 0;
  std::vector<double>& terms = p.terms;
  std::vector<double>& values = p.values;
  if (!trajSeek(p.t, p.frame) || !trajFrame(p.t, &energy, &terms, &values) ||
      values.size() < p.vars.size())
    return 0;
  p.energy = energy;
  if (p.t.texts) trajSetTerms(terms);
  if (S_TERM* func = termNamed("func")) func->val = energy;
  const size_t n = p.vars.size();
  const bool local = !p.local.empty();
  double sum = 0;
  for (size_t i = 0; i < n; i++) {
    double* v = varValue(p.vars[i].at, p.vars[i].kind);
    double previous = *v;
    const double now = values[i];
    if (p.vars[i].kind == 0) previous = dsTrajWrap(previous, now, p.vars[i].at->vk->tKind);
    if (dsTrajCounts(varName(p.vars[i]))) sum += (previous - now) * (previous - now);
    // Without Cartesian atoms the object keeps the previous values;
    // with them it takes the new ones first for their positions.
    *v = local ? now : previous;
    p.work[i] = local ? previous : now;
  }
  const int steps = dsTrajSteps(sum, static_cast<int>(n), p.w.nMin, p.w.nMax);
  if (local) {
    vkcoat();
    for (Local& l : p.local) l.target[0] = l.at->x, l.target[1] = l.at->y, l.target[2] = l.at->z;
    for (size_t i = 0; i < n; i++) std::swap(*varValue(p.vars[i].at, p.vars[i].kind), p.work[i]);
    vkcoat();
  }
  vkcr();
  wrou("%s ", dsTrajStatus(p.frame, steps, energy, sh->termColumns).c_str());
  vkflush();
  if (p.sstructure) assignSstructure(p);
  for (int j = 1; j <= steps && !sh->interruptRequest; j++) {
    const double w = p.weights[static_cast<size_t>(steps - j)];
    for (size_t i = 0; i < n; i++) {
      if (p.isLocal[i]) continue;
      double* v = varValue(p.vars[i].at, p.vars[i].kind);
      *v = p.work[i] + (*v - p.work[i]) * w;
    }
    if (local) {
      vkcoat();
      moveLocal(p, w);
    }
    showStep(p, j);
  }
  return 1;
}

// The next frame after a shown one, or 0 when the playback stops there.
// A key is polled at every fifth frame, or waited for in stepwise mode.
int nextFrame(Play& p, int frames) {
  if (p.frame == p.w.last || p.frame + p.direction < 1 || p.frame + p.direction > frames) return 0;
  const int c = p.stepwise ? key(true) : p.frame % 5 == 0 ? key(false) : 0;
  return dsTrajNext(p.frame, p.w.last, frames, c, &p.direction, &p.stepwise);
}

// Opens the file and reads its header against the current object; the
// free flags follow the file's map. 1, or 0 after the message.
int openHeader(Play& p) {
  if (!trajOpen(p.t, p.w.path.c_str())) {
    if (p.t.refused) return 0;
    if (p.t.statFailed) {
      const int err = errno;
      wrer("[2435] cannot stat file %s : $", p.w.path.c_str());
      std::fprintf(sh->fper ? sh->fper : stderr, "%s\n", std::strerror(err));
      return readError(p, 0);
    }
    if (sh->interruptRequest) return wrer("Interrupted");
    return wrer("trajectory file \"%s\" not found", p.w.path.c_str());
  }
  if (p.w.movie && *p.w.movie) wrer(" no video support. Unable to write trajectory as movie");
  const int count = atomCount(p.ob);
  const int h = trajHeader(p.t, count);
  if (h == TRAJ_BAD_MAGIC) {
    trajClose(p.t);
    return wrer("[2436] this is not an VEK trajectory file. %s", kDsTrajSyntax);
  }
  if (h == TRAJ_BAD_ATOMS) {
    trajClose(p.t);
    return wrer("[2437] number of atoms in '%s' trajectory does not fit the current object. %s", p.w.path.c_str(),
                kDsTrajSyntax);
  }
  if (h == TRAJ_BAD_TERMS) {
    trajClose(p.t);
    return 0;
  }
  if (h != 1 || trajFreeFromMap(p.t, p.ob) != 1) return readError(p, 0);
  trajCount(p.t);
  rememberFrames(p.t.frames);
  if (p.t.partial && warnOn()) wrwarn(" Warning> [276] the last frame may be damaged\n");
  if (!vkge()) {
    trajClose(p.t);
    return 0;
  }
  return 1;
}

}  // namespace dstraj

int dsTrajRange(int frames, int* first, int* last) {
  const bool warn = settingOn("l_warn");
  if (*first == kDsTrajNone) {
    *first = 1;
    *last = frames;
    if (settingOn("l_info")) wrou(" Info> displaying the whole trajectory (%d frames)\n", frames);
  } else {
    if (*first > frames || *first < 1) {
      *first = *first > frames ? frames : 1;
      if (warn) wrwarn(" Warning> [277] starting frame # out of range, considered to be #%d\n", *first);
    }
    if (*last == kDsTrajNone) {
      *last = *first == frames ? 1 : frames;
      if (warn) wrwarn(" Warning> [278] last frame not specified, considered to be #%d\n", *last);
    } else if (*last > frames || *last < 1) {
      *last = *last > frames ? frames : 1;
      if (warn) wrwarn(" Warning> [279] last frame # out of range, considered to be #%d\n", *last);
    }
  }
  return *first <= *last ? 1 : -1;
}

void setDsTrajStepObserver(void (*observer)(int frame, int step)) { dstraj::observer = observer; }

int dsTrajNext(int frame, int last, int frames, int key, int* direction, bool* stepwise) {
  if (frame == last) return 0;
  if (key == 's') *stepwise = !*stepwise;
  if (key == 'r') *direction = -*direction;
  if (key == 'q') return 0;
  const int next = frame + *direction;
  return next < 1 || next > frames ? 0 : next;
}

std::vector<double> dsTrajWeights(int n, bool smooth) {
  std::vector<double> w(static_cast<size_t>(n > 0 ? n : 0));
  for (int k = 0; k < n; k++)
    w[static_cast<size_t>(k)] = smooth ? (1 - std::cos(k * dstraj::kPi / n)) / (1 - std::cos((k + 1) * dstraj::kPi / n))
                                       : static_cast<double>(k) / (k + 1);
  return w;
}

int dsTrajSteps(double sum, int nvar, double nMin, double nMax) {
  const double rms = nvar > 0 ? std::sqrt(sum / nvar) : 0;
  const double x = rms * nMax;
  if (!(x >= nMin)) return static_cast<int>(nMin);
  return x <= nMax ? static_cast<int>(x) : static_cast<int>(nMax);
}

double dsTrajWrap(double previous, double now, int symmetry) {
  const double period = symmetry > 1 ? dstraj::kTwoPi / symmetry : dstraj::kTwoPi;
  return now + std::remainder(previous - now, period);
}

bool dsTrajCounts(const char* name) {
  if (!name) return true;
  // The variables that place a molecule are named after its virtual
  // atoms, with the kind letter before them ("tvt3", "avt3", "bvt3").
  const bool vt = !std::strncmp(name, "vt", 2) || (name[0] && !std::strncmp(name + 1, "vt", 2));
  return !vt;
}

std::string dsTrajStatus(int frame, int steps, double energy, int width) {
  char part[64];
  std::snprintf(part, sizeof part, "%4d (%2d) ey%9.2f", frame, steps, dstraj::capped(energy));
  std::string s = part;
  for (int k = 0; sh && sh->terms && k < VK_N_TERMS - 3; k++) {
    const S_TERM& t = sh->terms[k];
    if (!t.active || !t.code) continue;
    std::snprintf(part, sizeof part, "; %s%9.2f", t.code, dstraj::capped(t.val));
    s += part;
  }
  const int most = width - 3;
  if (most >= 0 && static_cast<int>(s.size()) > most) s.resize(static_cast<size_t>(most));
  return s;
}

std::string dsTrajImageRoot(const char* given, const char* trajectory) {
  std::string root = given && *given ? given : dstraj::baseName(trajectory ? trajectory : "");
  if (root.find('/') != std::string::npos) return root;
  std::string dir = settingText("s_tempDir");
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + root;
}

std::string dsTrajImageName(const std::string& root, int counter, int format) {
  char number[16];
  std::snprintf(number, sizeof number, "_%06d", counter);
  const char* ext = format == cm_gif ? ".gif" : format == cm_rgb ? ".rgb" : format == cm_targa ? ".tga" : ".png";
  return root + number + ext;
}

bool dsTrajBackbone(const char* name) {
  char n[8] = {0};
  for (int i = 0; i < 7 && name && name[i]; i++) n[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  return !std::strcmp(n, "n") || !std::strcmp(n, "c") || !std::strcmp(n, "p") || !std::strncmp(n, "ca", 2) ||
         !std::strcmp(n, "c5'") || !std::strcmp(n, "c5*");
}

std::vector<S_AT*> dsTrajLoop(S_OB* ob) {
  std::vector<S_AT*> backbone;
  int first = -1, last = -1;
  for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
    if (!dsTrajBackbone(a->name)) continue;
    if (dstraj::anyFree(a)) {
      if (first < 0) first = static_cast<int>(backbone.size());
      last = static_cast<int>(backbone.size());
    }
    backbone.push_back(a);
  }
  if (first < 0) return {};
  return std::vector<S_AT*>(backbone.begin() + first, backbone.begin() + last + 1);
}

int vkDsTrajectory() {
  namespace ds = dstraj;
  if (!sh->graphicsActive) return wrer("[1136] display your molecule first. %s", kDsTrajSyntax);
  if (gecmop(cm_help)) {
    wrou(" %s\n", kDsTrajSyntax);
    return 1;
  }
  if (!sh->cuob) return wrer("[3877] object not found. %s", kDsTrajSyntax);
  ds::Play p;
  p.start = std::chrono::steady_clock::now();
  p.ob = sh->cuob;
  p.w = ds::readWords();
  if (p.w.image) {
    p.imageRoot = dsTrajImageRoot(p.w.imageRoot.c_str(), p.w.path.c_str());
    // Page input writes its images only into its private directory.
    if (!pageMayWrite(dsTrajImageName(p.imageRoot, 0, p.w.format).c_str())) return 0;
  }
  if (!ds::openHeader(p)) return 0;
  if (settingOn("l_info"))
    wrou(" Info> While playing trajectory file, active keys are: <r>everse, <s>tepwise and <q>uit\n");
  const int frames = p.t.frames;
  if (frames < 1) return ds::readError(p, 0);
  p.direction = dsTrajRange(frames, &p.w.first, &p.w.last);
  p.vars = ds::frameVariables(p.ob);
  p.work.assign(p.vars.size(), 0);
  p.isLocal.assign(p.vars.size(), 0);
  const int n = static_cast<int>(p.w.nMax);
  if (p.w.local && n > 1) ds::takeLocal(p);
  if (p.local.empty()) {
    if (p.w.local && settingOn("l_warn"))
      wrwarn(" Warning> [280] option  local  was ignored, because smoothing is not applied\n");
  } else {
    for (size_t i = 0; i < p.vars.size(); i++)
      for (const ds::Local& l : p.local)
        if (l.at == p.vars[i].at) p.isLocal[i] = 1;
    if (!vkge()) return ds::finish(p, false), 0;
    vkcoat();
  }
  ds::takeSteer(p);
  p.weights = dsTrajWeights(n, p.w.smooth);
  p.sstructure = p.w.sstructure;
  fnwwsz();
  p.frame = p.w.first;
  for (;;) {
    if (sh->interruptRequest) break;
    if (sh->graphicsActive) rdgfll();
    if (!ds::playFrame(p)) return ds::readError(p, p.frame);
    const int next = ds::nextFrame(p, frames);
    if (!next) break;
    p.frame = next;
  }
  const int framePlayed = p.frame;
  if (!ds::finish(p, true)) return 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
  if (settingOn("l_info"))
    wrou("\n Info> Stopped at frame #%d of %d (energy= %.2f, rate=%.2f fps)\n", framePlayed, frames,
         ds::capped(p.energy), seconds > 0 ? (p.shown + 1) / seconds : 0.0);
  ds::rememberFile(p.w.path.c_str());
  return 1;
}
