// Feedback picking of atoms and graphics object vertices, the ligand and
// ray pickers, and rectangle and lasso selection into as_graph.
#include "graphics/render/pick.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "chem/model/chemdata.h"
#include "chem/shell/chemfromatoms.h"  // chemical_from_as_li
#include "chem/shell/ligand.h"  // isLigandObj, isLigandMol, selectLigands, LIGAND_MARK
#include "engine/functions/science/smalldisplay.h"
#include "engine/objects/build/objnames.h"
#include "engine/objects/model/fixvars.h"
#include "engine/objects/model/objtree.h"
#include "chem/shell/receptor.h"  // isReceptorObj
#include "engine/objects/model/selection_services.h"
#include "engine/objects/model/selslots.h"
#include "engine/projectfile/rdobject.h"  // fnob
#include "engine/shell/interp/gfstate.h"
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/render/cursors.h"
#include "graphics/render/glsetup.h"
#include "graphics/render/graphics_services.h"
#include "graphics/render/lights.h"

namespace {

const int kPickGraphSlot = 6;  // as_graph

bool pickTrace() { return settingOn("l_bug"); }

bool isRibbonAnchor(const char* name) {
  static const char* const names[] = {"ca", "n", "c", "p", "c5'", "c5*"};
  for (const char* n : names)
    if (strcmp(name, n) == 0) return true;
  return false;
}

// The atom-representation test of the pickers and the selection: an atom
// of as_graph shown in any way (itself or its residue), any other atom
// shown in an atom representation other than 0x8000, or a ribbon anchor of
// a residue shown as ribbon.
bool atomPickable(const S_AT* a) {
  const uint32_t residueShown = a->re ? a->re->dsw[0] : 0;
  if (a->selMask & slotBit(kPickGraphSlot)) return a->dsw[0] != 0 || residueShown != 0;
  if (a->dsw[0] & 0xf7fff) return true;
  return (residueShown & 0x20000) && isRibbonAnchor(a->name);
}

// One candidate point with the record it stands for.
struct Candidate {
  double p[3];
  S_AT* atom;
  S_VAGROB* grob;
  int tag;  // which point of the record (bond mode: 0 or 1)
};

// Walks candidates in a fixed order; a cursor can be saved and restored so
// that a pass can be walked twice (send, then read).
class AtomWalker {
public:
  AtomWalker(uint32_t mask, S_OB* only, bool bondMode, bool ligandsOnly)
      : mask_(mask), only_(only), bond_(bondMode), ligands_(ligandsOnly) {
    ob_ = only ? only : sh->firstObject;
  }
  struct Cursor {
    S_OB* ob;
    S_AT* at;
    int half;
    bool entered;
  };
  Cursor save() const { return {ob_, at_, half_, entered_}; }
  void restore(const Cursor& c) { ob_ = c.ob, at_ = c.at, half_ = c.half, entered_ = c.entered; }

  bool next(Candidate* c) {
    for (;;) {
      if (bond_ && at_ && half_ == 1) {
        half_ = 2;
        fillBond(c, 1);
        return true;
      }
      if (!advance()) return false;
      if (!accept(at_)) continue;
      c->atom = at_;
      c->grob = nullptr;
      if (bond_) {
        half_ = 1;
        fillBond(c, 0);
      } else {
        c->p[0] = at_->x, c->p[1] = at_->y, c->p[2] = at_->z;
        c->tag = 0;
      }
      return true;
    }
  }

private:
  bool objectAccepted(const S_OB* ob) const {
    if (ligands_ && isLigandToolSelected()) return isLigandObj(ob) || isReceptorObj(ob);
    return true;
  }
  // The next atom of the walk, objects in chain order.
  bool advance() {
    half_ = 0;
    for (;;) {
      if (!ob_) return false;
      if (!entered_) {
        entered_ = true;
        at_ = objectAccepted(ob_) ? obFirstAtom(ob_) : nullptr;
      } else if (at_) {
        at_ = at_->next;
      }
      if (at_) return true;
      ob_ = only_ ? nullptr : ob_->next;
      entered_ = false;
    }
  }
  bool accept(const S_AT* a) const {
    if (!(a->selMask & mask_)) return false;
    if (!bond_) return atomPickable(a);
    // Free torsions whose axis bond is drawn as wire or stick at both ends.
    if (!a->vk || !a->re || !a->re->ml || !a->re->ml->ob || a->re->ml->ob->type != 0) return false;
    if (!varFree(a, 0)) return false;
    const S_AT* b = a->vk->parent;
    const S_AT* c = b && b->vk ? b->vk->parent : nullptr;
    return b && c && (b->dsw[0] & 0x3) && (c->dsw[0] & 0x3);
  }
  // The points at one and three quarters of the axis bond from its first
  // atom (the bond atom of the moving atom).
  void fillBond(Candidate* c, int which) {
    const S_AT* b = at_->vk->parent;
    const S_AT* d = b->vk->parent;
    const double f = which ? 0.75 : 0.25;
    c->p[0] = b->x + f * (d->x - b->x);
    c->p[1] = b->y + f * (d->y - b->y);
    c->p[2] = b->z + f * (d->z - b->z);
    c->atom = at_;
    c->grob = nullptr;
    c->tag = which;
  }

  uint32_t mask_;
  S_OB* only_;
  bool bond_, ligands_;
  S_OB* ob_;
  S_AT* at_ = nullptr;
  int half_ = 0;       // bond mode: 1 after the first point of an atom
  bool entered_ = false;
};

// The vertices of the shown graphics objects.
class GrobWalker {
public:
  explicit GrobWalker(int flags) : flags_(flags) {}
  bool next(Candidate* c) {
    for (; g_ < sh->nGrobs; g_++, v_ = 0) {
      S_VAGROB* grob = &sh->vagrob[g_];
      if (!grob->points || !(grob->display[0] & GROB_SHOWN)) continue;
      // Labelled objects only: no graphics object carries a label yet.
      if (flags_ & 0x800) continue;
      if (v_ < grob->npoints) {
        const float* q = grob->points + 3 * v_;
        c->p[0] = q[0], c->p[1] = q[1], c->p[2] = q[2];
        c->atom = nullptr;
        c->grob = grob;
        c->tag = v_++;
        return true;
      }
    }
    return false;
  }

private:
  int flags_;
  int g_ = 0, v_ = 0;
};

// The messages of one picker.
struct PickMessages {
  const char* name;     // trace name
  const char* size;     // feedback overflow
  const char* token;    // unexpected token, with %f
  bool countInTrace;
};

struct Hit {
  Candidate c;
  float depth;
  bool found;
};

// The CPU screen of the pick loop: each candidate is projected through
// the current projection x modelview and viewport in double precision;
// the ones that certainly fall outside the pick circle (with a margin far
// above the rounding of GL's float transform) or certainly behind the eye
// (clip w < 0: GL clips them) are dropped. The rest go to feedback, which
// alone decides clipping (near and far planes, user clip planes), the
// window position and the depth, so the winner is the one feedback finds
// over all candidates.
class PickScreen {
public:
  PickScreen(float x, float y, double tolerance) : x_(x), y_(y) {
    double M[16], P[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, M);
    glGetDoublev(GL_PROJECTION_MATRIX, P);
    glGetIntegerv(GL_VIEWPORT, vp_);
    for (int c = 0; c < 4; c++)
      for (int r = 0; r < 4; r++) {
        double s = 0;
        for (int k = 0; k < 4; k++) s += P[4 * k + r] * M[4 * c + k];
        PM_[4 * c + r] = s;
      }
    reach_ = std::sqrt(tolerance) + 2;
  }
  // False only when feedback cannot make the point a hit.
  bool mayHit(const double p[3]) const {
    // GL takes the vertex in floats.
    const double q[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    double c[4], b[4];
    for (int r = 0; r < 4; r++) {
      c[r] = PM_[r] * q[0] + PM_[4 + r] * q[1] + PM_[8 + r] * q[2] + PM_[12 + r];
      b[r] = std::fabs(PM_[r] * q[0]) + std::fabs(PM_[4 + r] * q[1]) + std::fabs(PM_[8 + r] * q[2]) +
             std::fabs(PM_[12 + r]);
    }
    const double slack = 1e-4;  // relative; floats round at 6e-8
    if (c[3] < -slack * b[3]) return false;
    if (!(c[3] > slack * b[3])) return true;  // w near 0 or not a number
    const double w = c[3];
    const double wx = vp_[0] + (c[0] / w + 1) * vp_[2] / 2;
    const double wy = vp_[1] + (c[1] / w + 1) * vp_[3] / 2;
    // The error of x / w in window pixels, bounded from the sizes of the
    // sums (a point far from the origin or a matrix with a large
    // translation rounds more).
    const double ex = slack * (b[0] + std::fabs(c[0]) * b[3] / w) / w * std::fabs(vp_[2]) / 2;
    const double ey = slack * (b[1] + std::fabs(c[1]) * b[3] / w) / w * std::fabs(vp_[3]) / 2;
    const double dx = wx - x_, dy = wy - y_, r = reach_ + ex + ey;
    return !(dx * dx + dy * dy >= r * r);
  }

private:
  float x_, y_;
  double PM_[16];
  int vp_[4];
  double reach_;
};

// The common pick loop: the candidates the CPU screen keeps go in passes
// of at most GF_PICK_POINTS points, each sent in feedback mode and read
// back in the same order, never past the count returned. A hit is closer
// than tolerance (squared pixels) and strictly nearer in depth than the
// best so far, which carries over the passes.
template <class Walker>
Hit pickLoop(Walker& walker, float x, float y, double tolerance, const PickMessages& m,
             double startDepth = 1.0) {
  Hit best{};
  best.depth = static_cast<float>(startDepth);
  best.found = false;
  float* buffer = gfFeedbackBuffer();
  if (!buffer) return best;
  const bool trace = pickTrace();
  const PickScreen screen(x, y, tolerance);
  std::vector<Candidate> kept;
  Candidate c;
  while (walker.next(&c))
    if (screen.mayHit(c.p)) kept.push_back(c);
  const int total = static_cast<int>(kept.size());
  // After a frame that placed a raster position, the driver (llvmpipe)
  // returns its first feedback vertex through a stale viewport; that
  // vertex is now the likeliest hit, so one point is sent and dropped.
  if (total > 0) {
    glFeedbackBuffer(GF_FEEDBACK_FLOATS, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    glBegin(GL_POINTS);
    glVertex3d(kept[0].p[0], kept[0].p[1], kept[0].p[2]);
    glEnd();
    glRenderMode(GL_RENDER);
  }
  for (int first = 0; first < total; first += GF_PICK_POINTS) {
    const int sent = total - first < GF_PICK_POINTS ? total - first : GF_PICK_POINTS;
    glFeedbackBuffer(GF_FEEDBACK_FLOATS, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    for (int i = 0; i < sent; i++) {
      const double* p = kept[first + i].p;
      glBegin(GL_POINTS);
      glVertex3d(p[0], p[1], p[2]);
      glEnd();
      glPassThrough(static_cast<float>(i));
    }
    const int n = glRenderMode(GL_RENDER);
    if (n < 0 || n > GF_FEEDBACK_FLOATS) {
      wrer("%s", m.size);
      return best;
    }
    const bool skip = n <= 2 * sent;
    if (trace) {
      if (m.countInTrace)
        wrou(" %s> FEEDBACKBUFSIZE=%d le=%d%s (ipt=%d)\n", m.name, GF_FEEDBACK_FLOATS, n,
             skip ? " skip it" : "", sent);
      else
        wrou(" %s> FEEDBACKBUFSIZE=%d le=%d%s\n", m.name, GF_FEEDBACK_FLOATS, n,
             skip ? " skip it" : "");
    }
    if (skip) continue;
    int k = 0;
    for (int i = 0; i < sent; i++) {
      if (k + 2 > n) break;
      const Candidate& cand = kept[first + i];
      const float token = buffer[k];
      if (token == GL_POINT_TOKEN && k + 6 <= n) {
        const float wx = buffer[k + 1], wy = buffer[k + 2], wz = buffer[k + 3];
        k += 6;
        const double dx = wx - x, dy = wy - y;
        if (dx * dx + dy * dy < tolerance && wz < best.depth) {
          best.c = cand;
          best.depth = wz;
          best.found = true;
          if (trace && cand.atom) wrou(" Oy! %s\n", atst(cand.atom));
          if (trace && cand.grob)
            wrou("PICKED POINT {%f %f %f} %d-th in %s\n", cand.p[0], cand.p[1], cand.p[2], cand.tag,
                 cand.grob->name);
        }
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        k += 2;
      } else {
        wrer(m.token, static_cast<double>(token));
        return best;
      }
    }
  }
  return best;
}

}  // namespace

float* gfFeedbackBuffer() {
  if (!sh || !sh->ext) return nullptr;
  // The capture of the scene may have made a larger buffer; a smaller one
  // never exists.
  GF_WINDOW_DATA_EXT* g = sh->ext;
  if (!g->feedback) {
    g->feedback = NNEW(GLfloat, GF_FEEDBACK_FLOATS);
    g->feedbackSize = g->feedback ? GF_FEEDBACK_FLOATS : 0;
  }
  return g->feedback;
}

double pixelsInAngstrom() {
  double M[16], P[16];
  int viewport[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double scale = std::sqrt(M[0] * M[0] + M[1] * M[1] + M[2] * M[2]);
  return scale * std::fabs(P[0]) * viewport[2] / 2;
}

double pickZoom() {
  const double p = pixelsInAngstrom() / 50;
  const double z = p > 1 ? p : 1;
  if (pickTrace()) wrou("PickZoom = %.1f ", z);
  return z;
}

S_AT* vkPickAtom(int x, int y, int* bondEnd, uint32_t slotMask, S_OB* only) {
  if (!sh || !sh->firstObject) return nullptr;
  if (slotMask == 0) slotMask = 1;
  const double tolerance = 100 * pickZoom();
  AtomWalker walker(slotMask, only, bondEnd != nullptr, true);
  const PickMessages m = {"vkPickAtom", "[591] vek-absurd in vkPickAtom: unexpected GL_FEEDBACK size",
                          bondEnd ? "[4092] vek-absurd in vkPickAtom: unexpected GL_TOKEN %f"
                                  : "[592] vek-absurd in vkPickAtom: unexpected GL_TOKEN %f",
                          true};
  Hit hit = pickLoop(walker, static_cast<float>(x), static_cast<float>(y), tolerance, m);
  S_AT* atom = hit.found ? hit.c.atom : nullptr;
  if (bondEnd && atom) *bondEnd = hit.c.tag;
  if (sh->ext) sh->ext->pickedAtom = atom;
  return atom;
}

S_VAGROB* vkPickGrob(int x, int y, int flags) {
  if (!sh || sh->nGrobs <= 0) return nullptr;
  GrobWalker walker(flags);
  const PickMessages m = {"vkPickGrob", "[593] vek-absurd in vkPickGrob: unexpected GL_FEEDBACK size",
                          "[594] vek-absurd in vkPickGrob: unexpected GL_TOKEN %f", false};
  Hit hit = pickLoop(walker, static_cast<float>(x), static_cast<float>(y), 100, m);
  return hit.found ? hit.c.grob : nullptr;
}

S_RE* vkPickResLabel(int, int) { return nullptr; }
S_SWFT* vkPickSiteLabel(int, int, int*) { return nullptr; }
int vkPickBox(int, int) { return -1; }

S_AT* vkPickLigandAtom(int x, int y) {
  if (!sh || !sh->firstObject) return nullptr;
  bool any = false;
  for (S_OB* ob = sh->firstObject; ob && !any; ob = ob->next) any = isLigandObj(ob);
  if (!any) return nullptr;
  // Ligand molecules' displayed atoms, one pass, through the atom loop.
  float* buffer = gfFeedbackBuffer();
  if (!buffer) return nullptr;
  const double tolerance = 100 * pickZoom();
  S_AT* best = nullptr;
  float bestDepth = 1;
  int sent = 0;
  glFeedbackBuffer(GF_FEEDBACK_FLOATS, GL_3D, buffer);
  glRenderMode(GL_FEEDBACK);
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!isLigandObj(ob)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!isLigandMol(ml)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!a->dsw[0] || sent >= GF_PICK_POINTS) continue;
          glBegin(GL_POINTS);
          glVertex3d(a->x, a->y, a->z);
          glEnd();
          glPassThrough(0);
          sent++;
        }
    }
  }
  const int n = glRenderMode(GL_RENDER);
  if (n < 0 || n > GF_FEEDBACK_FLOATS) {
    wrer("[591] vek-absurd in vkPickAtom: unexpected GL_FEEDBACK size");
    return nullptr;
  }
  if (n <= 2 * sent) return nullptr;
  int k = 0, read = 0;
  for (S_OB* ob = sh->firstObject; ob; ob = ob->next) {
    if (!isLigandObj(ob)) continue;
    for (S_ML* ml = ob->firstMol; ml; ml = ml->next) {
      if (!isLigandMol(ml)) continue;
      for (S_RE* re = ml->firstRes; re; re = re->next)
        for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
          if (!a->dsw[0] || read >= sent) continue;
          read++;
          if (k + 2 > n) return best;
          if (buffer[k] == GL_POINT_TOKEN && k + 6 <= n) {
            const double dx = buffer[k + 1] - x, dy = buffer[k + 2] - y;
            if (dx * dx + dy * dy < tolerance && buffer[k + 3] < bestDepth) {
              best = a;
              bestDepth = buffer[k + 3];
              if (pickTrace()) wrou(" Oy! %s\n", atst(a));
            }
            k += 6;
          } else if (buffer[k] == GL_PASS_THROUGH_TOKEN) {
            k += 2;
          } else {
            wrer("[592] vek-absurd in vkPickAtom: unexpected GL_TOKEN %f",
                 static_cast<double>(buffer[k]));
            return best;
          }
        }
    }
  }
  return best;
}

namespace {

void pickSetPreference(const char* name, int index) {
  int type = 0;
  void* record = fnimnaValue(name, &type);
  if (type == WD_PREFERENCE) static_cast<S_VAPREF*>(record)->current = index;
}

}  // namespace

int vkPickLigandBond(int x, int y, S_AT** first, S_AT** second) {
  if (first) *first = nullptr;
  if (second) *second = nullptr;
  if (!sh) return 0;
  int type = 0;
  const S_VAST* s = static_cast<const S_VAST*>(fnimnaValue("LIGAND.selection", &type));
  S_OB* ob = type == WD_STRING && s && s->vu && s->vu[0] ? fnob(s->vu) : nullptr;
  if (!ob) return 0;
  selectLigands(ob);
  // The conversion chooses atoms by their own mark: the atoms of the
  // marked molecules take the molecules' mark (slot 30 is a working mark).
  for (S_ML* ml = ob->firstMol; ml; ml = ml->next)
    for (S_RE* re = ml->firstRes; re; re = re->next)
      for (S_AT* a = residueAtoms(re); a && a->re == re; a = a->next) {
        if (ml->selMask & LIGAND_MARK) a->selMask |= LIGAND_MARK;
        else a->selMask &= ~LIGAND_MARK;
      }
  // The ligand's chemical as it stands in 3D, with the atom behind each of
  // its atoms: its bonds are drawn and picked.
  S_ATLI atoms;
  std::vector<int> map;
  Chemical chemical =
      chemical_from_as_li(LIGAND_MARK, ob, nullptr, &map, false, HM_KEEP, &atoms, CF_KEEP3D, nullptr, nullptr);
  std::vector<std::pair<S_AT*, S_AT*>> bonds;
  for (int k = 0; !chemical.isNull() && k < chemical->nBonds(); k++) {
    const int i = chemical->bond(k).atomA, j = chemical->bond(k).atomB;
    if (i < 0 || j < 0 || i >= static_cast<int>(map.size()) || j >= static_cast<int>(map.size())) continue;
    const int a = map[static_cast<size_t>(i)], b = map[static_cast<size_t>(j)];
    if (a < 0 || b < 0 || a >= static_cast<int>(atoms.size()) || b >= static_cast<int>(atoms.size())) continue;
    bonds.emplace_back(atoms[static_cast<size_t>(a)], atoms[static_cast<size_t>(b)]);
  }
  if (bonds.empty()) return 0;
  const size_t nb = bonds.size();
  // 7 values a bond: a line token with two points and a pass-through.
  if (nb > static_cast<size_t>(INT32_MAX / 7)) return wrer("[4056] not enough memory for feedback.\n");
  std::vector<float> buffer;
  try {
    buffer.resize(7 * nb);
  } catch (const std::bad_alloc&) {
    return wrer("[4056] not enough memory for feedback.\n");
  }
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  for (const auto& b : bonds) {
    const S_AT *a1 = b.first, *a2 = b.second;
    glBegin(GL_LINES);
    glVertex3d(a1->x, a1->y, a1->z);
    glVertex3d(a2->x, a2->y, a2->z);
    glEnd();
    glPassThrough(0);
  }
  const int n = glRenderMode(GL_RENDER);
  if (n <= 2 * static_cast<int>(nb)) return 0;
  const double mx = x, my = y;
  double best = 5;
  int winner = -1;
  size_t bond = 0;
  for (int k = 0; k < n && bond < nb;) {
    const float token = buffer[k];
    if ((token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) && k + 5 <= n) {
      const double x1 = buffer[k + 1], y1 = buffer[k + 2], x2 = buffer[k + 3], y2 = buffer[k + 4];
      k += 5;
      const double L2 = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
      if (L2 <= 1e-10) continue;  // a bond seen end on
      const double L = std::sqrt(L2);
      const double D = std::fabs((mx - x1) * (y2 - y1) + (x1 - x2) * (my - y1)) / L;
      const double M = ((x2 - x1) * (mx - x1) + (y2 - y1) * (my - y1)) / L;
      if (D < best && M >= -5 && M <= L + 5) {
        best = D;
        winner = static_cast<int>(bond);
      }
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      k += 2;
      bond++;
    } else {
      k++;
    }
  }
  if (winner < 0) return 0;
  if (first) *first = bonds[static_cast<size_t>(winner)].first;
  if (second) *second = bonds[static_cast<size_t>(winner)].second;
  return 1;
}

int torsToolMouseOver(int x, int y, S_OB* object) {
  if (!sh || !sh->ext || !object) return 0;
  const int height = sh->ext->currentWindow ? sh->ext->currentWindow->height : 0;
  S_AT* atom = vkPickAtom(x, height - y, nullptr, 0, object);
  const int cursor = atom ? 4 : 0;
  if (currentGfCursor == cursor) return atom != nullptr;
  gfDefineCursor(cursor);
  const int full = settingOn("l_easyRotate") ? 0 : 1;
  if (!atom) {
    compileLists(0x40, 0);
    vkRedraw(full);
    return 0;
  }
  // The label shows in the compiled list only: the display words and the
  // label style are put back at once.
  const int style = settingChoice("varLabelStyle", 0);
  pickSetPreference("varLabelStyle", 3);
  std::vector<uint32_t> saved;
  for (S_AT* a = obFirstAtom(object); a; a = a->next) {
    saved.push_back(a->dsw[0]);
    a->dsw[0] &= ~0x80u;
  }
  atom->dsw[0] |= 0x80;
  compileLists(0x40, 0);
  vkRedraw(full);
  size_t i = 0;
  for (S_AT* a = obFirstAtom(object); a && i < saved.size(); a = a->next) a->dsw[0] = saved[i++];
  pickSetPreference("varLabelStyle", style);
  return 1;
}

double polidist(const S_AT* atom, const double p[3], const double q[3]) {
  const double d[3] = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
  const double e[3] = {p[0] - atom->x, p[1] - atom->y, p[2] - atom->z};
  const double c[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2],
                       d[0] * e[1] - d[1] * e[0]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / len;
}

namespace {


// Window point at normalised depth zn (-1 near, +1 far) to model space.
bool unproject(double wx, double wy, double zn, const double PMinv[16], const int vp[4],
               double out[3]) {
  const double in[4] = {2 * (wx - vp[0]) / vp[2] - 1, 2 * (wy - vp[1]) / vp[3] - 1, zn, 1};
  double r[4];
  for (int i = 0; i < 4; i++)
    r[i] = PMinv[i] * in[0] + PMinv[4 + i] * in[1] + PMinv[8 + i] * in[2] + PMinv[12 + i] * in[3];
  if (r[3] == 0) return false;
  for (int i = 0; i < 3; i++) out[i] = r[i] / r[3];
  return true;
}

}  // namespace

S_AT* vkPickAtomUnproject(int x, int y, uint32_t slotMask, S_OB* only) {
  if (!sh || !sh->firstObject) return nullptr;
  if (slotMask == 0) slotMask = 1;
  const double p = pixelsInAngstrom();
  double M[16], P[16], Minv[16], PM[16], PMinv[16];
  int vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, M);
  glGetDoublev(GL_PROJECTION_MATRIX, P);
  glGetIntegerv(GL_VIEWPORT, vp);
  if (!gfInvert4(M, Minv) || vp[2] <= 0 || vp[3] <= 0) return nullptr;
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      double s = 0;
      for (int k = 0; k < 4; k++) s += P[4 * k + r] * M[4 * c + k];
      PM[4 * c + r] = s;
    }
  if (!gfInvert4(PM, PMinv)) return nullptr;
  double N[3], F[3];
  if (!unproject(x, y, -1, PMinv, vp, N) || !unproject(x, y, 1, PMinv, vp, F)) return nullptr;
  const double d[3] = {N[0] - F[0], N[1] - F[1], N[2] - F[2]};
  const double hiN = N[0] * d[0] + N[1] * d[1] + N[2] * d[2];
  const double loF = F[0] * d[0] + F[1] * d[1] + F[2] * d[2];
  const double reach = 10 / (0.25 * p);
  S_AT* best = nullptr;
  double bestDot = 0;
  for (S_OB* ob = only ? only : sh->firstObject; ob; ob = only ? nullptr : ob->next) {
    if (!(ob->selMask & slotMask)) continue;
    if (isLigandToolSelected() && !isLigandObj(ob) && !isReceptorObj(ob)) continue;
    for (S_AT* a = obFirstAtom(ob); a; a = a->next) {
      if (!(a->selMask & slotMask)) continue;
      bool candidate;
      if (a->selMask & slotBit(kPickGraphSlot)) {
        candidate = a->dsw[0] != 0 || (a->re && a->re->dsw[0] != 0);
      } else {
        const char* n = a->name;
        const bool backbone = strncmp(n, "ca", 2) == 0 || strcmp(n, "n") == 0 ||
                              strcmp(n, "c") == 0 || strcmp(n, "p") == 0 ||
                              strncmp(n, "c5'", 3) == 0 || strncmp(n, "c5*", 3) == 0;
        candidate = (a->dsw[0] & 0xf7fff) || (a->re && (a->re->dsw[0] & 0x20000) && backbone);
      }
      if (!candidate) continue;
      const double dot = d[0] * a->x + d[1] * a->y + d[2] * a->z;
      if (polidist(a, N, F) > reach || dot > hiN || dot < loF) continue;
      if (!best || dot > bestDot) best = a, bestDot = dot;
    }
  }
  return best;
}

namespace {

// Applies mode m (0 new, 1 add, 2 remove, 3 toggle) to one bit.
void applyBit(uint32_t* mask, uint32_t bit, int m) {
  if (m == 2)
    *mask &= ~bit;
  else if (m == 3)
    *mask ^= bit;
  else
    *mask |= bit;
}

bool insideRegion(float x, float y, int x1, int y1, int x2, int y2, int n, const int* poly) {
  if ((x1 - x) * (x2 - x) > 0 || (y1 - y) * (y2 - y) > 0) return false;
  return n == 0 || isInsidePoly(static_cast<int>(x), static_cast<int>(y), n, poly);
}

}  // namespace

int selectByLasso(int x1, int y1, int x2, int y2, int n, const int* poly, int complement) {
  if (!sh) return 1;
  int m = settingChoice("GRAPHICS.selectionMode", 0);
  if (complement) m = 3 - m;
  const int level = settingChoice("GRAPHICS.selectionLevel", 3);
  const uint32_t bit = slotBit(kPickGraphSlot);
  const bool trace = pickTrace();
  if (trace) wrou("\n XXXXXX selByBox %d %d %d %d\n", x1, y1, x2, y2);
  if (m == 0) {
    zcslat(kPickGraphSlot);
    for (int g = 0; g < sh->nGrobs; g++) sh->vagrob[g].flags &= ~0x10u;
  }
  float* buffer = gfFeedbackBuffer();
  if (!buffer) return 0;

  // Graphics objects: their first vertex, one pass.
  int nGrobs = 0;
  {
    int sent = 0;
    glFeedbackBuffer(GF_FEEDBACK_FLOATS, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    for (int g = 0; g < sh->nGrobs && sent < GF_PICK_POINTS; g++) {
      const S_VAGROB* grob = &sh->vagrob[g];
      if (!grob->points || grob->npoints < 1 || !(grob->display[0] & GROB_SHOWN)) continue;
      glBegin(GL_POINTS);
      glVertex3fv(grob->points);
      glEnd();
      glPassThrough(static_cast<float>(g));
      sent++;
    }
    const int got = glRenderMode(GL_RENDER);
    if (got < 0 || got > GF_FEEDBACK_FLOATS) {
      wrer("[589] vek-absurd in selectByLasso: unexpected GL_FEEDBACK size");
    } else if (got > 2 * sent) {
      int k = 0;
      for (int g = 0, i = 0; g < sh->nGrobs && i < sent; g++) {
        S_VAGROB* grob = &sh->vagrob[g];
        if (!grob->points || grob->npoints < 1 || !(grob->display[0] & GROB_SHOWN)) continue;
        i++;
        if (k + 2 > got) break;
        if (buffer[k] == GL_POINT_TOKEN && k + 6 <= got) {
          if (insideRegion(buffer[k + 1], buffer[k + 2], x1, y1, x2, y2, n, poly)) {
            applyBit(&grob->flags, 0x10, m);
            nGrobs++;
          }
          k += 6;
        } else if (buffer[k] == GL_PASS_THROUGH_TOKEN) {
          k += 2;
        } else {
          wrer("[590a] vek-absurd in selectByLasso: unexpected GL_TOKEN %f",
               static_cast<double>(buffer[k]));
          break;
        }
      }
    }
  }

  // Atoms, in passes; at object, molecule and residue level a toggle flips
  // a node once per run of its consecutive atoms.
  int nAtoms = 0;
  const void* lastNode = nullptr;
  AtomWalker walker(~0u, nullptr, false, false);
  bool failed = false;
  for (bool more = true; more && !failed;) {
    AtomWalker::Cursor start = walker.save();
    Candidate c;
    int sent = 0;
    glFeedbackBuffer(GF_FEEDBACK_FLOATS, GL_3D, buffer);
    glRenderMode(GL_FEEDBACK);
    while (sent < GF_PICK_POINTS && walker.next(&c)) {
      glBegin(GL_POINTS);
      glVertex3d(c.p[0], c.p[1], c.p[2]);
      glEnd();
      glPassThrough(static_cast<float>(sent));
      sent++;
    }
    more = sent == GF_PICK_POINTS;
    const int got = glRenderMode(GL_RENDER);
    if (sent == 0) break;
    AtomWalker::Cursor end = walker.save();
    if (got < 0 || got > GF_FEEDBACK_FLOATS) {
      wrer("[589] vek-absurd in selectByBox: unexpected GL_FEEDBACK size");
      break;
    }
    if (got <= 2 * sent) continue;
    walker.restore(start);
    int k = 0;
    for (int i = 0; i < sent && walker.next(&c); i++) {
      if (k + 2 > got) break;
      if (buffer[k] == GL_POINT_TOKEN && k + 6 <= got) {
        if (insideRegion(buffer[k + 1], buffer[k + 2], x1, y1, x2, y2, n, poly)) {
          S_AT* a = c.atom;
          nAtoms++;
          if (trace) wrou(" selByLasso! %s\n", atst(a));
          uint32_t* target = &a->selMask;
          const void* node = a;
          if (level == 0 && a->re && a->re->ml && a->re->ml->ob)
            target = &a->re->ml->ob->selMask, node = a->re->ml->ob;
          else if (level == 1 && a->re && a->re->ml)
            target = &a->re->ml->selMask, node = a->re->ml;
          else if (level == 2 && a->re)
            target = &a->re->selMask, node = a->re;
          if (m != 3 || node != lastNode || node == a) applyBit(target, bit, m);
          lastNode = node;
        }
        k += 6;
      } else if (buffer[k] == GL_PASS_THROUGH_TOKEN) {
        k += 2;
      } else {
        wrer("[590] vek-absurd in selectByLasso: unexpected GL_TOKEN %f",
             static_cast<double>(buffer[k]));
        failed = true;
        break;
      }
    }
    walker.restore(end);
  }
  if (trace) {
    const char* more = complement ? "more " : "";
    wrou("\r ===> selected %d %sgrob%s \n", nGrobs, more, nGrobs == 1 ? "" : "s");
    wrou("\r ===> selected %d %satom%s in  as_graph \n", nAtoms, more, nAtoms == 1 ? "" : "s");
  }
  sh->slotLevel[kPickGraphSlot] = level >= 4 ? LEVEL_ATOM : level + 1;
  a_ascend(kPickGraphSlot);
  a_propagate(sh->slotLevel[kPickGraphSlot], kPickGraphSlot);
  compileLists(0xf7fff, 0);
  return 1;
}

int selectByBox(int x1, int y1, int x2, int y2, int complement) {
  return selectByLasso(x1, y1, x2, y2, 0, nullptr, complement);
}
