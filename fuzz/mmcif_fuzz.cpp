// Fuzz harness of mmCIF component files read into tables: the first byte
// picks the coordinate flags and the road (readMMCIF on a free-standing
// table, or the read mmcif table command on a shell table), the rest is
// the file. A read that succeeds must give one row per block, "mol" first
// and "nErrors" last with counts of 0 or more, every column of the row
// count; a failure (the command's error) must leave the table without
// columns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/eval/kivfindex.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/vars/vkvars.h"
#include "fuzz/fuzzseeds.h"
#include "fuzz/fuzzshell.h"
#include "tables/indexed/rdmmcif.h"
#include "tables/shell/vektable.h"

namespace {

std::string block(const std::string& code, const std::string& items) {
  return "data_" + code + "\n" + items +
         "#\nloop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
         "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n"
         "_chem_comp_atom.pdbx_model_Cartn_x_ideal\n_chem_comp_atom.pdbx_model_Cartn_y_ideal\n"
         "_chem_comp_atom.pdbx_model_Cartn_z_ideal\n" +
         code + " C1 C 0 0 0 10 0 0\n" + code + " O1 O 1.2 0 0 ? ? ?\n#\n"
         "loop_\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n_chem_comp_bond.value_order\n"
         "C1 O1 DOUB\n#\n";
}

void check(bool ok) {
  if (!ok) abort();
}

void tableSound(const S_VATB* t, int rows, bool ok) {
  if (!ok) {
    check(t->nCol == 0);
    return;
  }
  check(t->nRow == rows);
  check(t->nCol >= 2);
  VekTable v(const_cast<S_VATB*>(t));
  check(std::strcmp(v.getColumnName(0, true), "mol") == 0);
  check((t->tbty[0] | 1) == WD_PARRAY);
  check((t->tbty[t->nCol - 1] | 1) == WD_IARRAY);
  const S_VAIIAY* errors = static_cast<const S_VAIIAY*>(t->tb[t->nCol - 1]);
  for (int r = 0; r < errors->size; ++r) check(errors->pt[r] >= 0);
  check(v.assertCorrectness());
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  const std::string two = block("AAA", "_chem_comp.id AAA\n_chem_comp.name first\n") +
                          block("BBB", "_chem_comp.name 'second one'\n_chem_comp.id BBB\n_chem_comp.formula ?\n"
                                       "_pdbx_chem_comp_identifier.comp_id BBB\n"
                                       "_pdbx_chem_comp_identifier.type NAME\n"
                                       "_pdbx_chem_comp_identifier.program P\n"
                                       "_pdbx_chem_comp_identifier.identifier x\n");
  out.add("two", std::string(1, '\0') + two);
  out.add("twocommand", std::string(1, '\4') + two);
  out.add("ideal", std::string(1, '\3') + "header\n" + two);
  out.add("bad", std::string(1, '\4') + two + "data_BAD\n_chem_comp.name\n");
  out.add("empty", std::string(1, '\0') + "no blocks\n");
  // Blocks with names of their own: more names than a table may take.
  std::string names;
  for (int b = 0; b < 1200; ++b) {
    const std::string n = std::to_string(b);
    names += "data_B" + n + "\n_chem_comp.n" + n + " v\n";
  }
  out.add("names", std::string(1, '\4') + names);
  out.add("namesfree", std::string(1, '\0') + names);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vkbfuzz::startQuietShell();
  if (size < 1) return 0;
  const bool useIdeal = data[0] & 1, fallback = data[0] & 2, command = data[0] & 4;
  const std::string path = vkbfuzz::homeDir() + "c.cif";
  vkbfuzz::writeFile(path, data + 1, size - 1);

  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) abort();
  KivFindex index;
  bool indexed = index.buildIndex(FileFormatMmcif, f, nullptr, -1);
  if (command) {
    std::fclose(f);
    // Every failure of the command is an error message: none means success.
    sh->lastErrorCode = 0;
    vkbfuzz::runLine("read mmcif table \"" + path + "\" name=\"m\"" + (useIdeal ? " symmetry" : "") +
                     (fallback ? " auto" : "") + "\n");
    const bool ok = sh->lastErrorCode == 0;
    int at = -1;
    if (fnimna("m", &at) == WD_TABLE) {
      VekTable m(&sh->vatb[at]);
      check(indexed || !ok);
      tableSound(m.record(), index.count(), ok);
      VekTable::killInShell(m);
    } else {
      check(!ok);
    }
    return 0;
  }
  if (indexed) {
    VekTable t;
    t.make(0);
    check(!t.isNull());
    bool ok = readMMCIF(index, t, useIdeal, fallback);
    tableSound(t.record(), index.count(), ok);
    t.kill();
  }
  std::fclose(f);
  return 0;
}
