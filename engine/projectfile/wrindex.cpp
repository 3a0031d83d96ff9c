// The write index handler: the writer chosen from the keywords, the
// description table and the names of the files; the placeholders of the
// index kinds that are not built, and of compress pdb.
#include "engine/projectfile/wrindex.h"

#include <cstring>

#include "engine/projectfile/blastdb.h"
#include "engine/projectfile/util_services.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "tables/indexed/inxwrite.h"

namespace wrindex {

// Routes the write index command to one index writer and returns that writer's result. The
// sequence keyword is tried first, then a description table, then keywords mixed with guesses from
// the file names; the first test that holds decides, so the order of the tests is the command's
// precedence. The keyword pattern switches off the guesses from names.
bool contains(const char* name, const char* const* parts) {
  // The list must end with a null pointer. A part counts anywhere in the name, so "x.sdf.gz"
  // contains ".sdf"; a null name matches nothing.
  for (; name && *parts; parts++)
    if (std::strstr(name, *parts)) return true;
  return false;
}

// The keyword "pattern", alone or with a value; the word stays.
bool patternGiven() {
  // Starts after the first word and only looks, since geopst must still find the value of pattern
  // later.
  for (S_CMWD* w = sh->command ? sh->command->next : nullptr; w; w = w->next)
    if ((w->type == WD_COMMAND || w->type == WD_OPTION) && w->code == cm_pattern) return true;
  return false;
}

int syntax() {
  wrer("[2875] Syntax: write index {swiss|fasta|mol|mol2|object|pdb|sequence} {SWISS_|NCBI_|MOL_|MOL2_|T_...} "
       "s_indexFile");
  wrou("   or  write index mol s_source_sdf/mol_file   # may skip mol if for extensions .sdf and .SDF\n"
       "group table SWISS_ fd={\"ID\",\"DE\",\"KW\",\"SQ\"} DIR=\"/data/swissprot/\" FI={\"seq\"} EXT=\".dat\"\n"
       "group table NCBI_ fd={\"ID\",\"DE\",\"SQ\"} DIR=\"/data/nr/\" FI={\"nr\"} EXT=\"\"\n"
       "group table SBASE_ fd={\"ID\",\"DE\",\"SQ\"} DIR=\"/data/sbase/\" FI={\"sbase4\"} EXT=\".dat\"\n"
       "group table NCI3D_ fd={\"ID\",\"CAS_RN\",\"N\"} DIR=\"/data/nci3d/\" FI={\"nciopen3d\"} EXT=\".mol\"\n"
       "group table SALOR_ fd={\"CAT_NO\",\"NAME\",\"CAS\",\"N\"} DIR=\"/vekdata/salor/\" FI={\"salor\"} "
       "EXT=\".sdf\"\n"
       "group table MOL3D_ fd={\"ID\",\"NA\",\"SY\"} DIR=\"/data/vek/mol3d/\" FI={\"mol3d\"} EXT=\".mol2\"\n");
  return 0;
}

}  // namespace wrindex

int vkWrIndex() {
  using namespace wrindex;
  if (gecmop(cm_sequence)) return vkWrIndexBlast();
  // With a table the kind has to come from a keyword: file names are not examined, and without a
  // known keyword the syntax message is the result.
  if (S_VATB* table = gecmtb(nullptr)) {
    if (gecmop(cm_swiss)) {
      // Two statements fix the order, data before index; as arguments of one call they could be
      // read in either order.
      const char* data = gecmst(nullptr);
      const char* index = gecmst(nullptr);
      return vkWrIndexSwiss(table, data, index, gecmop(cm_heavy));
    }
    if (gecmop(cm_fasta)) return vkWrIndexFasta(table, nullptr, nullptr);
    if (gecmop(cm_mol2)) return vkWrIndexMol2(table);
    if (gecmop(cm_mol)) return vkWrIndexMol(table);
    if (gecmop(cm_object)) return vkWrIndexObject(table);
    if (gecmop(cm_pdb)) return vkWrIndexPDB(table);
    return syntax();
  }
  static const char* const kSdf[] = {".sdf", ".SDF", nullptr};
  static const char* const kMol2[] = {".mol2", ".MOL2", ".ml2", ".ML2", nullptr};
  static const char* const kDat[] = {".dat", ".DAT", nullptr};
  static const char* const kFasta[] = {".fa", ".FA", ".faa", ".FAA", ".fas", ".FAS", nullptr};
  bool pattern = patternGiven();
  if (gecmop(cm_mol) || (!pattern && contains(fncmst(nullptr), kSdf))) return mkMolIndexDefault();
  if (gecmop(cm_mol2) || (!pattern && contains(fncmst(nullptr), kMol2))) return mkMolIndexDefault();
  const char* data = gecmst(nullptr);
  const char* index = gecmst(nullptr);
  if (gecmop(cm_swiss) || (!pattern && contains(data, kDat)))
    return vkWrIndexSwiss(nullptr, data, index, gecmop(cm_heavy));
  if (gecmop(cm_fasta)) return vkWrIndexFasta(nullptr, data, index);
  // An explicit swiss or fasta has already won here, but pattern still beats the FASTA extensions
  // tested below, so "x.fa" with pattern is indexed by the given text.
  if (pattern) return wrIndexPattern(data, index, geopst(cm_pattern), geopst1(cm_add, "\n"));
  if (contains(data, kFasta)) return vkWrIndexFasta(nullptr, data, index);
  if (gecmop(cm_mmcif)) return wrIndexPattern(data, index, "data", "\n");
  return 0;
}

// The comma operator drops what wrer returns, so the result is 0 whatever the message call yields.
int vkWrIndexPDB(S_VATB*) { return wrer("[2928] write index pdb     is under construction"), 0; }

int vkWrIndexObject(S_VATB*) { return wrer("[2927] write index object  is under construction"), 0; }

int vkCompressPDB() { return wrer("[2930] compress pdb: not active"), 0; }
