// The chemistry SQL functions that match structures: the substructure
// match molmatch, the 3D pharmacophore match of one row or of a group of
// stored conformers, the RMSD of the best fit and the molecule moved onto
// the query, with their connection defaults (slots 1 and 4).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/values/kivvariant.h"
#include "base/values/numvector.h"
#include "chem/fingerprints/ph4match3d.h"
#include "chem/fingerprints/searchpattern.h"
#include "chem/model/chemdata.h"
#include "chem/model/chempacket.h"  // readPacketGraph
#include "chem/model/scaffoldcut.h"
#include "chem/smiles/matcher.h"  // match flags
#include "sql/dravex/sqlite/sqlfuncargs.h"
#include "sql/dravex/sqlite/vksql_sqlite.h"  // the matched row

namespace sqlfunc_match_cpp {

// Slot 4: the 3D query with the result of the last evaluation and the
// state of the group being evaluated.
struct S_SQL_MATCH3D {
  multi_match_data_t mm;
  double threshold = kSqlNoRmsd;
  double bestRmsd = kSqlNoRmsd;
  Chemical best;
  Chemical current;
  int group = -1;  // -1 no group running, 0 a group is running
  std::unique_ptr<PH4_MATCH_INFO> state;
};

const char* const kNo3dDefaults = "default molmatch3d arguments not specified. Call molmatch3d_set_def";

S_SQL_MATCH3D* match3d(sqlite3_context* c) { return static_cast<S_SQL_MATCH3D*>(sqlSlot(c, kSlotMolmatch3d)); }

KivString formatByLineFeed(const KivString& text) {
  return KivString(!text.isNull() && text.index('\n', 0) >= 0 ? "mol" : "smarts");
}

// The chemical argument of the match functions: a chemical blob or NULL.
// 1 to go on, 0 for NULL or empty (nothing set), -1 with the error set.
int matchChemical(sqlite3_context* c, sqlite3_value* v, Chemical& out, KivVariant* decoded = nullptr) {
  if (!sqliteGetChemical(v, out, decoded)) {
    sqliteResultError(c, "unsupported mol argument");
    return -1;
  }
  return out.isNull() || out->nAtoms() == 0 ? 0 : 1;
}

// A row's chemical stored as a variant blob (mark, version 1, the type
// Chemical, the packet), read as sqliteGetChemical reads it but for the
// packet's property list, which waits for complete: a match never reads
// it, and most screened rows are no hits.
struct RowPacket {
  const char* bytes = nullptr;  // the packet
  int length = 0;
  size_t propsAt = 0;

  bool read(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return false;
    const unsigned char* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
    const int n = sqlite3_value_bytes(v);
    if (!b || n < 4 || b[0] != 0xDC || b[1] != 1 || (b[2] | b[3] << 8) != KV_Chemical) return false;
    bytes = reinterpret_cast<const char*>(b) + 4;
    length = n - 4;
    return true;
  }
  // As matchChemical: 1, 0 for an empty chemical, -1 with the error set.
  int decode(sqlite3_context* c, Chemical& out) {
    if (out.from_bin_packet_deferring(bytes, length, &propsAt) <= 0) {
      sqliteResultError(c, "unsupported mol argument");
      return -1;
    }
    return out->nAtoms() == 0 ? 0 : 1;
  }
  // The chemical with its property list, as the whole value.
  KivVariant complete(Chemical& m) const {
    m.readDeferredProps(bytes, length, propsAt);
    return KivVariant(m);
  }
};

// A temporary 3D query of a pattern text; false with the error set.
bool query3d(sqlite3_context* c, sqlite3_value* v, multi_match_data_t& mm) {
  KivString pattern = sqliteGetText(v);
  KivString error;
  if (!mm.fromPattern(pattern, formatByLineFeed(pattern), &error)) {
    sqliteResultError(c, error);
    return false;
  }
  // Stored conformations are of the molecules without hydrogens: a query
  // drawn with its hydrogens is matched without them too.
  for (int i = 0; i < mm.patterns.size(); ++i)
    if (!mm.patterns[i].isNull()) mm.patterns[i]->removeHydrogens(true, true, false, nullptr);
  mm.preparePh4(true);
  mm.init_match();
  return true;
}

// A pattern given inline to molmatch, compiled once per statement while
// its texts stay.
struct MatchAux {
  KivString pattern, format, options;
  multi_match_data_t mm;
  bool ok = false;
  KivString error;
};

void freeMatchAux(void* p) { delete static_cast<MatchAux*>(p); }

bool sameMatchText(const KivString& a, const KivString& b) { return a.isNull() == b.isNull() && a == b; }

void identity3d(double* m) {
  for (int k = 0; k < 16; ++k) m[k] = (k % 5 == 0) ? 1 : 0;
}

// The threshold text's leading decimal number; 0 when it has none.
double leadingNumber(const KivString& text) {
  if (text.isNull()) return 0;
  return std::strtod(text.c_str(), nullptr);
}

// Starts a group from its first row's chemical; false with the error set.
bool startGroup(sqlite3_context* c, S_SQL_MATCH3D* q, sqlite3_value* v) {
  KivVariant first = sqliteValueToVariant(v, true);
  Chemical m;
  if (first.type() == KV_Chemical) m = first.toChemical();
  if (m.isNull() || m->nAtoms() == 0) {
    sqliteResultError(c, "unsupported mol argument");
    return false;
  }
  q->current = sqlReducedChemical(m);
  q->bestRmsd = kSqlNoRmsd;
  q->best = Chemical();
  q->state.reset(new PH4_MATCH_INFO);
  PH4_MATCH_INFO& s = *q->state;
  s.fragments = q->mm.ph4->fragments;
  s.excludedVolumes = q->mm.ph4->excludedVolumes;
  s.maxDeviation = q->threshold;
  s.best = kPh4NoDeviation;
  identity3d(s.matrix);
  q->current->pharmMatchPrepare(s.fragments, s);
  q->group = 0;
  return true;
}

// Whether a match leaves the row's records as they were but for marks the
// witness takes back: no marks, counts, stereo checks or fragments asked.
bool plainMatch(const multi_match_data_t& mm) {
  return !mm.countAll && !mm.reverse && !mm.ph4_2d && !(mm.options & (MT_STEREO | MT_MAIN_FRAGMENT));
}

// The bytes of a decoded row's atom and bond records before its match.
// After a hit the atoms' mapped marks and codes of the match are taken
// back; the row counts as decoded when every record is then byte for byte
// as before and the chemical kept its arrays, fragments, flags and no
// match state.
struct RowWitness {
  std::vector<unsigned char> atoms, bonds;
  const void* atomBlock = nullptr;
  const void* bondBlock = nullptr;
  int nAtoms = 0, nBonds = 0;
  uint16_t nFrags = 0;
  uint32_t flags = 0;

  bool take(ChemicalData* m) {
    if (!m || m->mtData || !m->atoms) return false;
    nAtoms = m->nAtoms();
    nBonds = m->nBonds();
    atomBlock = m->atoms->block;
    bondBlock = m->bonds ? m->bonds->block : nullptr;
    nFrags = m->nFrags;
    flags = m->flags;
    copy(atoms, atomBlock, size_t(nAtoms) * sizeof(S_KIV_AT));
    copy(bonds, bondBlock, size_t(nBonds) * sizeof(S_BO));
    return true;
  }
  bool unchanged(ChemicalData* m) {
    if (m->mtData || m->nAtoms() != nAtoms || m->nBonds() != nBonds || m->atoms->block != atomBlock ||
        (m->bonds ? m->bonds->block : nullptr) != bondBlock || m->nFrags != nFrags || m->flags != flags)
      return false;
    const S_KIV_AT* before = reinterpret_cast<const S_KIV_AT*>(atoms.data());
    for (int i = 0; i < nAtoms; ++i) {
      S_KIV_AT& a = m->atom(i);
      a.flags = before[i].flags;
      a.seq = before[i].seq;
    }
    return same(atoms, atomBlock) && same(bonds, bondBlock);
  }

private:
  static void copy(std::vector<unsigned char>& to, const void* from, size_t n) {
    to.resize(n);
    if (n) std::memcpy(to.data(), from, n);
  }
  static bool same(const std::vector<unsigned char>& kept, const void* now) {
    return kept.empty() || std::memcmp(kept.data(), now, kept.size()) == 0;
  }
};

}  // namespace sqlfunc_match_cpp

using namespace sqlfunc_match_cpp;

void free_match3d(void*& slot) {
  delete static_cast<S_SQL_MATCH3D*>(slot);
  slot = nullptr;
}

void molmatch_set_defFunc(sqlite3_context* c, int, sqlite3_value** v) {
  void*& s = sqlSlot(c, kSlotMolmatch);
  free_multi_match(s);
  multi_match_data_t* mm = new multi_match_data_t;
  s = mm;
  KivString pattern = sqliteGetText(v[0]), format = sqliteGetText(v[1]), options = sqliteGetText(v[2]);
  mm->setupMolmatchOptions(options);
  KivString error;
  if (!mm->fromPattern(pattern, format, &error)) {
    sqliteResultError(c, error);
    return;
  }
  mm->init_match();
}

void molmatch_clear_defFunc(sqlite3_context* c, int, sqlite3_value**) {
  free_multi_match(sqlSlot(c, kSlotMolmatch));
  static_cast<VekSqlite*>(sqlite3_user_data(c))->keepMatchedRow(nullptr, 0, KivVariant());
}

void molmatch_defFunc(sqlite3_context* c, int, sqlite3_value** v) {
  // The decoded value is kept whole for a hit's row; a stored chemical's
  // property list is read for a hit only.
  KivVariant whole;
  Chemical m;
  RowPacket row;
  const bool packed = row.read(v[0]);
  multi_match_data_t* mm = static_cast<multi_match_data_t*>(sqlSlot(c, kSlotMolmatch));
  // Patterns of fused or bridged rings turn most screened rows away by
  // their cycles alone: those are told from the bond records, unread.
  if (packed && mm && mm->screensCycles()) {
    static PacketGraph graph;
    if (readPacketGraph(row.bytes, row.length, graph) && mm->cyclesExclude(graph)) {
      sqlite3_result_int(c, 0);
      return;
    }
  }
  const int k = packed ? row.decode(c, m) : matchChemical(c, v[0], m, &whole);
  if (k < 0) return;
  if (!mm) {
    sqliteResultError(c, "default fpmatch arguments not specified. Call molmatch_set_def");
    return;
  }
  if (k == 0) {
    sqlite3_result_null(c);
    return;
  }
  static RowWitness witness;
  const bool watched = plainMatch(*mm) && witness.take(m.data());
  const int found = mm->molmatch(m, false);
  if (found > 0 && watched && witness.unchanged(m.data())) {
    if (row.bytes) whole = row.complete(m);
    static_cast<VekSqlite*>(sqlite3_user_data(c))
        ->keepMatchedRow(static_cast<const char*>(sqlite3_value_blob(v[0])), sqlite3_value_bytes(v[0]), whole);
  }
  sqlite3_result_int(c, found);
}

void molmatchFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  Chemical m;
  int k = matchChemical(c, v[0], m);
  if (k <= 0) {
    if (k == 0) sqlite3_result_null(c);
    return;
  }
  KivString pattern = sqliteGetText(v[1]), format = sqliteGetText(v[2]);
  KivString options = n > 3 ? sqliteGetText(v[3]) : KivString();
  MatchAux* aux = static_cast<MatchAux*>(sqlite3_get_auxdata(c, 1));
  bool fresh = !aux || !sameMatchText(aux->pattern, pattern) || !sameMatchText(aux->format, format) ||
               !sameMatchText(aux->options, options);
  if (fresh) {
    aux = new MatchAux;
    aux->pattern = pattern;
    aux->format = format;
    aux->options = options;
    aux->mm.setupMolmatchOptions(options);
    if (aux->mm.fromPattern(pattern, format, &aux->error)) {
      aux->mm.init_match();
      aux->ok = true;
    }
  }
  if (aux->ok)
    sqlite3_result_int(c, aux->mm.molmatch(m, false));
  else
    sqliteResultError(c, aux->error);
  if (fresh) sqlite3_set_auxdata(c, 1, aux, freeMatchAux);
}

void molmatch3d_set_defFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  void*& s = sqlSlot(c, kSlotMolmatch3d);
  free_match3d(s);
  S_SQL_MATCH3D* q = new S_SQL_MATCH3D;
  s = q;
  if (n > 1) q->threshold = leadingNumber(sqliteGetText(v[1]));
  q->mm.limit = q->threshold;
  // Without a pattern the query stays without fragments: it matches nothing.
  if (n < 1) return;
  query3d(c, v[0], q->mm);
}

void molmatch3d_clear_defFunc(sqlite3_context* c, int, sqlite3_value**) { free_match3d(sqlSlot(c, kSlotMolmatch3d)); }

void molmatch3d_defFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  S_SQL_MATCH3D* q = match3d(c);
  if (!q) {
    sqliteResultError(c, kNo3dDefaults);
    return;
  }
  Chemical m;
  int outcome = sqlliteGetChemicalFrom3dOrConf(m, c, n, v);
  if (outcome == kConfFailed) return;
  const GVector<Chemical>& fragments = q->mm.ph4->fragments;
  if (outcome == kConfNotApplied || m.isNull() || m->nAtoms() == 0 || fragments.size() == 0) {
    sqlite3_result_int(c, 0);
    return;
  }
  double rmsd = kSqlNoRmsd, score = 0, matrix[16];
  identity3d(matrix);
  if (!m->pharmMatch(0, fragments, q->mm.ph4->excludedVolumes, false, &rmsd, matrix, &score, nullptr, q->threshold)) {
    sqlite3_result_int(c, 0);
    return;
  }
  m->apply3DMtx(matrix, false);
  q->best = m;
  q->bestRmsd = rmsd;
  sqlite3_result_int(c, 1);
}

void molmatch3d_step(sqlite3_context* c, int, sqlite3_value** v) {
  S_SQL_MATCH3D* q = match3d(c);
  if (!q) {
    sqliteResultError(c, kNo3dDefaults);
    return;
  }
  // The group's own context starts zeroed: its first row starts the
  // group even when a failed statement left another one running.
  int* started = static_cast<int*>(sqlite3_aggregate_context(c, sizeof(int)));
  if (!started) {
    sqlite3_result_error_nomem(c);
    return;
  }
  if (!*started) q->group = -1;
  if (q->group < 0) {
    if (!startGroup(c, q, v[0])) return;
    *started = 1;
  }
  KivVariant conf = sqliteValueToVariant(v[1], true);
  if (conf.type() != KV_RVector) {
    sqliteResultError(c, "unsupported conf argument");
    return;
  }
  ChemicalData* m = q->current.data();
  for (int i = 0; i < m->nAtoms(); ++i) m->atom(i).flags &= ~uint32_t(PH4_MATCH_MARK);
  if (!m->setFlatConf(conf.rVectorRef())) {
    sqliteResultError(c, "cannot load conformation");
    return;
  }
  if (q->state->fragments.size() == 0) return;
  m->pharmMatchUpdate(*q->state);
  if (!m->pharmMatch(*q->state)) return;
  double rmsd = q->state->best;
  if (rmsd < q->threshold && rmsd < q->bestRmsd) {
    q->bestRmsd = rmsd;
    Chemical moved = q->current.makeCopy();
    moved->apply3DMtx(q->state->matrix, false);
    q->best = moved;
  }
}

void molmatch3d_final(sqlite3_context* c) {
  S_SQL_MATCH3D* q = match3d(c);
  if (!q) {
    sqlite3_result_int(c, 0);
    return;
  }
  sqlite3_result_int(c, q->threshold > q->bestRmsd ? 1 : 0);
  q->current = Chemical();
  q->state.reset();
  q->group = -1;
}

void molrmsdFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n != 2) {
    sqliteResultError(c, "Wrong arguments to molrmsd.");
    return;
  }
  Chemical m;
  int k = matchChemical(c, v[0], m);
  if (k < 0) return;
  if (k == 0) {
    sqlite3_result_double(c, kSqlNoRmsd);
    return;
  }
  multi_match_data_t mm;
  if (!query3d(c, v[1], mm)) return;
  double rmsd = kSqlNoRmsd;
  if (mm.ph4->fragments.size())
    m->pharmMatch(0, mm.ph4->fragments, mm.ph4->excludedVolumes, false, &rmsd, nullptr, nullptr, nullptr, kSqlNoRmsd);
  sqlite3_result_double(c, rmsd);
}

void superimposeFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  if (n < 2) {
    sqliteResultError(c, "Wrong arguments to superimpose.");
    return;
  }
  Chemical m;
  int k = matchChemical(c, v[0], m);
  if (k <= 0) {
    if (k == 0) sqlite3_result_null(c);
    return;
  }
  multi_match_data_t mm;
  if (!query3d(c, v[1], mm)) return;
  bool linker = n > 2 && sqliteGetText(v[2]) == "linker";
  const GVector<Chemical>& fragments = mm.ph4->fragments;
  double rmsd = kSqlNoRmsd, score = 0, matrix[16];
  identity3d(matrix);
  if (fragments.size() &&
      m->pharmMatch(0, fragments, mm.ph4->excludedVolumes, false, &rmsd, matrix, &score, nullptr, kSqlNoRmsd)) {
    m->apply3DMtx(matrix, false);
    if (linker) m = chemical_cutScaffold(m.data(), PH4_MATCH_MARK, fragments.size());
  }
  sqliteResultVariantBlob(c, KivVariant(m));
}

void molrmsdFunc_defFunc(sqlite3_context* c, int, sqlite3_value**) {
  S_SQL_MATCH3D* q = match3d(c);
  sqlite3_result_double(c, q ? q->bestRmsd : kSqlNoRmsd);
}

void superimposeFunc_defFunc(sqlite3_context* c, int n, sqlite3_value** v) {
  S_SQL_MATCH3D* q = match3d(c);
  Chemical best = q && !q->best.isNull() ? q->best.makeCopy() : Chemical();
  if (!best.isNull() && n > 0 && sqliteGetText(v[0]) == "linker")
    best = chemical_cutScaffold(best.data(), PH4_MATCH_MARK, q->mm.ph4->fragments.size());
  sqliteResultVariantBlob(c, KivVariant(best));
}
