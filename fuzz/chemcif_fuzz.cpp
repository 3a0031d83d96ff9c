// Fuzz harness of the mmCIF chemical component reader: the bytes are one
// component text (at most 256 KB), read with each coordinate set, with the
// fallback and with the descriptive pairs. A read must give a body whose
// bonds join atoms in range, whose atoms all carry an element code of the
// table, and whose key and value lists have one entry each per pair.
// Seeds are hand-written components over the reader's forms and the
// bonds-only component dictionary of pymol-data.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/values/kivstringvector.h"
#include "chem/model/chemdata.h"
#include "fuzz/fuzzseeds.h"

namespace {

constexpr size_t kMaxText = 262144;

const char* const kSeeds[] = {
    "data_GLZ\n#\n_chem_comp.id GLZ\n_chem_comp.name \"GLYCINE\"\n_chem_comp.type 'L PEPTIDE'\n#\n"
    "loop_\n_chem_comp_atom.comp_id\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\n"
    "_chem_comp_atom.charge\n_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n"
    "_chem_comp_atom.model_Cartn_z\n_chem_comp_atom.pdbx_model_Cartn_x_ideal\n"
    "_chem_comp_atom.pdbx_model_Cartn_y_ideal\n_chem_comp_atom.pdbx_model_Cartn_z_ideal\n"
    "GLZ N N 1 ? ? ? 1 0 0\nGLZ CA C 0 ? ? ? 2 0 0\nGLZ C C 0 ? ? ? 3 0 0\n"
    "GLZ O O 0 ? ? ? 4 0 0\nGLZ OXT O -1 ? ? ? 3 1 0\n#\n"
    "loop_\n_chem_comp_bond.comp_id\n_chem_comp_bond.atom_id_1\n_chem_comp_bond.atom_id_2\n"
    "_chem_comp_bond.value_order\nGLZ N CA SING\nGLZ CA C SING\nGLZ C O DOUB\nGLZ C OXT SING\n#\n"
    "loop_\n_pdbx_chem_comp_descriptor.comp_id\n_pdbx_chem_comp_descriptor.type\n"
    "_pdbx_chem_comp_descriptor.program\n_pdbx_chem_comp_descriptor.program_version\n"
    "_pdbx_chem_comp_descriptor.descriptor\nGLZ SMILES ACD 10 \"[NH3+]CC([O-])=O\"\n"
    "GLZ InChI InChI 1.03\n;InChI=1S/C2H5NO2\n;\n#\n",
    "data_NA\n_chem_comp_atom.atom_id NA\n_chem_comp_atom.type_symbol NA\n"
    "_chem_comp_atom.charge 1\n_chem_comp_atom.model_Cartn_x 1\n_chem_comp_atom.model_Cartn_y 2\n"
    "_chem_comp_atom.model_Cartn_z 3\n#\n"
    "_pdbx_chem_comp_identifier.comp_id NA\n_pdbx_chem_comp_identifier.type \"SYSTEMATIC NAME\"\n"
    "_pdbx_chem_comp_identifier.program ACD\n_pdbx_chem_comp_identifier.identifier sodium\n#\n",
    "data_Q\nloop_\n_chem_comp_atom.atom_id\n\n_chem_comp_atom.type_symbol\n"
    "_chem_comp_atom.model_Cartn_x\n_chem_comp_atom.model_Cartn_y\n_chem_comp_atom.model_Cartn_z\n"
    "'C1'' CL 0 0 0\n\"O 2\" Xx 1 0 0\nC1 C\n2 0 0\n#\nloop_\n_chem_comp_bond.atom_id_1\n"
    "_chem_comp_bond.atom_id_2\n_chem_comp_bond.value_order\n'C1'' \"O 2\" doub\nC1 \"O 2\" QUAD\n#\n",
    "data_X\nloop_\n_chem_comp_atom\n", "data_X\n_chem_comp.name\n", "data_X\n_chem_comp.name ;\n",
    "data_X\nloop_\n_chem_comp_atom.atom_id\n_chem_comp_atom.type_symbol\nC1 C 1 2\n",
    "data_\n#\n", "", ";\n;\n", "loop_\n_a.b\n'x", "_chem_comp_bond.atom_id_1 A\n#\n"};

bool sound(const ChemicalData* c) {
  const int n = c->nAtoms();
  for (int i = 0; i < c->nBonds(); ++i)
    if (c->bond(i).atomA >= n || c->bond(i).atomB >= n) return false;
  for (int i = 0; i < n; ++i)
    if (c->atom(i).element() < 0 || c->atom(i).element() >= EL_END) return false;
  return true;
}

}  // namespace

VKB_FUZZ_SEEDS(out) {
  int k = 0;
  for (const char* text : kSeeds) out.add("hand" + std::to_string(k++), std::string(text));
  std::ifstream in("/usr/share/pymol/data/chem_comp_bond-top100.cif");
  std::stringstream bytes;
  bytes << in.rdbuf();
  out.add("top100", bytes.str().substr(0, kMaxText));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxText) return 0;
  KivString text(reinterpret_cast<const char*>(data), static_cast<int>(size));
  for (int mode = 0; mode < 3; ++mode) {
    Chemical c;
    KivStringVector keys, values;
    int problems = -1;
    bool ok = c.fromMMCIF(text, nullptr, mode == 1, mode == 2, mode ? &keys : nullptr,
                          mode ? &values : nullptr, &problems);
    if (c.isNull() || !sound(c.data())) abort();
    if (keys.size() != values.size()) abort();
    if (ok ? problems < 0 : problems != -1) abort();
  }
  return 0;
}
