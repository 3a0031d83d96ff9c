// The Encapsulated PostScript drawing of a rooted tree (drnjtree): leaves
// spaced one unit apart, inner nodes placed by their branch lengths, labels
// and optional branch lengths; the centred title and the product logo.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/write/epsshared.h"  // psString, setPaperSize
#include "engine/sequence/align/njtree.h"
#include "engine/shell/interp/interrupt.h"  // sfwna
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/util/btree.h"
#include "engine/util/filehelp.h"

namespace treedraw {

const float kTiny = FLT_MIN;

// What the passes share with their visitors.
FILE* out = nullptr;
char** labels = nullptr;
float xs = 1;
bool lengths = false;
float widest = 0;  // W0: the farthest leaf from the root
int nLeaves = 0;

// X pass: dsum holds the distance of each node from the root.
bool place(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  if (!v->left) {
    if (v->dsum > widest) widest = v->dsum;
    return true;
  }
  v->left->dsum = v->dsum + v->left->length;
  v->right->dsum = v->dsum + v->right->length;
  return true;
}

// Y pass: a leaf has half a unit above and below; an inner node spreads
// its children by their branch lengths. lLength and rLength become the
// children's offsets, lHeight and rHeight the space above and below.
bool space(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  if (!v->left) {
    v->lHeight = v->rHeight = 0.5f;
    return true;
  }
  const float bl = v->left->length, br = v->right->length;
  float gap = widest > 0 ? static_cast<float>(log(static_cast<double>(nLeaves)) * 2 * (bl + br) / widest) : 0;
  if (!(gap >= 0.25f)) gap = 0.25f;
  const float total = v->left->rHeight + v->right->lHeight + gap;
  const float sum = bl + br;
  const float upper = sum > 0 ? bl * total / sum : total / 2, lower = sum > 0 ? br * total / sum : total / 2;
  v->lLength = upper;
  v->lHeight = upper + v->left->lHeight;
  v->rLength = lower;
  v->rHeight = lower + v->right->rHeight;
  return true;
}

// Draw pass: dsum and lDsum hold the x and y of the start of the node's
// branch.
bool draw(void* node) {
  S_NJTREE* v = static_cast<S_NJTREE*>(node);
  const float x = v->dsum, y = v->lDsum, run = xs * v->length;
  if (lengths)
    fprintf(out, "num %f %f moveto (%4.2f ) dup stringwidth pop neg %.3f rmoveto show\n", x, y, v->length, -0.25);
  if (!v->left) {
    const char* label = labels && v->index >= 0 ? labels[v->index] : nullptr;
    fprintf(out, "%s%f %f moveto %f 0 rlineto 0 %.3f rmoveto ( %s) show\n", lengths ? "lab " : "", x, y, run, -0.25,
            psString(label).c_str());
    return true;
  }
  v->left->dsum = v->right->dsum = x + run;
  v->left->lDsum = y + v->lLength;
  v->right->lDsum = y - v->rLength;
  fprintf(out, "%f %f moveto %f 0 rlineto 0 %f rmoveto 0 %f rlineto\n", x, y, run, -v->rLength,
          v->lLength + v->rLength);
  return true;
}

// Opens path for writing without the overwrite question; the page gate
// still decides.
FILE* openQuietly(const char* path, double* w, double* h) {
  const int confirm = settingOn("l_confirm");
  setSettingLogical("l_confirm", 0);
  setPaperSize(settingChoice("PLOT.paperSize", 0), w, h);
  FILE* f = efopen(path, "w");
  setSettingLogical("l_confirm", confirm);
  return f;
}

// Every node of the tree with its record as it is now: the passes use the
// records' fields as working space, and the caller's tree (the guide tree
// of an alignment, whose distance sums become leaf weights) must come back
// as it was.
std::vector<std::pair<S_NJTREE*, S_NJTREE>> saved(S_NJTREE* root) {
  std::vector<std::pair<S_NJTREE*, S_NJTREE>> nodes;
  std::vector<S_NJTREE*> stack{root};
  while (!stack.empty()) {
    S_NJTREE* v = stack.back();
    stack.pop_back();
    nodes.push_back({v, *v});
    if (v->left) stack.push_back(v->left);
    if (v->right) stack.push_back(v->right);
  }
  return nodes;
}

void restore(const std::vector<std::pair<S_NJTREE*, S_NJTREE>>& nodes) {
  for (const auto& n : nodes) *n.first = n.second;
}

}  // namespace treedraw

void ps_title(FILE* file, const char* text, float size, float x, float y) {
  fprintf(file, "gsave\n");
  fprintf(file, "/Times-Roman findfont %f scalefont setfont \n", size);
  fprintf(file, "%f %f moveto\n", x * 0.5, y * 1.1);
  fprintf(file, "(%s) dup stringwidth pop 2 div neg 0 rmoveto show\n", psString(text).c_str());
  fprintf(file, "grestore\n");
}

void ps_veklogo(FILE* file, float size, float x, float y) {
  fprintf(file, "gsave\n");
  fprintf(file, "%f %f translate\n", x, y);
  fprintf(file, "/Times-Italic findfont %f scalefont setfont\n", size < 1 ? 10 : size);
  fprintf(file, ".95 -.05 0\n");
  fprintf(file, "{setgray 0 0 moveto (VEK) show -1 .5 translate} for\n");
  fprintf(file, "1 -.5 translate\n");
  fprintf(file, "1 setgray 0 0 moveto (VEK) show\n");
  fprintf(file, "grestore\n");
}

int drnjtree(S_NJTREE* root, char** labels, const char* path, unsigned long long flags) {
  if (!path) return 1;
  if (!root) return 0;
  double w = 0, h = 0;
  FILE* f = treedraw::openQuietly(path, &w, &h);
  if (!f) return 0;
  treedraw::out = f;
  treedraw::labels = labels;
  treedraw::lengths = (flags & 0x200000ULL) != 0;
  treedraw::nLeaves = root->leaves;
  fprintf(f,
          "%%!PS-Adobe-3.0 EPSF-3.0\n%%%%Creator: %s software\n%%%%BoundingBox: %.0f %.0f %.0f %.0f\n%%%%Pages: "
          "1\n%%%%DocumentFonts:\n%%%%EndComments\n%%%%EndProlog\n",
          sfwna, 0.0, 0.0, w, h);
  fprintf(f, "%%%%Page: 1\n");
  fprintf(f, "/q {quit} def\n");
  const double pw = 460 * w / 600, ph = 580 * h / 800;
  fprintf(f, "%f %f translate \n", (w - pw) / 2, (h - ph) / 2);
  fprintf(f, "%f setlinewidth \n", 0.05);
  const float font = 1.2f - 2.0f / static_cast<float>(treedraw::nLeaves);
  if (treedraw::lengths) {
    fprintf(f, "/lab {/Times-Roman findfont %f scalefont setfont} bind def\n", font);
    fprintf(f, "/num {/Times-Roman findfont %f scalefont setfont} bind def\n", font / 2);
  } else {
    fprintf(f, "/Times-Roman findfont %f scalefont setfont\n", font);
  }
  fprintf(f, "/label { moveto show }def\n");
  const auto before = treedraw::saved(root);
  root->dsum = 0;
  treedraw::widest = 0;
  int ok = btree_from_root(root, treedraw::place) && btree_to_root(root, treedraw::space);
  if (ok) {
    const float ys = static_cast<float>(ph / (root->lHeight + root->rHeight));
    fprintf(f, "%f %f scale\n", ys, ys);
    // Room for the labels: more of it for small trees.
    const int inner = treedraw::nLeaves > 2 ? treedraw::nLeaves - 2 : 1;
    treedraw::xs = static_cast<float>(((pw - (3.0 / inner + 1) * 50) / (root->height + treedraw::kTiny)) / ys);
    root->dsum = 0;
    root->length = treedraw::kTiny;
    root->lDsum = root->rHeight;
    ok = btree_from_root(root, treedraw::draw);
    if (ok) {
      ps_title(f, "Evolutionary Neighbour-Joining Tree", 16 / ys, static_cast<float>(pw / ys),
               static_cast<float>(ph / ys));
      fprintf(f, "stroke\nshowpage\n");
    }
  }
  fclose(f);
  treedraw::restore(before);
  treedraw::out = nullptr;
  treedraw::labels = nullptr;
  if (!ok) return 0;
  if (settingOn("l_info"))
    wrou(" Info> Evolutionary tree created by the Neighbor-joining method written to file %s\n", path);
  return 1;
}
