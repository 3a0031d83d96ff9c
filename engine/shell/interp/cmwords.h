// Command words and argument getters: how a command handler takes the
// keywords, values and options that follow its verb in the current command's
// word list, puts words back, and turns option keywords into bits of the
// 64-bit option-flag word (the keyword flag table).
#ifndef VKB_ENGINE_SHELL_INTERP_CMWORDS_H
#define VKB_ENGINE_SHELL_INTERP_CMWORDS_H

struct S_CMWD;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAGROB;
struct S_VATB;
struct S_VAPTAY;

// Option-flag bits of the keywords that have one; keywords sharing a bit
// never occur in the same command.
enum : unsigned long long {
  KF_add = 1ULL << 0,
  KF_append = 1ULL << 0,
  KF_align = 1ULL << 1,
  KF_all = 1ULL << 2,
  KF_auto = 1ULL << 3,
  KF_binary = 1ULL << 4,
  KF_color = 1ULL << 5,
  KF_compress = 1ULL << 6,
  KF_dash = 1ULL << 7,
  KF_delete = 1ULL << 8,
  KF_display = 1ULL << 9,
  KF_exact = 1ULL << 10,
  KF_fast = 1ULL << 11,
  KF_full = 1ULL << 12,
  KF_group = 1ULL << 13,
  KF_header = 1ULL << 14,
  KF_index = 1ULL << 15,
  KF_link = 1ULL << 16,
  KF_local = 1ULL << 17,
  KF_mute = 1ULL << 18,
  KF_new = 1ULL << 19,
  KF_none = 1ULL << 20,
  KF_off = 1ULL << 20,
  KF_number = 1ULL << 21,
  KF_only = 1ULL << 22,
  KF_output = 1ULL << 23,
  KF_print = 1ULL << 24,
  KF_read = 1ULL << 25,
  KF_make = 1ULL << 26,
  KF_redo = 1ULL << 26,
  KF_hydrogen = 1ULL << 27,
  KF_residue = 1ULL << 27,
  KF_refresh = 1ULL << 28,
  KF_reverse = 1ULL << 28,
  KF_select = 1ULL << 29,
  KF_selection = 1ULL << 29,
  KF_simple = 1ULL << 30,
  KF_sort = 1ULL << 31,
  KF_static = 1ULL << 32,
  KF_stereo = 1ULL << 33,
  KF_strip = 1ULL << 34,
  KF_superimpose = 1ULL << 35,
  KF_table = 1ULL << 36,
  KF_tether = 1ULL << 37,
  KF_type = 1ULL << 38,
  KF_tree = 1ULL << 39,
  KF_unique = 1ULL << 40,
  KF_virtual = 1ULL << 41,
  KF_heavy = 1ULL << 41,
  KF_write = 1ULL << 42,
  KF_identity = 1ULL << 43,
  KF_similarity = 1ULL << 44,
  KF_evolution = 1ULL << 45,
  KF_pharmacophore = 1ULL << 45,
  KF_molecule = 1ULL << 46,
  KF_object = 1ULL << 47,
  KF_keep = 1ULL << 48,
  KF_test = 1ULL << 48,
  KF_minimize = 1ULL << 49,
  KF_stack = 1ULL << 50,
  KF_graphic = 1ULL << 51,
  KF_system = 1ULL << 52,
  KF_name = 1ULL << 53,
  KF_energy = 1ULL << 55,
  KF_info = 1ULL << 56,
  KF_comp_matrix = 1ULL << 57,
  KF_reaction = 1ULL << 57,
  KF_store = 1ULL << 58,
  KF_charge = 1ULL << 59,
  KF_memory = 1ULL << 60,
  KF_error = 1ULL << 61,
  KF_atom = 1ULL << 63,
  KF_salt = 1ULL << 63,
  KF_cartesian = 1ULL << 63,
  KF_flat = 1ULL << 63,
};

// Number of keyword codes the flag table covers (0 ... 318).
enum { CM_FLAG_CODES = 319 };

// All getters work on the words after the verb sh->command; without a
// current command they return their "absent" result. Getters (ge...) unlink
// the word they return, finders (fn...) leave it. Positional getters skip
// the value word that follows an option word (type 43).

// Keywords and flags.
int gecmop(int code);                 // 1 and the keyword word removed, else 0
int fncmop(int code);                 // 1 when the keyword word is present
unsigned long long fncmo_(int code);  // the code's flag-table entry, 0 above 318
unsigned long long gecmo_(int code);  // the flag when gecmop took the keyword, else 0
int gecmopunk(const char* text);      // 1 and the unknown-name word with that text removed

// Positional words. type -1: the first argument word whatever its type.
S_CMWD* gecmar(int type);
// type 0: the first keyword word with that code; else the next word of type.
S_CMWD* fncmar(int type, int code);
// Argument words of type that are not option values; -1 counts all words.
int n_cmar(int type);
int gecmii(int def);                  // next integer word's value, or def
double gecmdb(double def);            // next real word's value, or def
S_CMWD* gecmnu();                     // next integer or real word
char* gecmst(const char* def);        // next string word's text, or def
char* gelsst(const char* def);        // the last string word's text, or def
char* fncmst(const char* def);        // next string word's text, not removed
// Next string word when it looks like a file name; otherwise (warning
// under l_warn) def and the word stays.
char* gecmfi(const char* def);
// A file name has no control character and no path component of 126 or
// more characters (the test of gecmfi).
bool looksLikeFileName(const char* text);
int gecmsl(int def);                  // next atom selection's slot, or def
S_VAIIAY* gecmiiay();
S_VADBAY* gecmdbay();
S_VASTAY* gecmstay();
S_VAGROB* gecmgrob();
// Next table; *mask (when not null) gets 1 << its row-selection slot, or 0.
S_VATB* gecmtb(unsigned int* mask);
S_CMWD* gecmnuay();                   // next integer or real array word
S_CMWD* gecmay();                     // next array or parray word
S_CMWD* fncmay();                     // the same, not removed
// Next parray of that item kind (0: any); parrays of other kinds stay.
S_VAPTAY* gecmptay(int itemKind);
// Next parray of that kind, or column array of that kind of a next table.
void* gecmptayColumn(int itemKind);

// Options: keyword=value. The option word and its value are removed
// together, only when the value has the asked type.
S_CMWD* geopar(int code, int type);   // the value word, or null
int geopii(int code);                 // integer value, or 0
int geopii1(int code, int def);
double geopdb1(int code, double def);
int geoplo1(int code, int def);       // logical as 0/1, or def
char* geopst(int code);               // text, or null
char* geopst1(int code, const char* def);
// Option text; a bare keyword gives def (and is removed); else null.
char* gecmopst(int code, const char* def);
// Option selection slot; a bare keyword gives def (removed); else -1.
int gecmopsl(int code, int def);
// The option's parray; null when absent or of another kind (removed anyway).
S_VAPTAY* geopptay(int code, int itemKind);

// Putting words back.
int pucmar(S_CMWD* word);             // links word in as the first argument
int pucmop(int code);                 // a new keyword word as first argument
int pucmst(const char* text);         // a new string word at the end

// Debugging: lists every word of the current line through wrou.
void primcmak(const char* title);

#endif
