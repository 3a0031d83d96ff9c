// The 3DXML scene assembly: the import entry, the walk of the product
// structure from the root reference under the stacked instance matrices
// (guarded against references that contain themselves), the grouping of
// each representation's faces by appearance with their materials, the
// points, normals and texture coordinates of every triangle, and the copy
// into the graphics object.
#include "graphics/scenes/vk3dxml.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "base/io/kivdir.h"
#include "base/io/wgeometry.h"
#include "engine/objects/grob/grob.h"  // demandMtllib, demandGrobGraph
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"  // settingOn
#include "engine/shell/interp/scratch.h"    // banew, isbfcm
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/util/vkalloc.h"
#include "graphics/scenes/scenetransform.h"
#include "graphics/scenes/vkdae.h"  // sceneTriangleLimit
#include "graphics/scenes/scenearrays.h"
#include "graphics/scenes/x3dmodel.h"

namespace vk3dxml {

// Nesting beyond this depth is taken for a structure that never ends.
constexpr int kMaxDepth = 256;
// Occurrences one import walks at most: a structure whose references
// instantiate one another many times over grows exponentially in the walk.
constexpr long long kMaxOccurrences = 1000000;

// One face of one representation, as grouped by appearance.
struct FaceRef {
  // Positions, not pointers: rep indexes the reps list built in handleRep and face that
  // representation's faces.faces, so a FaceRef holds as long as that list is left unchanged.
  int rep = 0, face = 0;
};

// The running attributes take a SurfaceAttributes' colour when it sets
// one and its material table when it is not empty.
void apply(const SurfaceAttributes& a, KivColor& color, KivMap<int, KivString>& materials) {
  // Applied from the outer level to the inner one, a level that sets nothing leaves the outer
  // value standing, and colour and materials are replaced independently of each other.
  if (!a.color.isUnknown()) color = a.color;
  if (a.materials.count() > 0) materials = a.materials;
}

// The text form is taken apart again by resolveKeyMaterial, so the two must agree: representation
// number, blank, then the colour's hex name, the material id, or both with a blank between.
// Representation 2 with a colour and an id gives three pieces, with neither just "2 ". The leading
// number keeps faces of different representations in different groups.
KivString appearanceKey(int rep, const KivColor& color, const KivMap<int, KivString>& materials) {
  KivString key = KivString::printf("%d ", rep);
  if (!color.isUnknown()) key += color.hexName("#");
  if (materials.count() > 0) {
    if (!color.isUnknown()) key += " ";
    // Of the material table the first entry alone counts; faces that differ in later entries fall
    // into the same group.
    const KivString& id = *materials.begin();
    if (!id.isNull()) key += id;
  }
  return key;
}

// The placement of an instance from its twelve numbers, column by column.
void computeMatrix(RelativeMatrix& rm) {
  // The result is kept in the instance, so a part reached many times in the walk has its numbers
  // converted once.
  if (rm.computed) return;
  KivString joined("");
  for (int i = 0; i < rm.numbers.size(); i++) {
    joined += rm.numbers[i];
    joined += " ";
    // The file gives three numbers a column and the matrix needs four, so a 0 closes the first
    // three columns and the final 1 the fourth. An unrotated part moved by 5, 6, 7 becomes "1 0 0
    // 0 0 1 0 0 0 0 1 0 5 6 7 1".
    if (i == 2 || i == 5 || i == 8) joined += "0 ";
  }
  joined += "1";
  WMatrix m;
  m.fromPerColString(joined);
  std::memcpy(rm.matrix, m.matrix, sizeof rm.matrix);
  // The inverse of the matrix as kept (of what was read of a short list too).
  const WMatrix placed(rm.matrix);
  std::memcpy(rm.inverse, placed.inverse, sizeof rm.inverse);
  rm.computed = true;
}

}  // namespace vk3dxml

bool readGrob3DXML(bool useBuffer, S_VAGROB* grob, const KivString& path) {
  const KivString name = path.isNull() ? KivString("") : path;
  if (!KivDir::fileExists(name.c_str())) return wrwarn(" Warning> The file specified doesn't exist.\n"), false;
  Expert3DXML expert(useBuffer, grob, name);
  // On failure the function leaves before the option and flag bits below are set; they are or-ed
  // in, so bits already present stay.
  if (!expert.parse()) return false;
  expert.printUnsupportedFeatures();
  grob->drawopt |= 0x8u;
  grob->flags |= 0x100000u;
  return true;
}

bool Expert3DXML::parse() {
  if (!archive.open(path)) return false;
  if (!parseImages() || !parseMaterials() || !parseProductStructure()) return false;
  // The budget has to be set before the walk, which turns back at every reference while it is zero
  // or less. Materials and product structure are likewise read first, because the walk looks them
  // up by id.
  triangleBudget = sceneTriangleLimit();
  if (!parseReps()) return false;
  return fillGrobData();
}

bool Expert3DXML::parseReps() {
  GVector<WMatrix*> stack;
  // The walk starts with no placement, no parent node and material -1, which lets the faces' own
  // appearance decide. A walk that makes no leaf returns 0, and the import then fails.
  return parseReps(rootId, stack, -1, -1) != 0;
}

// Returns the number of nodes made below this reference's own node, or 0 when nothing was made and
// the node has been taken back. A reference with one representation of two leaves returns 3 (the
// [R] node and its leaves); the caller adds 1 for the reference itself and counts 4.
int Expert3DXML::parseReps(int referenceId, GVector<WMatrix*>& matrices, int parentNode, int material) {
  // walkPath holds the references from the root down to here, not all those visited: a part used
  // twice side by side is walked twice, and just one that contains itself is stopped.
  if (walkPath.find(referenceId) >= 0 || walkPath.size() >= vk3dxml::kMaxDepth) {
    if (!cycleReported && settingOn("l_warn"))
      wrwarn(" Warning> The product structure contains reference %d within itself. Skipped\n", referenceId);
    // Set even when warnings are switched off; the message appears at most once per import.
    cycleReported = true;
    return 0;
  }
  // Visits are counted over the whole import, repeated references included. An exhausted triangle
  // budget ends the walk here as well, since further nodes could hold no triangles.
  if (++walkVisits > vk3dxml::kMaxOccurrences || triangleBudget <= 0) {
    if (walkVisits > vk3dxml::kMaxOccurrences && !visitsReported && settingOn("l_warn"))
      wrwarn(" Warning> The product structure has more than %lld occurrences. The rest skipped\n",
             vk3dxml::kMaxOccurrences);
    visitsReported = visitsReported || walkVisits > vk3dxml::kMaxOccurrences;
    return 0;
  }
  // An id without an entry leaves the default reference; if that aggregates nothing, its node is
  // removed again at the end.
  Reference3D ref;
  auto found = references.find(referenceId);
  if (found != references.end()) ref = *found;
  // The node is addressed by its index from here on, because the recursion appends further nodes
  // to the same list.
  const int i = hierarchy.nodes.size();
  hierarchy.addGroup(ref.name, -1).parent = parentNode;
  walkPath.append(referenceId);
  int total = 0;
  for (int id : ref.aggregated) {
    auto inst = instances3D.find(id);
    if (inst != instances3D.end()) {
      Instance3D& in = *inst;
      WMatrix frame;
      const bool placed = !in.relativeMatrix.numbers.isEmpty();
      if (placed) {
        vk3dxml::computeMatrix(in.relativeMatrix);
        frame = WMatrix(in.relativeMatrix.matrix, in.relativeMatrix.inverse);
        // The stack holds the address of the local frame, so it must be popped before this block
        // ends; the removeLast after the recursion does that.
        matrices.append(&frame);
      }
      // The material found for this instance goes to the representations directly under the child
      // reference; deeper instances look up their own. The parameter material serves this
      // reference's own representations below.
      const int occurrence = findMtlForOccurrence(id);
      const int child = in.instanceOf.id();
      const int r = parseReps(child, matrices, i, occurrence);
      if (r != 0) total += r + 1;
      if (placed) matrices.removeLast();
      continue;
    }
    auto irep = instanceReps.find(id);
    if (irep == instanceReps.end()) continue;
    ReferenceRep rep;
    auto rr = referenceReps.find((*irep).instanceOf.id());
    if (rr != referenceReps.end()) rep = *rr;
    const int c = hierarchy.nodes.size();
    hierarchy.addGroup("[R] " + (rep.name.isNull() ? KivString("") : rep.name), -1).parent = i;
    const int r = handleRep(rep.associatedFile, matrices, c, material);
    if (r == 0) {
      // handleRep returned 0 and so added no leaf: the last node is still the [R] group made just
      // above.
      hierarchy.nodes.removeLast();
    } else {
      hierarchy.nodes.r(c).nDescendants = r;
      total += r + 1;
    }
  }
  walkPath.removeLast();
  if (total > 0) {
    hierarchy.nodes.r(i).nDescendants = total;
    return total;
  }
  // Children that made nothing have removed their own nodes, so the last node is this reference's
  // own and the list ends as it was before the call.
  hierarchy.nodes.removeLast();
  return 0;
}

// Turns a key of appearanceKey into an index in the graphics object's material library, appending
// a material when a colour asks for one. Returns m unchanged when the key names nothing usable or
// there is no library.
int Expert3DXML::resolveKeyMaterial(const KivString& key, int m) {
  GrobMtlLib* library = demandMtllib(grob, isbfcm(grob) != 0);
  if (!library) return m;
  GVector<KivString> pieces = key.trimmed().splitRegex(KivString("[ ]"), SkipEmptyParts);
  // The first piece is the representation number, which has no part in the choice of material.
  if (!pieces.isEmpty()) pieces.remove(0);
  // Leaves out untouched when the id is unknown or its index lies outside the library, so the
  // caller's fallback value survives.
  auto known = [&](const KivString& text, int& out) {
    auto it = materialIndexById.find(ReferenceLink(text).id());
    if (it == materialIndexById.end() || *it < 0 || *it >= library->materials.size()) return false;
    out = *it;
    return true;
  };
  if (pieces.size() == 1 && !pieces[0].startsWith("#")) {
    known(pieces[0], m);
    return m;
  }
  if (pieces.size() != 1 && pieces.size() != 2) return m;
  const KivColor c = KivColor::fromString(pieces[0]);
  int base = m;
  if (pieces.size() == 2) known(pieces[1], base);
  const bool derived = pieces.size() == 2 && base >= 0 && base < library->materials.size();
  // The cache key joins the base index and the colour, so the same colour over materials 3 and 4
  // gives two materials, while a repeated pair reuses the first one made.
  const KivString z = KivString::printf("%d", derived ? base : m) + c.hexName("#");
  auto cached = colorMaterials.find(z);
  if (cached != colorMaterials.end()) return *cached;
  if (derived) {
    // A copy of the base material in the face's colour; the copy has no
    // texture name of its own.
    const GrobMaterial copy = library->materials[base];
    library->materials.append(copy);
    GrobMaterial& d = library->refLast();
    d.diffuse = c;
    d.name = (copy.name.isNull() ? KivString("") : copy.name) + " " + c.niceName();
  } else {
    // A colour alone, or a material id that names no material: a
    // material of that colour.
    library->append();
    GrobMaterial& d = library->refLast();
    d.ambient = d.diffuse = c;
    d.specular = KivColor(0xFFFFFFFFu);
    d.name = c.niceName();
  }
  m = library->materials.size() - 1;
  colorMaterials.insert(z, m);
  return m;
}

// Returns the number of leaves added under parentNode, one for each appearance group; 0 when the
// member is missing, unreadable or holds no representation.
int Expert3DXML::handleRep(const RepresentationLink& link, const GVector<WMatrix*>& matrices, int parentNode,
                           int material) {
  KivString member;
  int wanted = -1;
  if (link.isLocal()) {
    member = archive.rootFileName();
    wanted = link.id();
  } else {
    member = link.file();
    if (member.isNull() || !archive.containsFile(member)) return 0;
  }
  if (member.isNull()) return 0;
  // A local link asks for one id within the root file and a separate file is read with -1, so
  // representations 12 and 15 of the root file get separate entries "#12" and "#15".
  const KivString cacheKey = member + KivString::printf("#%d", wanted);
  GVector<PolygonalRep> reps;
  auto cached = repCache.find(cacheKey);
  if (cached != repCache.end()) {
    reps = *cached;
  } else {
    KivString text;
    if (!archive.readFileContent(member, text) || text.isNull()) return 0;
    Rep3DListener listener(wanted);
    XmlReader reader(text);
    reader.listener = &listener;
    const int genId = materialGenId;
    // A document that stops the traversal makes nothing, as an empty one.
    if (reader.traverse(KivString("<"), 0, XmlReader::npos)) reps = listener.reps;
    // Kept for reuse only if the counter did not move during the reading; otherwise the next
    // occurrence reads the document again. An empty result is kept too and then yields no groups.
    if (materialGenId == genId) repCache.insert(cacheKey, reps);
    if (reps.isEmpty()) return 0;
  }
  KivMap<KivString, GVector<vk3dxml::FaceRef>> groups;
  for (int r = 0; r < reps.size(); r++) {
    const PolygonalRep& rep = reps[r];
    for (int f = 0; f < rep.faces.faces.size(); f++) {
      // Every face starts from its representation's attributes: a face
      // never inherits what an earlier face set.
      KivColor color = rep.attributes.color;
      KivMap<int, KivString> table = rep.attributes.materials;
      vk3dxml::apply(rep.faces.attributes, color, table);
      // The order decides: the face set overrides the representation, and the single face
      // overrides both.
      vk3dxml::apply(rep.faces.faces[f].attributes, color, table);
      vk3dxml::FaceRef ref;
      ref.rep = r, ref.face = f;
      groups[vk3dxml::appearanceKey(r, color, table)].append(ref);
    }
  }
  int made = 0;
  for (auto g = groups.begin(); g != groups.end(); ++g) {
    int m = material;
    // A valid material from the occurrence wins over whatever the faces specify; the key is
    // consulted just for -1 or an index past the end.
    if (m == -1 || m >= materialCount()) m = resolveKeyMaterial(g.key(), m);
    KivString leafName("Unnamed Material");
    if (m >= 0 && m < materialCount() && !grob->mtllib->materials[m].name.isNull())
      leafName = grob->mtllib->materials[m].name;
    const int leafIndex = hierarchy.nodes.size();
    {
      GrobNode& leaf = hierarchy.addGroup(leafName, m);
      leaf.parent = parentNode;
      // Both arrays store three numbers an item, so the division gives the index of the first
      // triangle and first point this leaf will own.
      leaf.firstTr = triangles.size() / 3;
      leaf.firstPoint = points.size() / 3;
    }
    made++;
    if (!renderingFeatures.contains(m)) renderingFeatures.insert(m, RenderingFeature());
    const RenderingFeature placement = *renderingFeatures.find(m);
    // Fetched anew by index after the block above, and used while no further node is added.
    GrobNode& leaf = hierarchy.nodes.r(leafIndex);
    for (const vk3dxml::FaceRef& fr : *g) {
      const PolygonalRep& rep = reps[fr.rep];
      const Face& face = rep.faces.faces[fr.face];
      const VertexBuffer& vb = rep.vertexBuffer;
      KivStringVector texture;
      if (vb.textureCoordinates.count() > 0) texture = *vb.textureCoordinates.begin();
      // A separate copy, because the strips and fans extend the list and the face may belong to a
      // representation kept in repCache.
      KivStringVector list = face.triangles.makeCopy();
      for (const KivStringVector& s : face.strips) stripsToTriangles(s, list);
      for (const KivStringVector& s : face.fans) fansToTriangles(s, list);
      const int vertices = vb.positions.size() / 3;
      // One or two indices left over at the end are ignored: a list of 7 gives two triangles.
      for (int t = 0; t + 2 < list.size(); t += 3) {
        const int k[3] = {list[t].toInt(), list[t + 1].toInt(), list[t + 2].toInt()};
        // A corner outside the vertex buffer drops its triangle.
        if (k[0] < 0 || k[1] < 0 || k[2] < 0 || k[0] >= vertices || k[1] >= vertices || k[2] >= vertices) continue;
        if (triangleBudget <= 0) {
          if (!budgetReported && settingOn("l_warn"))
            wrwarn(" Warning> The scene holds more triangles than maxSceneTriangles. The rest skipped.\n");
          budgetReported = true;
          // This leaves the current face; the remaining faces meet the same check, and parseReps
          // then turns back at its next reference.
          break;
        }
        triangleBudget--;
        // Corners are not shared between triangles: with 9 floats stored n is 3, and the new
        // triangle is 3, 4, 5.
        const int n = points.size() / 3;
        triangles.append(n);
        triangles.append(n + 1);
        triangles.append(n + 2);
        for (int c = 0; c < 3; c++) {
          // The offsets count numbers, not vertices: vertex 5 has its position at 15 and its
          // texture pair at 10.
          addPoint(vb, 3 * k[c], matrices);
          if (!texture.isEmpty()) addTexture(texture, 2 * k[c], leaf, placement.scaleU, placement.scaleV);
        }
        leaf.ntr++;
      }
    }
    // Holds because every accepted triangle appended exactly three points of its own.
    leaf.npoints = 3 * leaf.ntr;
  }
  return made;
}

// Here i is the offset of the vertex's x, already checked by handleRep against the positions. The
// matrices run from the last pushed, the innermost instance, out to the first; another order would
// place nested parts wrongly.
void Expert3DXML::addPoint(const VertexBuffer& vb, int i, const GVector<WMatrix*>& matrices) {
  float x = static_cast<float>(vb.positions[i].toDouble());
  float y = static_cast<float>(vb.positions[i + 1].toDouble());
  float z = static_cast<float>(vb.positions[i + 2].toDouble());
  for (int m = matrices.size() - 1; m >= 0; m--) transformPoint(*matrices[m], x, y, z, 1.0f);
  points.append(x);
  points.append(y);
  points.append(z);
  // A vertex without its normal gets the zero vector.
  float nx = 0, ny = 0, nz = 0;
  if (i + 2 < vb.normals.size()) {
    nx = static_cast<float>(vb.normals[i].toDouble()) * 1000.0f;
    ny = static_cast<float>(vb.normals[i + 1].toDouble()) * 1000.0f;
    nz = static_cast<float>(vb.normals[i + 2].toDouble()) * 1000.0f;
  }
  for (int m = matrices.size() - 1; m >= 0; m--) transformPoint(*matrices[m], nx, ny, nz, 0.0f);
  const double len = std::sqrt(static_cast<double>(nx * nx + ny * ny + nz * nz));
  // The length is divided out, so the factor 1000 above does not change the direction. A zero or
  // vanishing vector skips the division, which would otherwise yield NaN.
  if (std::fabs(len) > 2.220446049250313e-15) {
    nx = static_cast<float>(nx / len);
    ny = static_cast<float>(ny / len);
    nz = static_cast<float>(nz / len);
  }
  // Stored with the sign reversed, and always three values, so normals stays as long as points.
  normals.append(-nx);
  normals.append(-ny);
  normals.append(-nz);
}

void Expert3DXML::addTexture(const KivStringVector& t, int i, GrobNode& node, double scaleU, double scaleV) {
  // A vertex beyond the coordinates keeps the leaf's pairs aligned with its points.
  const bool inside = i >= 0 && i + 1 < t.size();
  node.texCoords.append(inside ? static_cast<float>(t[i].toDouble() * scaleU) : 0.0f);
  node.texCoords.append(inside ? static_cast<float>(t[i + 1].toDouble() * scaleV) : 0.0f);
}

bool Expert3DXML::fillGrobData() {
  if (!putSceneArrays(grob, useBuffer, points, normals, triangles, false)) return false;
  // The indexes are built before the nodes are copied, so that the graph receives them finished.
  hierarchy.buildNodeIndexes();
  GrobGraph* graph = demandGrobGraph(grob, isbfcm(grob) != 0);
  if (!graph) return false;
  graph->nodes = hierarchy.nodes;
  graph->docInfo = hierarchy.docInfo;
  graph->freeFieldNames = hierarchy.freeFieldNames;
  graph->freeFieldValues = hierarchy.freeFieldValues;
  return true;
}
