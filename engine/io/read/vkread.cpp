// The read command. After mute, binary and type, the first word names the
// kind of data; a table of kinds takes the options each kind honours and
// calls its reader. Readers of later subsystems answer "not supported"
// until they are built. l_info, the binary key and the in-use mark of a
// string array of file names are put back on every way out.
#include "engine/io/read/vkread.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include <string>

#include "chem/shell/molobjread.h"  // rdMol
#include "engine/forcefield/energy/colortable.h"  // rd_krcd
#include "engine/forcefield/energy/compmatrix.h"
#include "engine/functions/text/fileopen.h"  // vkuopen, kRowPipeMagic
#include "engine/functions/objects/vekname.h"
#include "engine/forcefield/energy/forcefield_services.h"
#include "engine/forcefield/energy/libframe.h"
#include "engine/forcefield/energy/libraries.h"
#include "engine/forcefield/energy/pmf.h"
#include "engine/forcefield/energy/restraints.h"
#include "engine/forcefield/energy/restrainty.h"
#include "engine/forcefield/energy/vrestrainty.h"
#include "engine/forcefield/energy/vrestraints.h"
#include "chem/commands/mol2protein.h"
#include "engine/io/read/pdbseqres.h"
#include "engine/io/read/rdmatrix.h"
#include "engine/io/read/rdscalars.h"
#include "engine/io/read/rdcolumns.h"
#include "engine/io/read/rddatabase.h"
#include "engine/io/read/rdall.h"
#include "chem/shell/chemtables.h"  // rdTableMol2
#include "engine/io/read/rdmol2.h"
#include "engine/io/read/rdstruct.h"
#include "engine/io/read/rdprosite.h"
#include "engine/io/read/rdsegment.h"
#include "engine/io/read/vkgamess.h"
#include "engine/maps/rdconf.h"
#include "engine/maps/rdfactor.h"
#include "engine/maps/rdmap.h"
#include "engine/maps/rdstack.h"
#include "engine/maps/rdtraj.h"
#include "engine/maps/rdvariable.h"
#include "engine/maps/xplormap.h"
#include "engine/io/read/rdindex.h"  // vkRdShowEntry
#include "engine/io/read/rdrxntable.h"  // rdTableReaction, rdTableSmiles
#include "engine/io/read/rdsdtable.h"  // rdTableMol
#include "engine/objects/model/pairread.h"  // vkReadPairDist
#include "graphics/grob/rdgrob.h"  // rdGrob
#include "graphics/grob/readtexture.h"  // rdTexture
#include "graphics/grob/wavefront.h"  // vkReadMaterial
#include "tables/indexed/inxread.h"  // vkRdIndex
#include "tables/indexed/rdmmcif.h"  // vkReadMmcif
#include "tables/shell/rdtablecsv.h"
#include "tables/shell/rdtablehtml.h"
#include "tables/shell/rowpipe.h"
#include "tables/indexed/zdbcmds.h"  // vkReadZdb
#include "engine/objects/commands/pipes.h"
#include "engine/shell/interp/objloops.h"
#include "engine/projectfile/objfiles.h"
#include "engine/projectfile/projread.h"
#include "engine/shell/interp/cmwords.h"
#include "engine/projectfile/autosave.h"
#include "engine/projectfile/projlist.h"  // vkListBinary
#include "engine/sequence/align/seqreaders.h"  // rdSequence
#include "engine/shell/interp/interp_pending.h"
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/pagegate.h"
#include "engine/shell/interp/tablecols.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/vars/vkvars.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"

namespace vkread {

const char kSyntax[] =
    "Syntax:\n"
    "  read <what> <s_file> [<options>]. \n"
    "    <s_filename> in quotes, e.g. \"file.gz\"\n"
    "    VEK can directly read (g)zipped/compressed files, or files from HTTP or FTP\n"
    "  read binary <f.vkb>    # VEK files\n"
    "  read binary auto last|problem #restore autosave (last saved or the crashed session)\n"
    "  read pdb    <f>\n"
    "  read table mol <f.sdf> # chemical spreadsheets\n"
    "  read sequence|aligment fasta <f>\n"
    "  read csv <f.csv>       # excel comma-sep files\n"
    "  read map <ccp4map>     # electron density maps\n"
    "     Other read commands..\n"
    "  read csd|database|drestraint [type]|factor|grob|iarray|library|map|matrix|mol|mol2|\n"
    "       trajectory|object|pdb|pdb sequence|profile|prosite|rarray|sarray|segment|sequence|\n"
    "       stack|string|table mol2|column|unix|variable|view|vrestraint [type]\n";

// Bit of a variable's flags while a command uses it.
const unsigned int kInUse = 0x8;

// What the kinds' readers are told of the command.
struct S_READCTX {
  int typeGiven;
  int muteGiven;
};

bool settingIsOn(const char* name) { return settingOn(name); }

// Reads each element of a string array of file names with one, skipping
// empty names; the array is marked in use meanwhile and its word goes.
template <class F>
int eachFile(S_CMWD* word, F one) {
  S_VASTAY* a = static_cast<S_VASTAY*>(word->value);
  unsigned int flags = a->flags;
  a->flags |= kInUse;
  int result = 1;
  for (int i = 0; i < a->size; i++) {
    const char* name = a->pt ? a->pt[i] : nullptr;
    if (!name || !*name) {
      if (settingIsOn("l_warn"))
        wrwarn(" Warning> empty file name %s[%d] skipped\n", a->name, i);
      continue;
    }
    result = one(name, i, result);
  }
  a->flags = flags;
  return result;
}

// The string-array word of file names when the command holds one and no
// string word, taken from the command; else null.
S_CMWD* fileArray() {
  if (n_cmar(WD_STRCONST) > 0 || n_cmar(WD_SARRAYCONST) == 0) return nullptr;
  S_CMWD* w = gecmar(WD_SARRAYCONST);
  return w && w->value ? w : nullptr;
}

// ---- kinds -----------------------------------------------------------------

// The colour table is always parsed from the built-in colour text, so a
// file name given after the kind is not opened.
int colors(const S_READCTX&) { return rd_krcd(0); }

int unixOutput(const S_READCTX&, S_CMWD* word) {
  int type = 0;
  S_VAST* out = static_cast<S_VAST*>(fnimnaValue("s_out", &type));
  // s_out is a system string made at start-up that no command deletes.
  if (!out || type != WD_STRING) return wrer("[2317] vek-absurd: no string variable %s", "s_out");
  if (out->vu && out->vu != sh->emptyText) free(out->vu);
  out->vu = nullptr;
  const char* command = word && word->value ? static_cast<const char*>(word->value) : "";
  long long length = 0;
  int ok = rdPipe(command, &out->vu, &length, 0);
  if (!out->vu) out->vu = const_cast<char*>(sh->emptyText ? sh->emptyText : "");
  if (ok && settingIsOn("l_info")) wrou(" Info> s_out string contains the result\n");
  return ok;
}

int library(const S_READCTX&) {
  S_CMWD* k = gecmar(WD_COMMAND);
  const char* s = gecmst(nullptr);
  return rdLibrary(s, k ? static_cast<int>(k->code) : cm_all, 0);
}

int distance(const S_READCTX&) { return vkReadPairDist(); }

// With a file name that file, without one the built-in matrices.
int compMatrix(const S_READCTX&) {
  const char* file = gecmst(nullptr);
  return file && *file ? rd_aacmmtFile(file) : rd_aacmmt(nullptr, 0);
}

int drestraint(const S_READCTX& c) {
  const char* file = gecmst(nullptr);
  int only = gecmop(cm_only);
  if (c.typeGiven) return rd_cnty(file, only ? FF_ONLY : 0ULL);
  return rd_cn(file, only);
}

int vrestraint(const S_READCTX& c) {
  const char* file = gecmst(nullptr);
  int only = gecmop(cm_only);
  if (c.typeGiven) return rd_rsty(file, 0);
  return rd_rs(file, only);
}

int potentials(const S_READCTX&) { return rd_pmf(gecmst(nullptr)); }

int sarray(const S_READCTX&) { return rdSarray(nullptr); }

int integer(const S_READCTX&) { return rdInteger(nullptr); }
int real(const S_READCTX&) { return rdReal(nullptr); }
int logical(const S_READCTX&) { return rdLogical(nullptr); }
int iarray(const S_READCTX&) { return rdIarray(nullptr); }
int rarray(const S_READCTX&) { return rdRarray(nullptr); }
int wholeText(const S_READCTX&) { return rdString(nullptr); }
// read grob: the file, the option words off and wavefront, name=.
int grob(const S_READCTX&) { return rdGrob(nullptr, nullptr); }
int view(const S_READCTX&) { return rdView(); }
int matrix(const S_READCTX&) { return rdMatrix(nullptr); }
int profile(const S_READCTX&) { return rdProfile(); }
int variable(const S_READCTX&) { return rdVariable(); }

// read table html and read html table: the HTML table reader, the file
// name asked for here where the command's syntax text is.
int htmlTable() {
  if (!fncmst(nullptr)) return wrer(" filename not specified. %s", kSyntax);
  return vkReadHtmlTable();
}

// read html: a page into a string, or its tables with table.
int html(const S_READCTX&) {
  if (gecmop(cm_table)) return htmlTable();
  unsigned long long flags = gecmo_(cm_display) | gecmo_(cm_auto) | gecmo_(cm_simple);
  const char* name = geopst(cm_name);
  return rdHtml(gecmst(nullptr), name, flags);
}

int model(const S_READCTX&) {
  gecmop(cm_system);
  return rdPredictionModel();
}

int json(const S_READCTX&) {
  const char* name = geopst(cm_name);
  return rdXmlOrJSON(gecmst(nullptr), name, 0);
}

int xml(const S_READCTX&) {
  const char* name = geopst(cm_name);
  return rdXmlOrJSON(gecmst(nullptr), name, KF_charge);
}

// read trajectory [<file>] [write <file> [append] <I_frames>].
int trajectory(const S_READCTX&) { return vkReadTrajectory(); }

// read conf [<i>] [<s_file>]: 1-based, 0 or none the file's lowest-energy
// conformation; the file defaults to the current object's name.
int conformation(const S_READCTX&) {
  if (vknoob()) return 0;
  int n = gecmii(0);
  const char* file = gecmst(sh->cuob->name[0] ? sh->cuob->name : "def");
  return rdConf(file, n == 0 ? -1 : n - 1);
}

// read stack [append]: into the shell's stack, the file defaulting to the
// current object's name.
int stack(const S_READCTX&) {
  unsigned long long flags = gecmop(cm_append) ? static_cast<unsigned long long>(RS_APPEND) : 0ULL;
  const char* file = gecmst(sh->cuob && sh->cuob->name[0] ? sh->cuob->name : "def");
  return rdStackFile(sh->ak, file, flags);
}

int movie(const S_READCTX& c) {
  if (settingIsOn("l_warn"))
    wrwarn(" Warning> keyword 'movie' is obsolete. Use 'trajectory' instead\n");
  return trajectory(c);
}

// read mmcif table: the components of an mmCIF file; without table nothing.
int mmcif(const S_READCTX&) { return gecmop(cm_table) ? vkReadMmcif() : 0; }

int pdbSequence() {
  int resolution = gecmop(cm_resolution);
  unsigned long long database = gecmop(cm_database) ? 0x10 : 0;
  return pdbSeqOnly(gecmst("def"), resolution, database);
}

int mol2(const S_READCTX&) {
  if (gecmop(cm_table)) return rdTableMol2(gecmst("def"), geopst(cm_name));
  unsigned long long del = gecmop(cm_delete) ? static_cast<unsigned long long>(MOL2_DELETE) : 0ULL;
  return rdMol2Protein(nullptr, geopst(cm_name), del);
}

int csd(const S_READCTX&) { return rdCsd(geopst(cm_name)); }

int molecule(const S_READCTX&) { return rdMol3D(geopst(cm_name)); }

int sdTable(const char* file, bool withDelete, bool mute);

// read mol: with table the table-of-chemicals road of read table mol, with
// heavy the starred-section reader, else the Molfile and SD reader into
// objects, which takes its other words itself.
int mol(const S_READCTX& c) {
  if (gecmop(cm_table)) return sdTable(gecmst("def"), true, c.muteGiven);
  if (gecmop(cm_heavy)) return rdStrangeMol(geopst(cm_name));
  unsigned long long flags = 0;
  if (gecmop(cm_auto)) flags |= RDMOL_AUTO;
  if (gecmop(cm_delete)) flags |= RDMOL_DELETE;
  if (gecmop(cm_hydrogen)) flags |= RDMOL_HYDROGENS;
  if (gecmop(cm_simple)) flags |= RDMOL_SIMPLE;
  if (gecmop(cm_type)) flags |= RDMOL_TYPES;
  if (gecmop(cm_stack)) flags |= RDMOL_STACK;
  if (gecmop(cm_charge)) flags |= RDMOL_CHARGES;
  return rdMol(geopst(cm_name), flags);
}

int pdb(const S_READCTX&) {
  if (gecmop(cm_sequence)) return pdbSequence();
  int mode = (gecmop(cm_fix) ? 2 : 0) + (gecmop(cm_exact) ? 1 : 0);
  const char* name = geopst(cm_name);
  unsigned long long del = gecmop(cm_delete) ? 0x100 : 0;
  if (S_CMWD* files = fileArray())
    return eachFile(files, [&](const char* file, int i, int) {
      if (settingIsOn("l_info"))
        wrou(" Info> ==================  read pdb %s '%s' (%d) ================\n", "", file, i);
      return rd_pdb(file, mode, name, del, nullptr);
    });
  return rd_pdb(gecmst("def"), mode, name, del, nullptr);
}

int object(const S_READCTX&) { return vkReadObject(); }

int gamess(const S_READCTX&) { return rdGamess(); }
int prosite(const S_READCTX&) { return rdProsite(); }
int segment(const S_READCTX&) { return rdSegment(); }

int audio(const S_READCTX&) { return vkReadAudio(); }
int image(const S_READCTX&) { return vkReadImage(); }
int column(const S_READCTX&) { return gecmop(cm_group) ? vkRdTableColumn(nullptr, 0) : rdColumn(); }

// read sequence and read alignment: the sequence dispatcher with the
// file kind of each.
int sequence(const S_READCTX&) { return rdSequence(24); }
int alignment(const S_READCTX&) { return rdSequence(25); }

int database(const S_READCTX&) { return gecmop(cm_group) ? vkRdTableDatabase() : rdDatabase(); }

int allFile(const S_READCTX&) { return rdAll(gecmst("def"), 0); }

// read index: the listing of object files with the word object, else an
// index file of a text database.
int index(const S_READCTX&) { return gecmop(cm_object) ? vkRdIndexObject() : vkRdIndex(gecmst(nullptr)); }

struct S_READKIND {
  int keyword;
  int (*read)(const S_READCTX&);
};

// Tables of reactions (RXN or RD files) and of SMILES lines.
int reaction(const S_READCTX&) {
  unsigned long long flags = gecmo_(cm_exact) | gecmo_(cm_unique) | gecmo_(cm_index);
  const char* name = geopst(cm_name);
  return rdTableReaction(gecmst("def"), name, 0, flags);
}

int smiles(const S_READCTX&) {
  const char* separator = gecmopst(cm_separator, " ");
  unsigned long long flags = gecmo_(cm_keep) | gecmo_(cm_exact) | gecmo_(cm_unique) | gecmo_(cm_index) |
                             gecmo_(cm_header);
  const char* name = geopst(cm_name);
  return rdTableSmiles(gecmst("def"), name, 0, flags, separator ? separator : " ");
}

// read zdb: rows of a ZDB file into a new table.
int zdb(const S_READCTX&) { return vkReadZdb(); }

int readMaterial(const S_READCTX&) { return vkReadMaterial() ? 1 : 0; }

int texture(const S_READCTX&) { return rdTexture(nullptr, nullptr); }

// read map: CCP4 files, or XPLOR text with the keyword xplor.
int map(const S_READCTX&) { return gecmop(cm_xplor) ? rdMapXPLOR() : rdMap(); }

// read factor: reflection text into a structure-factor table.
int factor(const S_READCTX&) { return rdFactor(); }

int table(const S_READCTX& c);  // below
// Every kind of the command's vocabulary; the unix kind is handled apart
// (it needs its word).
const S_READKIND kKinds[] = {
    {cm_color, colors},            {cm_model, model},            {cm_alignment, alignment},
    {cm_audio, audio},             {cm_column, column},          {cm_comp_matrix, compMatrix},
    {cm_conf, conformation},       {cm_csd, csd},                {cm_database, database},
    {cm_distance, distance},       {cm_drestraint, drestraint},  {cm_factor, factor},
    {cm_gamess, gamess},           {cm_grob, grob},              {cm_html, html},
    {cm_iarray, iarray},           {cm_zdb, zdb},                {cm_image, image},
    {cm_index, index},             {cm_integer, integer},        {cm_json, json},
    {cm_library, library},         {cm_material, readMaterial},   {cm_map, map}        ,
    {cm_matrix, matrix},           {cm_mol, mol},                {cm_mol2, mol2}      ,
    {cm_molecule, molecule},       {cm_movie, movie},            {cm_object, object},     
    {cm_pdb, pdb},                 {cm_profile, profile},        {cm_prosite, prosite},
    {cm_rarray, rarray},           {cm_reaction, reaction},      {cm_real, real},
    {cm_sarray, sarray},           {cm_segment, segment},        {cm_sequence, sequence},   
    {cm_stack, stack},             {cm_string, wholeText},       {cm_table, table},
    {cm_texture, texture},         {cm_trajectory, trajectory},  {cm_variable, variable}   ,
    {cm_view, view},               {cm_vrestraint, vrestraint},  {cm_all, allFile},
    {cm_mmcif, mmcif},             {cm_pmf, potentials},         {cm_smiles, smiles},
    {cm_xml, xml},                 {cm_logical, logical},
};

// read table: without a separator option a row pipe file by its first
// bytes; delimited text by the separator option or the file name (its
// ending in any case), SD, RD and mol2 files by theirs, else an all-file
// of tables.
bool endsWith(const char* text, const char* suffix) {
  size_t n = std::strlen(text), m = std::strlen(suffix);
  return n >= m && strcasecmp(text + n - m, suffix) == 0;
}

// The SD road of read table: flags of exact, unique, index and display,
// with delete only after mol.
int sdTable(const char* file, bool withDelete, bool mute) {
  unsigned long long flags = gecmo_(cm_exact) | gecmo_(cm_unique) | gecmo_(cm_index) | gecmo_(cm_display);
  if (withDelete) flags |= gecmo_(cm_delete);
  if (mute) flags |= 0x40000;
  const char* name = geopst(cm_name);
  const S_CMWD* w = geopar(cm_column, WD_SARRAYCONST);
  const S_VASTAY* columns = w ? static_cast<const S_VASTAY*>(w->value) : nullptr;
  return rdTableMol(file, name, false, flags, nullptr, columns);
}

// Whether the file begins with the row pipe's magic (bytes EA 48 F2 04).
bool startsAsRowPipe(const char* file) {
  if (!file || !pageMayReadQuietly(file)) return false;
  FILE* f = std::fopen(file, "rb");
  if (!f) return false;
  unsigned char b[4] = {0, 0, 0, 0};
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  unsigned int magic = b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned int>(b[3]) << 24;
  return n == sizeof b && magic == kRowPipeMagic;
}

// The records of a row pipe file as the table of the name option, else
// of the file's base name made valid and free.
int rowPipeTable(const char* file) {
  const char* option = geopst(cm_name);
  if (!vkuopen(UOPEN_BINARY | UOPEN_NO_OPTIONS, file, nullptr, nullptr, nullptr, "table")) return 0;
  std::string name = option ? option
                            : makeVekName(sh->fina.base && *sh->fina.base ? sh->fina.base : "table", -1,
                                          static_cast<E_MKNAME>(MKNAME_VALID | MKNAME_UNIQUE));
  return rdTableMolBinPipe(name.c_str(), nullptr, 0) ? 1 : 0;
}

int table(const S_READCTX& c) {
  if (gecmop(cm_html)) return htmlTable();
  if (gecmop(cm_mmcif)) return vkReadMmcif();
  if (gecmop(cm_mol)) return sdTable(gecmst("def"), true, c.muteGiven);
  if (gecmop(cm_mol2)) return rdTableMol2(gecmst("def"), geopst(cm_name));
  const char* separator = geopst(cm_separator);
  const char* comment = gecmopst(cm_comment, "#");
  int skip = geopii1(cm_underline, 0);
  unsigned long long flags = gecmo_(cm_header) | gecmo_(cm_group) | gecmo_(cm_auto) |
                             gecmo_(cm_none) | gecmo_(cm_all) | gecmo_(cm_new) |
                             gecmo_(cm_simple) | gecmo_(cm_number) | gecmo_(cm_delete);
  if (c.muteGiven) flags |= CSV_MUTE;
  const char* file = gecmst(nullptr);
  if (!file) return wrer("[4094] file or index not specified");
  if (!separator && startsAsRowPipe(file)) return rowPipeTable(file);
  char sep = 0;
  if (separator && *separator) sep = separator[0];
  else if (!separator && (endsWith(file, ".csv") || endsWith(file, ".csv.gz"))) sep = ',';
  else if (!separator && (endsWith(file, ".tsv") || endsWith(file, ".tsv.gz"))) sep = '\t';
  else if (!separator && (endsWith(file, ".sdf") || endsWith(file, ".mol") || endsWith(file, ".sdf.gz") ||
                              endsWith(file, ".rdf")))
    return sdTable(file, false, c.muteGiven);
  else if (!separator && endsWith(file, ".mol2"))
    return rdTableMol2(file, geopst(cm_name));
  // The all-file reader takes its name= itself.
  if (!sep) return rdAll(file, gecmo_(cm_system) | RDALL_TABLE);
  const char* name = geopst(cm_name);
  return vkRdTableCsv(sep, file, name, comment, skip, flags);
}

// ---- the project branch ----------------------------------------------------

int binary() {
  if (gecmop(cm_list)) return vkListBinary(0);
  if (gecmop(cm_auto)) {
    if (gecmop(cm_last)) return restoreLastAutosave();
    if (gecmop(cm_problem)) return checkRestoreCrashedAutosave();
    return 0;
  }
  const char* key = geopst(cm_key);
  sh->binaryKey = key;
  unsigned long long minimize = gecmo_(cm_minimize);
  int result;
  if (S_CMWD* files = fileArray()) {
    result = eachFile(files, [&](const char* file, int i, int sofar) {
      if (settingIsOn("l_info"))
        wrou(" Info> ==================  read binary '%s' (%d)================\n", file, i);
      return rdBinaryAll(file, minimize | 0x4, nullptr, nullptr) * sofar;
    });
  } else {
    result = rdBinaryAll(nullptr, minimize, nullptr, nullptr);
  }
  sh->binaryKey = nullptr;
  return result;
}

// ---- the order of the words ------------------------------------------------

// The first two words trade their keyword codes (read append pdb: read pdb
// append).
void swapKeywords(S_CMWD* a, S_CMWD* b) {
  long code = a->code;
  void* value = a->value;
  a->code = b->code;
  a->value = b->value;
  b->code = code;
  b->value = value;
}

int readKind(S_VALO* info) {
  Undo(3, 1);
  S_READCTX c;
  c.muteGiven = gecmop(cm_mute);
  if (c.muteGiven && info) info->value = 0;
  if (gecmop(cm_binary)) return binary();
  c.typeGiven = gecmop(cm_type);
  S_CMWD* first = sh->command ? sh->command->next : nullptr;
  if (!first) return wrer("[2315] read what? %s", kSyntax);
  if (first->type == WD_COMMAND && first->code == cm_append) {
    if (!first->next) return wrer("[2316] read what? %s", kSyntax);
    if (first->next->type == WD_COMMAND) swapKeywords(first, first->next);
  }
  if (n_cmar(WD_TABLECONST) > 0) {
    unsigned int bit = 0;
    S_VATB* t = gecmtb(&bit);
    S_CMWD* kind = gecmar(WD_COMMAND);
    return vkRdShowEntry(t, bit, kind ? static_cast<int>(kind->code) : cm_unknown);
  }
  S_CMWD* w = gecmar(-1);
  if (w->type == WD_COMMAND) {
    if (w->code == cm_unix) return unixOutput(c, w);
    for (const S_READKIND& k : kKinds)
      if (k.keyword == w->code) return k.read(c);
    const char* word = w->value ? static_cast<const char*>(w->value) : "";
    return wrer("[2318] unsupported reading type '%s'. %s", word, kSyntax);
  }
  if (w->type == WD_STRCONST) {
    const S_VAST* s = static_cast<const S_VAST*>(w->value);
    pucmst(s && s->vu ? s->vu : "");
    return rdAll(gecmst("def"), 0);
  }
  if (w->type == WD_UNKNOWN)
    return wrer("[2319] unrecognized argument   %s", static_cast<const char*>(w->value));
  return wrer("[2320] wrong first argument in %s command", "read");
}

}  // namespace vkread

int vkRead() {
  int type = 0;
  S_VALO* info = static_cast<S_VALO*>(fnimnaValue("l_info", &type));
  if (type != WD_LOGICAL) info = nullptr;
  unsigned char was = info ? info->value : 0;
  int r = vkread::readKind(info);
  if (info) info->value = was;
  sh->binaryKey = nullptr;
  return r;
}

// Programs without the display library have no graphics-object readers
// (for read grob and the g sections of all-files alike):
// "[2796] not supported in this configuration" (graphics/grob/rdgrob.cpp,
// graphics/grob/wavefrontmtl.cpp and graphics/grob/readtexture.cpp define the
// readers; their library asks the linker for them).
__attribute__((weak)) int rdGrob(const char*, const char*) { return notSupported(); }  // engine without the display
__attribute__((weak)) bool vkReadMaterial() { return notSupported() != 0; }  // engine without the display
__attribute__((weak)) int rdTexture(const char*, const char*) { return notSupported(); }  // engine without the display
