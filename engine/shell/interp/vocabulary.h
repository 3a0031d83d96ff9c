// The closed vocabulary of the command language: command keywords, built-in
// function names, flow-control words, operator texts, the logical texts and
// the energy-term table. A word's position in its table is its code
// everywhere in the engine; itcmpt splits the keywords into classes.
#ifndef VKB_ENGINE_SHELL_INTERP_VOCABULARY_H
#define VKB_ENGINE_SHELL_INTERP_VOCABULARY_H

// Sizes of the word tables, each followed by a terminating empty text.
enum {
  VK_N_COMMANDS = 322,
  VK_N_FUNCTIONS = 192,
  VK_N_CONTROLS = 16,
  VK_N_ARITHMS = 32,
  VK_N_TERMS = 29        // 26 energy terms and the totals func, ener, pnlt
};

// The keywords in code order. Each class is alphabetical by first letter;
// the lexer and the argument getters know a keyword by its code.
#define VK_COMMAND_WORDS(X) \
  /* 0-65: command verbs */ \
  X(align) X(assign) X(build) X(clear) X(compare) X(connect) X(convert) \
  X(copy) X(compress) X(crypt) X(delete) X(display) X(edit) X(enumerate) \
  X(exit) X(exclude) X(filter) X(find) X(fix) X(fork) X(fprintf) X(group) \
  X(gui) X(keep) X(learn) X(load) X(make) X(menu) X(minimize) X(modify) \
  X(montecarlo) X(move) X(pause) X(plot) X(predict) X(print) X(printf) \
  X(quit) X(query) X(randomize) X(read) X(redo) X(refresh) X(rename) \
  X(restore) X(rotate) X(select) X(set) X(show) X(sort) X(split) \
  X(sprintf) X(ssearch) X(store) X(strip) X(superimpose) X(test) \
  X(transform) X(translate) X(undisplay) X(undo) X(unfix) X(unselect) \
  X(unix) X(wait) X(write) \
  /* 66-77: both verbs and nouns */ \
  X(alias) X(antialias) X(center) X(color) X(help) X(history) X(link) \
  X(list) X(macro) X(model) X(sql) X(web) \
  /* 78-255: nouns */ \
  X(accessibility) X(alignment) X(amber) X(angle) X(area) X(aselection) \
  X(atom) X(audio) X(axis) X(background) X(ball) X(base) X(bar) \
  X(bfactor) X(bond) X(born) X(boundary) X(box) X(catalog) X(cavity) \
  X(cell) X(chain) X(charge) X(cmyk) X(column) X(command) X(comment) \
  X(collection) X(comp_matrix) X(conf) X(cpk) X(csd) X(cursor) \
  X(chemical) X(cistrans) X(database) X(distance) X(directory) \
  X(disulfide) X(dot) X(drestraint) X(energy) X(error) X(evolution) \
  X(factor) X(field) X(filename) X(font) X(foreground) X(frame) \
  X(function) X(gamess) X(genome) X(gradient) X(grid) X(grob) X(hbond) \
  X(hash) X(header) X(html) X(hydrogen) X(iarray) X(vekdb) X(zdb) \
  X(image) X(index) X(info) X(input) X(integer) X(intensity) X(inverse) \
  X(iupac) X(json) X(kernel) X(key) X(label) X(library) X(logical) \
  X(loop) X(limit) X(margin) X(material) X(map) X(matrix) X(memory) \
  X(merit) X(mol) X(mol2) X(moldb) X(dravex) X(molecule) X(movie) \
  X(pirtal) X(name) X(nucleotide) X(object) X(occupancy) X(oracle) \
  X(origin) X(output) X(page) X(parray) X(pattern) X(peptide) X(pipe) \
  X(pdb) X(plane) X(postscript) X(potential) X(preference) X(preview) \
  X(problem) X(profile) X(project) X(property) X(prosite) X(protein) \
  X(pharmacophore) X(rarray) X(reaction) X(real) X(regression) \
  X(reflection) X(residue) X(resolution) X(ring) X(rgb) X(ribbon) \
  X(regexp) X(rainbow) X(sarray) X(segment) X(selection) X(selftether) \
  X(separator) X(sequence) X(session) X(site) X(size) X(skin) X(slide) \
  X(salt) X(solution) X(stack) X(stdin) X(stdout) X(stick) X(sstructure) \
  X(string) X(surface) X(symmetry) X(system) X(svariable) X(table) \
  X(term) X(tether) X(texture) X(topology) X(torsion) X(trajectory) \
  X(transparent) X(tree) X(type) X(unknown) X(user) X(variable) X(vector) \
  X(version) X(view) X(virtual) X(volume) X(vrestraint) X(vselection) \
  X(water) X(weight) X(window) X(wire) X(xstick) \
  /* 256-269: other keywords, first run */ \
  X(add) X(all) X(append) X(auto) X(auxiliary) X(binary) X(bold) X(bw) \
  X(cartesian) X(clash) X(chiral) X(dash) X(exact) X(join) \
  /* 270-321: other keywords, second run */ \
  X(fast) X(fasta) X(flat) X(formal) X(format) X(full) X(gcg) X(gif) \
  X(global) X(graphic) X(heavy) X(identity) X(italic) X(jpeg) X(last) \
  X(left) X(local) X(mmcif) X(mmff) X(msf) X(mute) X(new) X(none) \
  X(nosort) X(number) X(off) X(on) X(only) X(pca) X(pir) X(pmf) X(png) \
  X(pseudo) X(pov) X(reverse) X(right) X(similarity) X(simple) X(sln) \
  X(smiles) X(smooth) X(solid) X(static) X(stereo) X(swiss) X(targa) \
  X(tautomer) X(underline) X(unique) X(wavefront) X(xml) X(xplor)

// Keyword codes: cm_<keyword> is the keyword's index in commands_.
enum E_CMWD {
#define VK_CMWD_CODE(w) cm_##w,
  VK_COMMAND_WORDS(VK_CMWD_CODE)
#undef VK_CMWD_CODE
};

extern const char* const commands_[VK_N_COMMANDS + 1];
extern const char* const functions_[VK_N_FUNCTIONS + 1];
extern const char* const controls_[VK_N_CONTROLS + 1];
// Operator texts by code; codes 0-5 are the assignment operators, 27 is
// binary and 30 unary minus, 31 unary plus.
extern const char* const arithms_[VK_N_ARITHMS + 1];
// Logical value to text: "no", "yes".
extern const char* const lo2st_[2];
// Names of the parray item kinds 0 to 23 (E_PTTY); 0 is "". The kinds above
// have no name.
enum { VK_N_PARRAY_KIND_NAMES = 24 };
extern const char* const parrayty_[VK_N_PARRAY_KIND_NAMES];

// One force-field energy term. The energy code writes val; commands that
// switch terms for their own run push active into saved (saved * 2 + active)
// and pop it afterwards.
struct S_TERM {
  double val;            // current weight or value, 0 in the table
  const char* code;      // short name ("vw", "14", ... "pnlt")
  unsigned char active;  // term switched on
  unsigned char grid;    // term evaluated from grid maps
  unsigned char saved;   // stack of earlier active flags
  const char* descr;     // listing text, empty for the three totals
  double reserved;
};

// The terms followed by an empty record (empty code).
extern S_TERM terms_[VK_N_TERMS + 1];

// Sets the keyword class boundaries p_verb ... p_end and nCommands of the
// current shell from its commandWords. Returns 1, or 0 after reporting a
// table whose classes cannot be found or whose last entries are wrong.
int itcmpt();

// Class 0-4 of a keyword code (verbs, verb-nouns, nouns, other keywords in
// two runs). An impossible code is reported and gives 0.
int vkcmty(int code);

#endif
