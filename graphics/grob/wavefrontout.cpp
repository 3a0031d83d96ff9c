// The Wavefront OBJ writer (every leaf of the hierarchy a group with its
// material and texture coordinates, normals negated back), the export of
// an object as OBJ, MTL and images directory, and the shared textures
// directory.
#include <cstdio>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/values/kivstring.h"
#include "engine/objects/grob/grob.h"
#include "engine/objects/grob/grobgraph.h"
#include "engine/projectfile/outfile.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/scratch.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/filehelp.h"
#include "engine/util/versions.h"
#include "graphics/grob/wavefront.h"

namespace wavefrontout {

// A point index of a face line with its texture and normal parts.
void writeCorner(FILE* file, int point, int texture, bool normals) {
  // Points are stored from 0 while OBJ counts from 1. Point 4 with texture 9 and normals comes out
  // as " 5/9/5", and with neither as " 5".
  std::fprintf(file, " %d", point + 1);
  if (texture > 0) std::fprintf(file, "/%d", texture);
  // Normals are written one per point in point order, so the point number serves as the normal
  // number too. Without a texture the double slash keeps the middle slot empty, as in "5//5".
  if (normals) std::fprintf(file, texture > 0 ? "/%d" : "//%d", point + 1);
}

// The texture coordinates of the leaves, then their groups and faces.
void writeLeaves(const S_VAGROB* g, FILE* file) {
  const GVector<GrobNode>& nodes = g->graph->nodes;
  const bool normals = g->norm != nullptr;
  // Texture index of each leaf's first point, 0 for a leaf without.
  GVector<int> firstTexture(nodes.size(), 0);
  int written = 0;
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& n = nodes[i];
    if (!n.isLeaf() || n.texCoords.isEmpty()) continue;
    // The blank line is written once, before the first "vt" line, and not at all when no leaf has
    // coordinates.
    if (written == 0) std::fputc('\n', file);
    // The numbering runs on across leaves: if the first textured leaf has 4 points it starts at 1
    // and the next one at 5. Since real indices start at 1, 0 is free to mean no texture.
    firstTexture.r(i) = written + 1;
    for (int p = 0; p < n.npoints; p++) {
      // A pair missing from a short array is written as 0 0. The leaf must yield exactly npoints
      // lines, or the texture indices of the leaves after it would shift.
      float u = 2 * p + 1 < n.texCoords.size() ? n.texCoords[2 * p] : 0.0f;
      float v = 2 * p + 1 < n.texCoords.size() ? n.texCoords[2 * p + 1] : 0.0f;
      std::fprintf(file, "vt %f %f\n", u, v);
    }
    written += n.npoints;
  }
  const int nmat = nofMaterials(g);
  for (int i = 0; i < nodes.size(); i++) {
    const GrobNode& n = nodes[i];
    if (!n.isLeaf()) continue;
    std::fprintf(file, "\ng %s\n", n.name.c_str());
    // A material index outside the library, such as a negative one, writes no "usemtl" line.
    if (g->mtllib && n.material >= 0 && n.material < nmat)
      std::fprintf(file, "usemtl %s\n", g->mtllib->materials[n.material].name.c_str());
    // A negative firstTr gives a group without faces, and a range reaching past the triangle array
    // is cut off at g->ntr.
    for (int t = n.firstTr; t >= 0 && t < n.firstTr + n.ntr && t < g->ntr; t++) {
      std::fputc('f', file);
      for (int k = 0; k < 3; k++) {
        int p = g->tr[3LL * t + k];
        // p counts over the whole object, so the leaf's first point is subtracted before the
        // texture offset is added. With firstPoint 10 and firstTexture 5, point 12 gets texture 7.
        int texture = firstTexture[i] > 0 ? firstTexture[i] + (p - n.firstPoint) : 0;
        writeCorner(file, p, texture, normals);
      }
      std::fputc('\n', file);
    }
  }
}

// Creates the images directory when needed; null when none is used.
const char* imagesDirectory(const KivString& dir, bool info, bool warn) {
  if (KivDir::isDirectory(dir)) {
    if (warn) wrwarn(" Warning> directory '%s' already exists.\n", dir.c_str());
    // The returned pointer belongs to dir, so the caller's string has to outlive its use.
    return dir.c_str();
  }
  // A page writes only below its private directory.
  bool mayWrite = !pageInput() || pageMayWrite(dir.c_str());
  // The tests run in this order so that nothing is created before the page check has passed. A
  // plain file of the same name also ends in the warning and null.
  if (mayWrite && !KivDir::fileExists(dir.c_str()) && KivDir::createDirectory(dir.c_str())) {
    if (info) wrou(" Info> directory '%s' created.\n", dir.c_str());
    return dir.c_str();
  }
  if (warn) wrwarn(" Warning> unable to create directory '%s'. Textures will not be exported.\n", dir.c_str());
  return nullptr;
}

}  // namespace wavefrontout

bool wrWavefrontOBJ(const S_VAGROB* g, FILE* file, const char* mtllibName) {
  if (!g || !file) return false;
  // Lines are written only when there are no triangles; an object with both is written as faces.
  const bool linesMode = g->nll > 0 && g->ntr == 0;
  std::fprintf(file, "# Wavefront OBJ file\n# Created by Orvanta %s %s\n", productName(), versionVekMajor().c_str());
  KivString summary = KivString::printf("%d vertices", g->npoints);
  if (linesMode) {
    summary += KivString::printf(" %d lines", g->nll);
  } else {
    summary += KivString::printf(" %d faces", g->ntr);
    if (g->graph) summary += KivString::printf(" %d groups", g->graph->countLeafNodes());
  }
  std::fprintf(file, "# %s\n\n", summary.c_str());
  if (mtllibName) std::fprintf(file, "mtllib %s\n\n", mtllibName);
  for (int i = 0; i < g->npoints && g->points; i++)
    std::fprintf(file, "v %f %f %f\n", g->points[3LL * i], g->points[3LL * i + 1], g->points[3LL * i + 2]);
  if (g->norm) {
    std::fputc('\n', file);
    for (int i = 0; i < g->npoints; i++)
      // 0 - x rather than -x: a zero normal is written without a sign.
      std::fprintf(file, "vn %f %f %f\n", 0.0f - g->norm[3LL * i], 0.0f - g->norm[3LL * i + 1],
                   0.0f - g->norm[3LL * i + 2]);
  }
  if (linesMode) {
    std::fputc('\n', file);
    // The line array is stepped by this width, and only the first two ints of each entry, its end
    // points, are written.
    const int width = grobLineInts(g);
    for (int i = 0; i < g->nll && g->ll; i++)
      std::fprintf(file, "l %d %d\n", g->ll[static_cast<long long>(width) * i] + 1,
                   g->ll[static_cast<long long>(width) * i + 1] + 1);
  } else if (!g->graph) {
    // Without a graph there are no groups or texture coordinates, so all faces go out in one run
    // with texture 0.
    std::fputc('\n', file);
    for (int t = 0; t < g->ntr && g->tr; t++) {
      std::fputc('f', file);
      for (int k = 0; k < 3; k++) wavefrontout::writeCorner(file, g->tr[3LL * t + k], 0, g->norm != nullptr);
      std::fputc('\n', file);
    }
  } else if (g->tr) {
    wavefrontout::writeLeaves(g, file);
  }
  return true;
}

bool vkWriteWavefront(S_VAGROB* g, const char* defaultName) {
  if (!g) return true;
  const char* given = gecmst(defaultName ? defaultName : g->name);
  KivString obj = KivDir::makeAbsolutePath(KivDir::setExtensionIfNone(KivString(given ? given : g->name), "obj"));
  // Receives the path without its extension, from which the names of the material file and the
  // images directory are built, so all three lie side by side.
  KivString rest;
  KivDir::fileExtension(obj, &rest);
  KivString mtl = rest + ".mtl";
  KivString images = rest + "_images";
  const char* mode = gewrmo();
  const bool info = settingOn("l_info"), warn = settingOn("l_warn");
  // Taken before a temporary graph is attached, and handed to both free calls at the end.
  const bool inBuffer = isbfcm(g) != 0;
  bool temporary = false;
  // An object with kr but no material library gets a graph built for the export. One that already
  // has a graph keeps it and is written without materials.
  if (!g->mtllib && g->ntr > 0 && g->kr) {
    if (g->graph) {
      if (warn) wrwarn(" Warning> can not to write graph structure for a grob without materials.\n");
    } else {
      VekGrob handle(g);
      temporary = handle.buildGraphFromKr();
      // Detaches the object before the handle goes out of scope, as g belongs to the caller.
      handle.grob = nullptr;
    }
  }
  KivString mtlName = KivDir::fileNameWExt(mtl);
  if (FILE* file = efopen(obj.c_str(), mode)) {
    // Only the file name goes into the "mtllib" line, not the directory, so the exported files can
    // be moved together. The library is tested here, after the temporary build may have supplied
    // it.
    bool ok = wrWavefrontOBJ(g, file, g->mtllib ? mtlName.c_str() : nullptr);
    std::fclose(file);
    if (ok && info) wrou(" Info> 1 grob %s %s\n", wrmowd(mode), obj.c_str());
  }
  if (g->mtllib) {
    if (FILE* file = efopen(mtl.c_str(), mode)) {
      // Stays null when the object has no textures, so no directory is created for it. Otherwise
      // it points into images, which lives until the function returns.
      const char* dir = nullptr;
      VekGrob handle(g);
      if (handle.countTextures() > 0) dir = wavefrontout::imagesDirectory(images, info, warn);
      handle.grob = nullptr;
      bool ok = wrWavefrontMTL(g, file, dir);
      std::fclose(file);
      int n = nofMaterials(g);
      if (ok && info) wrou(" Info> %d material%s %s %s\n", n, n == 1 ? "" : "s", wrmowd(mode), mtl.c_str());
    }
  }
  // Only what was built here is freed, and only now, because both writers read the graph or the
  // library. The object's own graph and library are left alone.
  if (temporary) {
    freeGrobGraph(g, inBuffer);
    freeMtllib(g, inBuffer);
  }
  return true;
}

KivString vkTexturesDir() {
  // An unset home is treated as empty, which leaves "/textures" to be standardized.
  const char* home = settingText("s_vekhome");
  return KivDir::standardizeDir(KivString(home ? home : "") + "/textures");
}
