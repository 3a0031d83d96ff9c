// The built-in system variable tables: every setting of the engine with its
// default, as constant record images built at compile time from one row per
// setting. Start-up copies the images into the shell's stores.
#include "engine/shell/interp/sysvars.h"

#include <cstring>
#include <initializer_list>  // for the word lists of the preferences

#include "engine/shell/interp/datadir.h"  // VKB_DATA_DIR (generated)
#include "engine/shell/interp/pagegate.h"   // for pageMaySet
#include "engine/shell/interp/messages.h"

// Builds the engine's default settings as compile-time arrays, one per value type, and decides
// whether a page may change a given setting. Small builders turn each row into a zero-filled
// record holding a name, flags and a default or size. A row that breaks a builder's rule stops the
// build, because the arrays are constexpr. The asserts below the tables then hold the row counts
// to their SV_ constants. Nothing here writes to the arrays afterwards: start-up copies them, and
// sysprefRows takes the rows whose preference flag is set. refusedForPage works at run time on the
// record it is handed.
static_assert(unsigned(SV_COLOR_SCHEME) == unsigned(VA_COLOR_RAMP),
              "one bit for colour ramps");

namespace {

// Flag bytes of the rows.
constexpr unsigned P = SV_PREFERENCE;
// Marks settings whose value is a colour ramp or a choice of colouring. It is independent of P and
// is joined to it with |: GRAPHICS.NtoCRainbow has P | R and so appears among the preferences,
// while GRAPHICS.discreteRainbow has R alone.
constexpr unsigned R = SV_COLOR_SCHEME;
// Carried by two reals, GRAPHICS.ribbonGapDistance and GRAPHICS.ribbonCylinderRadius, and in both
// rows it stands without P. The neighbouring ribbonWidth and ribbonRatio have P instead, so the
// two flags are not interchangeable even among ribbon settings.
constexpr unsigned G = SV_RIBBON_GEOMETRY;

// Logical defaults are unsigned char, the type logVar takes, rather than bool. Naming the two
// values keeps the long logical table readable and keeps numbers other than 0 and 1 out of it.
constexpr unsigned char kNo = 0;
constexpr unsigned char kYes = 1;

// Public archive addresses. The settings can be changed by the user.
constexpr const char* kPdbDir =
    "ftp://ftp.wwpdb.org/pub/pdb/data/structures/divided/pdb/";
// Like kPdbDir this is a plain directory prefix ending in a slash, with no % directive in it. The
// two differ in host only, but they are the defaults of separate settings, s_pdbDirFtp and
// s_pdbDir, so changing one leaves the other as it was.
constexpr const char* kPdbDirFtp =
    "ftp://ftp.rcsb.org/pub/pdb/data/structures/divided/pdb/";
// Unlike the two directory prefixes above, this is a printf-style pattern with exactly one %s, and
// the .pdb.gz ending is already part of it. It is the default of s_pdbDirWeb. A replacement needs
// the same single directive, and a directory prefix put here would have no place for the entry.
constexpr const char* kPdbDirWeb = "http://files.rcsb.org/download/%s.pdb.gz";
// Holds two directives in a fixed order, first %s for a string and then %c for a single character.
// Code that formats with it has to pass the arguments in that order and with those types, so the
// query parameters cannot be swapped freely. Its row, s_webEntrezLink, has flags 0, so it is not
// offered as a preference, unlike the three archive settings.
constexpr const char* kWebEntrezLink =
    "http://www.ncbi.nlm.nih.gov/entrez/query.fcgi?db=s&form=6&uid=%s&Dopt=%c";

// Compares two texts during compilation, where the library's strcmp cannot be relied on as a
// constant expression. The match is exact, including case and spaces: "Ala" and "ALA" part at the
// second character, and those are two different words of resLabelStyle. Both pointers must be
// non-null and the texts zero-terminated.
constexpr bool sameText(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  // The loop stops at the first difference or at the end of a, so one comparison settles every
  // case. For "cb1" and "cb1 q" it stops after three characters with a zero against a space,
  // giving false. For equal texts both sides are at their zero, giving true. A shorter b needs no
  // test in the loop, because its zero already differs from the character in a.
  return *a == *b;
}

// Name and flags of a built-in record; its scope level stays 0.
constexpr void setHead(S_VAANY& head, const char* name, unsigned flags) {
  // Fills the part shared by the record types, so a builder only has to add its own value or size.
  // It writes the name's characters and the flags and nothing else. It therefore relies on the
  // caller having zeroed the record first, which the builders do with r{}.
  int n = 0;
  // An empty name would pass through here without complaint and leave a record that looks like the
  // end of its table. usedRecords would stop at it, and the row asserts at the end of the file
  // would then fail, because the rows after it are no longer counted.
  for (; name[n]; ++n) {
    // The test comes before the write, so an overlong name never touches a character past the
    // limit. A name of exactly VA_NAME_MAX characters is accepted, because the loop ends at its
    // terminator before this test could fire; one character more reaches the throw. During
    // constant evaluation a throw is a compile error, so the mistake shows up in the build and not
    // at start-up.
    if (n == VA_NAME_MAX) throw "system variable name too long";
    // The terminating zero is not copied. For "nProc" the characters go to positions 0 to 4, and
    // position 5 is zero only because the builder zeroed the whole record. Reusing a record that
    // already held a longer name would leave the tail of the old one behind.
    head.name[n] = name[n];
  }
  // The flags are replaced as a whole, not added to, so a row must give all its bits in one
  // argument, as in P | R. A row with 0, such as nProc, is an ordinary setting that gets no row in
  // the preference table.
  head.flags = flags;
}

// Makes one row of the integer table. The default is stored as given, with no range check, so a
// limit on a setting has to be enforced where the setting is used. Zero is an ordinary default
// here, as in randomSeed; a record counts as unused by its empty name, not by its value.
constexpr S_VAII intVar(const char* name, long long value, unsigned flags) {
  // The braces zero every member, including the scope level that refusedForPage tests and the name
  // bytes that setHead does not write. They also matter to the language: before C++20 a constexpr
  // function may not declare a variable without initialising it.
  S_VAII r{};
  setHead(r, name, flags);
  r.value = value;
  return r;
}

// Makes one row of the real table. Whole numbers in the rows are converted to double by the
// parameter, so 4 for GRAPHICS.ribbonGapDistance is stored as 4.0. Negative defaults are valid
// too, for instance -20 for GRID.minEl and -0.01 for tolFunc, so neither the sign nor a zero can
// be read as "not set".
constexpr S_VADB realVar(const char* name, double value, unsigned flags) {
  S_VADB r{};
  setHead(r, name, flags);
  r.value = value;
  return r;
}

// Makes one row of the logical table. The value sits between name and flags, and both value and
// flags are integers, so swapped arguments could still compile. Writing kNo or kYes in the second
// place and P or 0 in the third makes such a slip visible.
constexpr S_VALO logVar(const char* name, unsigned char value, unsigned flags) {
  S_VALO r{};
  setHead(r, name, flags);
  r.value = value;
  return r;
}

// Makes one row of the string table. The record keeps the pointer it is given and copies no
// characters, so the text must live as long as the table; string literals and the constants above
// do. The text is not interpreted here, and % directives, as in FILTER.gz, stay in it unchanged.
constexpr S_VAST strVar(const char* name, const char* text, unsigned flags) {
  S_VAST r{};
  setHead(r, name, flags);
  // The cast is needed because the member is a plain char* while the defaults are constant text.
  // Changing a string literal through it would be undefined behaviour, so code that edits a string
  // setting must work on the private copy made at start-up and not on the record in this table. An
  // empty default still gives a valid pointer to a zero byte, whereas the closing S_VAST{} holds a
  // null pointer.
  r.vu = const_cast<char*>(text);  // copied by start-up, never written
  return r;
}

// Makes one row of the integer array table. Only the element count is recorded; a new array needs
// its elements supplied by start-up as well, or the count here describes nothing. A count of 0 is
// valid and means the array starts empty, as LIGAND.resultColumnsSelection does.
constexpr S_VAIIAY iarrayVar(const char* name, int size, unsigned flags) {
  S_VAIIAY r{};
  setHead(r, name, flags);
  // With P set and a size of 0 there is no default to show as text. This holds for
  // LIGAND.resultColumnsSelection here and for LIGAND.userModifiers, LIGAND.userLinkers and
  // TOOLS.columnHyperLinks among the string arrays. They are the four empty arrays for which
  // sysprefs.h allows a null defaultText.
  r.size = size;
  return r;
}

// Makes one row of the real array table, again with a count and no elements. The count is the
// shape that readers of the array depend on, for example 14 numbers for GRAPHICS.light and 4 for
// GRAPHICS.clippingPlane. Changing it here has to go together with the start-up code that fills
// the array and the code that indexes it.
constexpr S_VADBAY rarrayVar(const char* name, int size, unsigned flags) {
  S_VADBAY r{};
  setHead(r, name, flags);
  r.size = size;
  return r;
}

// Makes one row of the string array table. Arrays that become columns of one settings table agree
// in size: the four VEKEXTENSIONS arrays have 27 elements each, while CONSENSUS.symbol and
// CONSENSUS.residues have 28, as does CONSENSUS.fraction among the integer arrays. Adding an entry
// to one of them means raising the count in all its companions.
constexpr S_VASTAY sarrayVar(const char* name, int size, unsigned flags) {
  S_VASTAY r{};
  setHead(r, name, flags);
  r.size = size;
  return r;
}

// Makes a matrix row from its two dimensions, with rows before columns. Both are plain int, so the
// compiler would not notice them exchanged; for the 1 by 1 M_out the order makes no difference,
// but for any other shape it would.
constexpr S_VAMT matrixVar(const char* name, int rows, int cols) {
  S_VAMT r{};
  // There is no flags parameter, so a matrix cannot be marked as a preference through this
  // builder. Offering one in the settings editor would need a flags argument here and a text form
  // for its default.
  setHead(r, name, 0);
  r.rows = rows;
  r.cols = cols;
  return r;
}

// Makes a settings table row that is only a name. The name doubles as a prefix and is written
// without the point: "FTP" gathers FTP.createFile, FTP.keepFile, FTP.useHttpProxy and FTP.proxy. A
// prefix gets a table only if it is listed, so the SLIDE., MOVIE. and PAGE. settings exist as
// separate variables with no table over them.
constexpr S_VATB tableVar(const char* name) {
  S_VATB r{};
  // As with matrices the flags are fixed at 0. The preference flag belongs to the single settings
  // behind a table, such as FTP.proxy, and not to the table that groups them.
  setHead(r, name, 0);
  return r;
}

// A choice among fixed words; the current choice is the default word's index.
constexpr S_VAPREF prefVar(const char* name, unsigned flags,
                           std::initializer_list<const char*> words,
                           const char* defaultWord) {
  // Starts with no words, a count of 0 and null in the item slots. The slots behind the last word
  // stay null, so a reader must go by nItems and not by the capacity of the array.
  S_VAPREF r{};
  setHead(r, name, flags);
  // Checked before the loop, because the loop stores words without looking at the capacity. A list
  // of exactly PREF_MAX_ITEMS words is accepted. The longest list in this file is GRAPHICS.mode
  // with 26 words, so the limit cannot be lowered below that without breaking the build here.
  if (words.size() > PREF_MAX_ITEMS) throw "too many preference words";
  // Zeroing alone would leave 0, which is a valid index, so "not found yet" needs a value of its
  // own. Without this line the search below would never match, and the check after it would never
  // fire. Each preference would then silently start at its first word; alignMinMethod, for
  // instance, at "query" instead of "min.length".
  r.current = -1;
  for (const char* word : words) {
    // This must run before the word is stored, while nItems is still the index the word is about
    // to get. For GRAPHICS.dnaRibbonStyle the default "complex shapes" is met when nItems is 2, so
    // current becomes 2. The test for a negative current makes the first match win if a word
    // occurs twice, as "Reserved1" does in GRAPHICS.mode at indices 18 and 24.
    if (r.current < 0 && sameText(word, defaultWord)) r.current = r.nItems;
    // Stores the pointer to the word and not a copy, so the words must be literals or equally
    // long-lived. The order in the row fixes the numbers: a word inserted in the middle moves all
    // later ones up by one. The default follows on its own, since it is found by text, but code or
    // saved data that uses the numbers does not.
    r.items[r.nItems++] = word;
  }
  // Catches a default spelled differently from its entry in the list, including a difference in
  // case or in a leading space, such as " A" against "A" in resLabelStyle. An empty word list ends
  // here too. As in setHead, the throw turns into a compile error for the constexpr table.
  if (r.current < 0) throw "default is not one of the preference words";
  return r;
}

// Number of records before the first empty name.
template <class Record, int N>
constexpr int usedRecords(const Record (&table)[N]) {
  // Counts by name, because unused records are all zero and a real row has at least one character.
  // The bound is tested before the name, so a table with no empty record is never read past its
  // end and simply gives N. N is deduced from the array itself, which is why the tables are passed
  // by reference and not as pointers.
  int n = 0;
  while (n < N && table[n].name[0]) ++n;
  // Rows behind a gap are not included. If the tenth record had an empty name the result would be
  // 9, however many rows followed it.
  return n;
}

}  // namespace

// Integers: 59 settings (an older count of 60 built-in integers names no
// sixtieth setting).
extern constexpr S_VAII vaii_[SV_IMAGE_RECORDS] = {
    intVar("GRAPHICS.quality", 5, P),
    intVar("GRAPHICS.resLabelShift", 0, P),
    intVar("GRAPHICS.atomLabelShift", 0, P),
    intVar("GRAPHICS.setViewTransition", 700, 0),
    intVar("IMAGE.previewResolution", 10, P),
    intVar("IMAGE.printerDPI", 300, P),
    intVar("IMAGE.quality", 3, 0),
    intVar("IMAGE.writeScale", 1, P),
    intVar("PLOT.numberOffset", 0, 0),
    intVar("SITE.wrapComment", 30, P),
    intVar("GUI.maxSequenceLength", 2000, P),
    intVar("GUI.lockPrefixLength", 25, 0),
    intVar("GUI.maxNofRecentFiles", 9, P),
    intVar("GUI.splashScreenDelay", 0, P),
    intVar("GUI.enumerationMemoryLimit", 40000, P),
    intVar("HTTP.timeout", 1000, P),
    intVar("MOVIE.fadeNofFrames", 50, P),
    intVar("SLIDE.transitionTimeMsec", 500, 0),
    intVar("TOOLS.superimposeMaxIterations", 10, P),
    intVar("TOOLS.findDatabaseMinSequence", 12, P),
    intVar("TOOLS.maxHeavyAtomsForDepict2D", 100, P),
    intVar("TOOLS.mnLoadedTempObjects", 1, P),
    intVar("LIGAND.confNofRescored", 5, P),
    intVar("VEKDB.treeFontSize", 10, P),
    intVar("VEKDB.hitlistFontSize", 9, P),
    intVar("VEKDB.moleculeWidth", 120, P),
    intVar("VEKDB.moleculeHeight", 100, P),
    intVar("VEKDB.maxNumberOfRecordsToExport", 5000, P),
    intVar("autoSavePeriod", 8000, 0),
    intVar("defSymGroup", 1, 0),
    intVar("i_out", 0, 0),
    intVar("i_2out", 0, 0),
    intVar("grid4Dlayer", 1, 0),
    intVar("maxFileSizeMb", 500, P),
    intVar("minTetherWindow", 20, 0),
    intVar("minMCSFragmentSize", 3, 0),
    intVar("mcsTimeout", 100, 0),
    intVar("mnRemarks", 3, 0),
    intVar("mnSolutions", 50, P),
    intVar("mncalls", 100, 0),
    intVar("mncallsMC", 1000, 0),
    intVar("mnconf", 50, P),
    intVar("mnperms", 1000, 0),
    intVar("mnhighEnergy", 50, 0),
    intVar("mnreject", 10, 0),
    intVar("mnvisits", 50, 0),
    intVar("mnundo", 50, 0),
    intVar("nLocalDeformVar", 10, 0),
    intVar("nProc", 3, 0),
    intVar("nSsearchStep", 3, 0),
    intVar("randomSeed", 0, 0),
    intVar("segMinLength", 3, 0),
    intVar("sequenceBlock", 10, 0),
    intVar("sequenceLine", 60, 0),
    intVar("surfaceAccuracy", 3, 0),
    intVar("GRAPHICS.surfaceDotDensity", 10, P),
    intVar("windowSize", 7, 0),
    intVar("stereoWinOffset", 512, 0),
    intVar("stereoTimeouts", 1, 0),
    // What one call of page input may take (engine/shell/interp/pagebudget.h).
    intVar("PAGE.memoryBudgetMb", 256, 0),
    intVar("PAGE.timeBudgetMs", 10000, 0),
};

// Reals.
extern constexpr S_VADB vadb_[SV_IMAGE_RECORDS] = {
    realVar("GRAPHICS.dnaBallRadius", 1.1, P),
    realVar("GRAPHICS.dnaRibbonWidth", 1.2, P),
    realVar("GRAPHICS.dnaRibbonRatio", 0.3, P),
    realVar("GRAPHICS.dnaStickRadius", 0.4, P),
    realVar("GRAPHICS.dnaWormRadius", 0.8, P),
    realVar("GRAPHICS.stickRadius", 0.09, P),
    realVar("GRAPHICS.ballStickRatio", 1.8, P),
    realVar("GRAPHICS.hetatmZoom", 1.5, P),
    realVar("GRAPHICS.ribbonWidth", 0.8, P),
    realVar("GRAPHICS.ribbonRatio", 0.15, P),
    realVar("GRAPHICS.ribbonGapDistance", 4, G),
    realVar("GRAPHICS.ribbonCylinderRadius", 2.5, G),
    realVar("GRAPHICS.xstickBackboneRatio", 1.2, P),
    realVar("GRAPHICS.xstickHydrogenRatio", 0.5, P),
    realVar("GRAPHICS.xstickVwRatio", 0.6, P),
    realVar("GRAPHICS.wormRadius", 0.14, P),
    realVar("GRAPHICS.wireWidth", 1, P),
    realVar("GRAPHICS.hbondWidth", 0.8, P),
    realVar("GRAPHICS.hbondMinStrength", 1, P),
    realVar("GRAPHICS.hbondAngleSharpness", 1.7, P),
    realVar("GRAPHICS.hbondBallPeriod", 1.2, P),
    realVar("GRAPHICS.clashWidth", 2, P),
    realVar("GRAPHICS.grobLineWidth", 0.4, P),
    realVar("GRAPHICS.surfaceDotSize", 3, P),
    realVar("GRAPHICS.mapLineWidth", 1, P),
    realVar("GRAPHICS.rockingSpeed", 1, P),
    realVar("GRAPHICS.rockingRange", 1, P),
    realVar("GRAPHICS.fontScale", 1, P),
    realVar("GRAPHICS.fontLineSpacing", 1, P),
    realVar("GRAPHICS.occupancyRadiusRatio", 1.5, P),
    realVar("GRAPHICS.surfaceProbeRadius", 1.4, P),
    realVar("GRAPHICS.slideButtonScale", 1, P),
    realVar("GUI.autoSaveInterval", 15, P),
    realVar("GUI.busyCursorShowDelay", 0, P),
    realVar("GRID.maxEl", 20, 0),
    realVar("GRID.maxVw", 4, 0),
    realVar("GRID.minEl", -20, 0),
    realVar("GRID.margin", 0, 0),
    realVar("GRID.softenMapsByB", 0, 0),
    realVar("GRID.gpGaussianRadius", 1.2, 0),
    realVar("GRID.rmsd4Dweight", 0, 0),
    realVar("GROB.atomSphereRadius", 4, P),
    realVar("GROB.arrowRadius", 0.06, P),
    realVar("GROB.relArrowHead", 3, P),
    realVar("GROB.relArrowSize", 0.2, P),
    realVar("GROB.contourSigmaIncrement", 0.1, P),
    realVar("IMAGE.gammaCorrection", 1, P),
    realVar("IMAGE.lineWidth", 1, P),
    realVar("IMAGE.lineWidth2D", 1.5, P),
    realVar("IMAGE.scale", 0, P),
    realVar("IMAGE.stereoAngle", 6, P),
    realVar("IMAGE.stereoBase", 2.35, P),
    realVar("IMAGE.bondLength2D", 0.4, P),
    realVar("LIGAND.selectionRadius", 5, P),
    realVar("LIGAND.tsToleranceRadius", 0, P),
    realVar("LIGAND.tsWeight", 50, P),
    realVar("LIGAND.ghWeight", 1, P),
    realVar("LIGAND.gcWeight", 1, P),
    realVar("LIGAND.geWeight", 0.2, P),
    realVar("LIGAND.gbWeight", 1, P),
    realVar("LIGAND.gsWeight", 1, P),
    realVar("LIGAND.gpWeight", 1, P),
    realVar("LIGAND.hphobDocAccWeight", 0.1, P),
    realVar("LIGAND.pocketThreshold", 4.6, P),
    realVar("LIGAND.stickRadiusRatio", 1.15, P),
    realVar("LIGAND.dockingThoroughness", 2, P),
    realVar("LIGAND.confEnergyThreshold", 10, P),
    realVar("LIGAND.confScoreThreshold", 20, P),
    realVar("LIGAND.confRmsdThreshold", 0.3, P),
    realVar("LIGAND.distRestraintWeight", 1, P),
    realVar("MOVIE.quality", 12, P),
    realVar("PLOT.Yratio", 0.8, P),
    realVar("PLOT.fontSize", 10, P),
    realVar("PLOT.lineWidth", 1, P),
    realVar("PLOT.markSize", 1, P),
    realVar("SITE.labelOffset", 5, P),
    realVar("SITE.labelWrap", 0.5, 0),
    realVar("TOOLS.superimposeMinAtomFraction", 0.5, P),
    realVar("TOOLS.superimposeMaxDeviation", 2, P),
    realVar("TOOLS.tsWeight", 1, 0),
    realVar("TOOLS.ph4ClashWeight", 1, 0),
    realVar("TOOLS.tsToleranceRadius", 0, 0),
    realVar("TOOLS.hbWeight", 1, 0),
    realVar("TOOLS.minSphereCubeSize", 5, 0),
    realVar("addBfactor", 0, 0),
    realVar("alignMinCoverage", 0.5, 0),
    realVar("alignOldStatWeight", 1, 0),
    realVar("axisLength", 4, 0),
    realVar("betaStepPb", 0, 0),
    realVar("clashThreshold", 0.82, P),
    realVar("cnWeight", 1, 0),
    realVar("cnDirWeight", 0, 0),
    realVar("comp_matrix_scale", 1, 0),
    realVar("consensusStrength", 0.5, 0),
    realVar("dcWeight", 1, 0),
    realVar("densityCutoff", 0.1, 0),
    realVar("dielConst", 4, 0),
    realVar("dielConstExtern", 78.5, 0),
    realVar("displayGamma", 1, 0),
    realVar("drop", 10, 0),
    realVar("fogStart", 0.3, 0),
    realVar("flipStepPb", 0, 0),
    realVar("hbCutoff", 3, 0),
    realVar("lineWidth", 2, P),
    realVar("listUpdateThreshold", 1.5, 0),
    realVar("localStepPb", 0.1, 0),
    realVar("mapSigmaLevel", 1.5, P),
    realVar("mapResolutionFactorZ", 1, 0),
    realVar("mapAtomMargin", 2, P),
    realVar("maxBfactor", 500, 0),
    realVar("maxColorPotential", 5, P),
    realVar("maxMemory", 8, 0),
    realVar("mcBell", 1, 0),
    realVar("mcJump", 30, 0),
    realVar("mcShake", 2, 0),
    realVar("mcStep", 180, 0),
    realVar("mimelDepth", 0.5, 0),
    realVar("mimelMolDensity", 1, 0),
    realVar("r_3out", 0, 0),
    realVar("r_2out", 0, 0),
    realVar("r_out", 0, 0),
    realVar("resLabelShift", 1.91, P),
    realVar("rsWeight", 1, 0),
    realVar("rsChiralWeight", 0, 0),
    realVar("selectMinGrad", 1.5, P),
    realVar("selectSphereRadius", 5, 0),
    realVar("sfWeight", 1, 0),
    realVar("ssThreshold", 2.35, 0),
    realVar("ssWeight", 1, 0),
    realVar("ssearchStep", 30, 0),
    realVar("surfaceTension", 0.012, 0),
    realVar("tempLocal", 10000, 0),
    realVar("temperature", 300, 0),
    realVar("timeLimit", 99999, 0),
    realVar("tolGrad", 0.05, 0),
    realVar("tolFunc", -0.01, 0),
    realVar("tolXdif", 0, 0),
    realVar("tzWeight", 1, 0),
    realVar("vicinity", 15, 0),
    realVar("vwCutoff", 7.5, 0),
    realVar("vwExpand", 1.4, 0),
    realVar("vwExpandDisplay", 1.4, 0),
    realVar("vwSoftMaxEnergy", 7, 0),
    realVar("vwWeight", 1, 0),
    realVar("waterRadius", 1.4, P),
    realVar("wireBondSeparation", 0.15, P),
    realVar("xrWeight", 1, 0),
};

// Logicals.
extern constexpr S_VALO valo_[SV_IMAGE_RECORDS] = {
    logVar("FTP.createFile", kNo, P),
    logVar("FTP.keepFile", kNo, P),
    logVar("FTP.useHttpProxy", kYes, P),
    logVar("GRAPHICS.resLabelDrag", kNo, P),
    logVar("GRAPHICS.ribbonWorm", kNo, P),
    logVar("GRAPHICS.dnaRibbonWorm", kNo, P),
    logVar("GRAPHICS.siteArrow", kYes, P),
    logVar("GRAPHICS.siteLabelDrag", kYes, P),
    logVar("GRAPHICS.displayLineLabels", kYes, P),
    logVar("GRAPHICS.displayMapBox", kYes, P),
    logVar("GRAPHICS.storeDisplay", kYes, P),
    logVar("GRAPHICS.clipSkin", kNo, P),
    logVar("GRAPHICS.clipGrobs", kNo, P),
    logVar("GRAPHICS.clipStatic", kYes, P),
    logVar("GRAPHICS.resizeKeepScale", kYes, P),
    logVar("GRAPHICS.centerFollowsClipping", kNo, P),
    logVar("GRAPHICS.sketchAccents", kNo, P),
    logVar("GRAPHICS.distanceLabelDrag", kYes, P),
    logVar("GRAPHICS.l_redraw", kYes, 0),
    logVar("GRAPHICS.activeDisplayInScripts", kYes, 0),
    logVar("GRAPHICS.2Dview", kNo, 0),
    logVar("IMAGE.color", kYes, P),
    logVar("IMAGE.compress", kYes, P),
    logVar("IMAGE.alwaysRaise", kNo, P),
    logVar("IMAGE.stereoText", kYes, P),
    logVar("IMAGE.generateAlpha", kNo, P),
    logVar("LIGAND.energyDisplayState", kNo, P),
    logVar("LIGAND.chemicalErrorDisplayState", kNo, P),
    logVar("LIGAND.dockingFlexibleRings", kYes, P),
    logVar("LIGAND.dockingPyramidalNitrogen", kYes, P),
    logVar("MOVIE.qualityAuto", kYes, P),
    logVar("OBJECT.bfactor", kYes, 0),
    logVar("OBJECT.charge", kYes, 0),
    logVar("OBJECT.occupancy", kYes, 0),
    logVar("OBJECT.sites", kYes, 0),
    logVar("OBJECT.display", kNo, 0),
    logVar("OBJECT.library", kNo, 0),
    logVar("OBJECT.auto", kNo, 0),
    logVar("GUI.webkit", kYes, P),
    logVar("HTTP.supportCookies", kYes, P),
    logVar("PLOT.color", kYes, P),
    logVar("PLOT.logo", kYes, P),
    logVar("PLOT.date", kNo, P),
    logVar("PLOT.drawTics", kYes, P),
    logVar("SEQUENCE.restoreOrigNames", kNo, P),
    logVar("SLIDE.ignoreBackgroundColor", kNo, P),
    logVar("SLIDE.ignoreFog", kNo, P),
    logVar("SLIDE.layoutRestore", kYes, 0),
    logVar("SLIDE.ignoreAutoloadFirstSlide", kNo, 0),
    logVar("TOOLS.sdfStereoParityOutput", kYes, P),
    logVar("TOOLS.sdfMolecularNameAsFieldOutput", kNo, P),
    logVar("TOOLS.smilesIgnoreUndefinedTautomers", kYes, P),
    logVar("TOOLS.smilesExportAsUnique", kYes, P),
    logVar("TOOLS.forcePdbAutoLink", kNo, 0),
    logVar("TOOLS.enableNonlinearMethods", kNo, 0),
    logVar("TOOLS.sqlDebugQueries", kNo, 0),
    logVar("TOOLS.useLongTableColumns", kYes, 0),
    logVar("TOOLS.convertTreeByField", kNo, 0),
    logVar("VEKDB.hitlistVisible", kYes, P),
    logVar("VEKDB.formViewVisible", kYes, P),
    logVar("VEKDB.pagePulledOut", kNo, P),
    logVar("VEKDB.askSaveMessageOnExit", kYes, P),
    logVar("l_alignProfiles", kYes, 0),
    logVar("l_antiAlias", kYes, 0),
    logVar("l_autoLink", kYes, 0),
    logVar("l_bpmc", kYes, 0),
    logVar("l_breakRibbon", kYes, 0),
    logVar("l_bufferedOutput", kNo, 0),
    logVar("l_beep", kYes, P),
    logVar("l_bug", kNo, 0),
    logVar("l_caseSensitivity", kYes, 0),
    logVar("l_commands", kYes, 0),
    logVar("l_confirm", kYes, 0),
    logVar("l_easyRotate", kNo, 0),
    logVar("l_ecep", kYes, 0),
    logVar("l_info", kYes, 0),
    logVar("l_intraMolVW", kNo, 0),
    logVar("l_minRedraw", kYes, 0),
    logVar("l_out", kYes, 0),
    logVar("l_oldMaps", kYes, 0),
    logVar("l_print", kNo, 0),
    logVar("l_readMolArom", kYes, 0),
    logVar("l_forceAutoBondTyping", kNo, P),
    logVar("l_neutralAcids", kNo, 0),
    logVar("l_racemicMC", kNo, 0),
    logVar("l_showAccessibility", kYes, 0),
    logVar("l_showSites", kYes, 0),
    logVar("l_showMC", kYes, 0),
    logVar("l_showMinSteps", kNo, 0),
    logVar("l_showSpecialChar", kNo, 0),
    logVar("l_showSstructure", kYes, 0),
    logVar("l_showResCodeInSelection", kYes, P),
    logVar("l_showWater", kYes, 0),
    logVar("l_undo", kYes, 0),
    logVar("l_updateLists", kYes, 0),
    logVar("l_warn", kYes, 0),
    logVar("l_wrapLine", kYes, 0),
    logVar("l_writeStartObjMC", kNo, 0),
    logVar("l_xrUseHydrogen", kNo, 0),
};

// Strings; every string variable gets a private copy of its default.
extern constexpr S_VAST vast_[SV_STRINGS + 1] = {
    strVar("GRAPHICS.fontColor", "teal", P),
    strVar("GRAPHICS.distanceLabelFormat", " %.3g", P),
    strVar("FILTER.Z", "vek; zcat %s", P),
    strVar("FILTER.gz", "vek; gunzip -c %s", P),
    strVar("FILTER.zip", "vek; unzip -p %s", P),
    strVar("FILTER.uue", "uudecode -o /dev/stdout %s", P),
    strVar("FTP.proxy", "", P),
    strVar("HTTP.proxy", "", P),
    strVar("HTTP.ignoreProxyDomains", "", P),
    strVar("HTTP.userAgent", "", P),
    strVar("HTTP.postContentType", "application/x-www-form-urlencoded", 0),
    strVar("HTTP.SOAPAction", "", 0),
    strVar("HTTP.SOAPMethodName", "", 0),
    strVar("HTTP.protocolVersion", "1.0", 0),
    strVar("IMAGE.previewer",
           "gs -q -sDEVICE=pgmraw -dNOPAUSE -sOutputFile=- -r%d -- %s", P),
    strVar("IMAGE.print", "lp -c", P),
    strVar("GUI.splashScreenImage", "", P),
    strVar("LIBRARY.bbt", "vek", 0),
    strVar("LIBRARY.bci", "vek", 0),
    strVar("LIBRARY.bst", "vek", 0),
    strVar("LIBRARY.clr", "vek", 0),
    strVar("LIBRARY.cmp", "vek", 0),
    strVar("LIBRARY.cnt", "vek", 0),
    strVar("LIBRARY.cod", "vek", 0),
    strVar("LIBRARY.hbt", "vek", 0),
    strVar("LIBRARY.hdt", "vek", 0),
    strVar("LIBRARY.lps", "vek.lps", 0),
    strVar("LIBRARY.men", "vek.gui", 0),
    strVar("LIBRARY.pmf", "vek", 0),
    strVar("LIBRARY.rst", "vek", 0),
    strVar("LIBRARY.tot", "vek", 0),
    strVar("LIBRARY.tor", "vek", 0),
    strVar("LIBRARY.vwt", "vek", 0),
    strVar("LIBRARY.mmtot", "mmff", 0),
    strVar("LIBRARY.mmbbt", "mmff", 0),
    strVar("LIBRARY.mmbst", "mmff", 0),
    strVar("LIBRARY.mmvwt", "mmff", 0),
    strVar("PLOT.previewer",
           "gs -q -sDEVICE=pgmraw -dNOPAUSE -sOutputFile=- -r%d -- %s", P),
    strVar("SEQUENCE.siteColors", "pink/yellow/green/#eeeeff,,discrete", P | R),
    strVar("SITE.defSelect", "ABFGLMUstepm", 0),
    strVar("SITE.showSeqSkip", "DOPSTZcdz~", 0),
    strVar("SLIDE.transition", "", P),
    strVar("SLIDE.createWithDisplayOptions", "-layout", P),
    strVar("SLIDE.defaultDisplayOptions", "-layout", P),
    strVar("MOVIE.codec", "", P),
    strVar("s_vekhome", VKB_DATA_DIR, 0),
    strVar("s_userDir", "", 0),
    strVar("s_ccp4Dir", "", P),
    strVar("s_projectsDir", "", P),
    strVar("s_logDir", "", P),
    strVar("s_xpdbDir", "", P),
    strVar("s_pdbDir", kPdbDir, P),
    strVar("s_pdbDirFtp", kPdbDirFtp, P),
    strVar("s_pdbDirWeb", kPdbDirWeb, P),
    strVar("s_inxDir", "", P),
    strVar("s_blastdbDir", "", P),
    strVar("s_tempDir", "", P),
    strVar("s_dockDir", "", P),
    strVar("s_outputDir", "", P),
    strVar("s_prositeDat", "", P),
    strVar("s_swissprotDat", "", P),
    strVar("s_uniprotDir", "/data/uniprot/", P),
    strVar("s_editor", "vi", P),
    strVar("s_entryDelimiter", "#__________________________ %i", 0),
    strVar("s_errorFormat", " Error> %s", 0),
    strVar("s_fieldDelimiter", "  \t\t", 0),
    strVar("s_helpEngine", "vek", 0),
    strVar("s_vekargs", "", 0),
    strVar("s_vekPrompt", "vek/%o> ", P),
    strVar("s_imageViewer", "imgview", 0),
    strVar("s_labelHeader", "", 0),
    strVar("s_lib", "vek", 0),
    strVar("s_out", "this is where the sprintf output is stored", 0),
    strVar("s_commandBuffer", "", 0),
    strVar("s_printCommand", "lp -c", 0),
    strVar("s_psViewer", "kghostview", P),
    strVar("s_reslib", "vek", 0),
    strVar("s_realFormat", "%.4g", P),
    strVar("s_skipMessages", "", 0),
    strVar("s_translateString", ".:*#", 0),
    strVar("s_webEntrezLink", kWebEntrezLink, 0),
    strVar("s_javaCodeBase", "/Java/", 0),
    strVar("s_sysRm", "", 0),
    strVar("s_sysMv", "", 0),
    strVar("s_sysCp", "", 0),
    strVar("s_sysLs", "", 0),
    strVar("s_sysLst", "", 0),
    strVar("s_sysLtt", "", 0),
    strVar("s_currentProject", "", 0),
    // The key of enciphered scripts (scriptCryptKey); a page's script may
    // not change it (refusedForPage).
    strVar("s_scriptKey", "qmwtrbzlx", 0),
    strVar("GUI.tableRowMarkColors",
           "#ff4444/#ffbb44/#44ff44/#4499ff/#ff44ff,,discrete", P | R),
    strVar("GRAPHICS.alignmentRainbow",
           "pink/white/white/lightyellow/yellow/yellowgreen/green", P | R),
    strVar("GRAPHICS.discreteRainbow", "", R),
    strVar("GRAPHICS.NtoCRainbow",
           "indigo/blue/green/yellow/orange/red", P | R),
    strVar("GRAPHICS.rainbowBarLabels", "", P),
    strVar("USER.name", "", P),
    strVar("USER.fullName", "", P),
    strVar("USER.organization", "", P),
    strVar("USER.email", "", P),
    strVar("USER.phone", "", P),
    strVar("USER.friends", "", P),
    strVar("TOOLS.dateFormat", "%Y-%m-%d", P),
    strVar("TOOLS.defaultChemDB", "pubchem.pubchem", P),
    strVar("TOOLS.edsDir", "", P),
    strVar("TOOLS.fileNameSeparator", "<?>", 0),
    strVar("TOOLS.internationalLocale", "C", P),
    strVar("TOOLS.dravexDb", "", P),
    strVar("TOOLS.dravexHost", "", P),
    strVar("TOOLS.dravexPass", "", P),
    strVar("TOOLS.dravexUser", "", P),
    strVar("TOOLS.qsubFormat", "qsub -cwd -N %s -b y %s", P),
    strVar("TOOLS.onVekExitMacro", "", 0),
    strVar("TOOLS.onVekStartupMacro", "", 0),
    strVar("TOOLS.onProjectLoadMacro", "", 0),
    strVar("TOOLS.writePdbRenameRes", "#cyss,cyx;his,hid", P),
    strVar("LIGAND.selection", "", 0),
    strVar("LIGAND.receptor", "", 0),
    strVar("LIGAND.templates", "", 0),
    strVar("LIGAND.modifiersDir", "moledit3d", P),
    strVar("LIGAND.info", "", 0),
    // The key that scrambles a project's lock password (11 characters,
    // VKB_PROJECT_KEY); a page's script may not change it.
    strVar("s_projectKey", "vkbPrjKey11", 0),
    S_VAST{},
};

// Integer arrays: element counts; the elements are made at start-up.
extern constexpr S_VAIIAY vaiiay_[SV_IARRAYS + 1] = {
    iarrayVar("I_out", 1, 0),
    iarrayVar("CONSENSUS.fraction", 28, 0),
    iarrayVar("LIGAND.resultColumnsSelection", 0, P),
    S_VAIIAY{},
};

// Real arrays.
extern constexpr S_VADBAY vadbay_[SV_RARRAYS + 1] = {
    rarrayVar("defCell", 6, 0),
    rarrayVar("gapFunction", 2, 0),
    rarrayVar("accFunction", 4, 0),
    rarrayVar("gpWeights", 7, 0),
    rarrayVar("GRAPHICS.light", 14, P),
    rarrayVar("GRAPHICS.transparency", 2, P),
    rarrayVar("GRAPHICS.lightPosition", 3, P),
    rarrayVar("GRAPHICS.clippingPlane", 4, 0),
    rarrayVar("IMAGE.rgb2bw", 6, 0),
    rarrayVar("PLOT.box", 4, 0),
    rarrayVar("LIGAND.box", 6, 0),
    rarrayVar("LIGAND.score", 7, 0),
    rarrayVar("TOOLS.membrane", 5, 0),
    rarrayVar("TOOLS.tsShapeData", 1, 0),
    rarrayVar("R_out", 1, 0),
    rarrayVar("R_2out", 1, 0),
    S_VADBAY{},
};

// String arrays.
extern constexpr S_VASTAY vastay_[SV_SARRAYS + 1] = {
    sarrayVar("LIBRARY.res", 1, 0),
    sarrayVar("GRAPHICS.font", 5, 0),
    sarrayVar("S_out", 1, 0),
    sarrayVar("swissFields", 0, 0),
    sarrayVar("readMolNames", 2, 0),
    sarrayVar("S_chemkeys", 96, 0),
    sarrayVar("S_proteinTags", 85, P),
    sarrayVar("VEKEXTENSIONS.name", 27, 0),
    sarrayVar("VEKEXTENSIONS.extension", 27, 0),
    sarrayVar("VEKEXTENSIONS.command", 27, 0),
    sarrayVar("VEKEXTENSIONS.rmtitle", 27, 0),
    sarrayVar("LIGAND.modifiers", 0, 0),
    sarrayVar("LIGAND.linkers", 0, 0),
    sarrayVar("LIGAND.userModifiers", 0, P),
    sarrayVar("LIGAND.userLinkers", 0, P),
    sarrayVar("LIGAND.resultColumns", 0, 0),
    sarrayVar("HTTP.addCookies", 0, 0),
    sarrayVar("TOOLS.columnHyperLinks", 0, P),
    sarrayVar("CONSENSUS.symbol", 28, 0),
    sarrayVar("CONSENSUS.residues", 28, 0),
    sarrayVar("S_RecentFiles", 0, 0),
    sarrayVar("S_RecentPDBs", 0, 0),
    S_VASTAY{},
};

// The matrix M_out.
extern constexpr S_VAMT vamt_[SV_MATRICES + 1] = {
    matrixVar("M_out", 1, 1),
    S_VAMT{},
};

// Settings tables: names only; start-up assembles their columns from the
// variables named by the table name and a point.
extern constexpr S_VATB vatb_[SV_TABLES + 1] = {
    tableVar("FILTER"),
    tableVar("FTP"),
    tableVar("HTTP"),
    tableVar("GRAPHICS"),
    tableVar("GRID"),
    tableVar("GROB"),
    tableVar("GUI"),
    tableVar("IMAGE"),
    tableVar("LIGAND"),
    tableVar("LIBRARY"),
    tableVar("OBJECT"),
    tableVar("PLOT"),
    tableVar("SEQUENCE"),
    tableVar("SITE"),
    tableVar("TOOLS"),
    tableVar("VEKEXTENSIONS"),
    tableVar("CONSENSUS"),
    tableVar("USER"),
    tableVar("VEKDB"),
    S_VATB{},
};

// Preferences: the allowed words in order and the default word. The masks of
// the display lists that a change rebuilds (listMask) stay 0.
extern constexpr S_VAPREF vapref_[SV_PREFERENCES + 1] = {
    prefVar("GRAPHICS.dnaRibbonStyle", P, {
            "ball", "flat shapes", "complex shapes"},
            "complex shapes"),
    prefVar("highEnergyAction", 0, {
            "random", "heat", "stackjump", "cross", "exit"},
            "stackjump"),
    prefVar("minimizeMethod", 0, {"auto", "newton", "conjugate"}, "auto"),
    prefVar("pdbDirStyle", P, {
            "1abc.pdb", "pdb1abc.ent", "ab/pdb1abc.ent", "ab/pdb1abc.ent.Z",
            "ab/pdb1abc.ent.gz", "PDB ftp-site", "PDB web-site"},
            "PDB web-site"),
    prefVar("rejectAction", 0, {
            "random", "heat", "stackjump", "cross", "exit"},
            "heat"),
    prefVar("resLabelStyle", P, {
            "A5", "Ala 5", "ALA 5", "Ala", "ALA", "Alanine 5", "5", "A", " A",
            "Mol", "Obj", "A5chain"},
            "A5"),
    prefVar("SITE.displayStyle", P, {"label", "box"}, "label"),
    prefVar("SITE.labelStyle", P, {"none", "name", "comment", "full"}, "name"),
    prefVar("SITE.appendStyle", P, {"none", "merge source"}, "none"),
    prefVar("atomLabelStyle", P, {
            "cb1", "cb1 q", "cb1:FC", "cb1 all", "cb1 mmff q", "C", "[C]",
            "o,b"},
            "cb1"),
    prefVar("atomSingleStyle", P, {
            "tetrahedron", "cross", "dot"},
            "tetrahedron"),
    prefVar("ribbonStyle", P, {
            "ribbon", "cylinders", "pencils", "numbers", "smooth ribbon"},
            "smooth ribbon"),
    prefVar("ribbonColorStyle", P | R, {
            "type", "NtoC", "alignment", "reliability"},
            "NtoC"),
    prefVar("comboDisplayStyle", P, {
            "ribbon+cpk", "ligand+ribbon", "atoms", "chemical"},
            "ribbon+cpk"),
    prefVar("varLabelStyle", P, {
            "greek", "name", "value", "energy", "rings only", "value only"},
            "value"),
    prefVar("visitsAction", 0, {
            "random", "heat", "stackjump", "cross", "exit"},
            "heat"),
    prefVar("errorAction", 0, {"none", "break", "exit", "quit"}, "break"),
    prefVar("exitSeslogStyle", P, {
            "none", "full seslog", "user session", "both"},
            "full seslog"),
    prefVar("interruptAction", 0, {
            "break loop", "break all loops", "exit macro",
            "exit to the main macro", "exit all macros", "break to current"},
            "exit all macros"),
    prefVar("wireStyle", P, {
            "wire", "chemistry", "tree", "aromatic"},
            "chemistry"),
    prefVar("shineStyle", P, {"white", "color"}, "white"),
    prefVar("electroMethod", 0, {
            "Coulomb", "distance dependent", "MIMEL", "boundary element",
            "generalized Born"},
            "distance dependent"),
    prefVar("surfaceMethod", 0, {
            "constant tension", "atomic solvation", "apolar", "membrane"},
            "atomic solvation"),
    prefVar("accessMethod", 0, {
            "absolute surface", "relative surface", "multByAccMap"},
            "absolute surface"),
    prefVar("cnMethodAverage", 0, {"R6", "nR6"}, "R6"),
    prefVar("dcMethod", 0, {"exact", "unnormalized"}, "exact"),
    prefVar("gcMethod", 0, {"vw", "density", "field"}, "vw"),
    prefVar("ffMethod", 0, {"ecepp", "mmff", "voza", "vekff"}, "ecepp"),
    prefVar("mfMethod", 0, {"intermolecular", "all"}, "intermolecular"),
    prefVar("tzMethod", 0, {
            "simple", "weighted", "z_only", "function"},
            "simple"),
    prefVar("vwMethod", 0, {"exact", "soft", "old soft", "intersoft"}, "exact"),
    prefVar("xrMethod", 0, {
            "corr Fc:Fo", "corr Fc2:Fo2", "R-factor"},
            "corr Fc:Fo"),
    prefVar("compareMethod", 0, {
            "variables", "atoms static", "atoms superimposed",
            "atoms interface", "chemical static", "chemical superimposed",
            "atoms static water"},
            "variables"),
    prefVar("PLOT.font", P, {
            "Times-Bold", "Times-Roman", "Helvetica", "Courier", "Symbol"},
            "Times-Bold"),
    prefVar("PLOT.labelFont", P, {
            "Times-Bold", "Times-Roman", "Helvetica", "Courier", "Symbol"},
            "Times-Roman"),
    prefVar("PLOT.orientation", P, {
            "portrait", "landscape", "auto"},
            "portrait"),
    prefVar("PLOT.paperSize", P, {
            "Letter (8.5x11in)", "Legal (8.5x14in)", "11x17in",
            "A4 (210x297mm)", "A3 (297x420mm)"},
            "Letter (8.5x11in)"),
    prefVar("PLOT.seriesLabels", P, {
            "none", "right", "left", "top", "bottom"},
            "right"),
    prefVar("PLOT.rainbowStyle", P, {
            "black/white", "blue/white/red", "blue/rainbow/red",
            "white/rainbow/red"},
            "blue/white/red"),
    prefVar("IMAGE.aspectCorrection", P, {"pad", "crop"}, "pad"),
    prefVar("IMAGE.orientation", P, {
            "portrait", "landscape", "auto"},
            "portrait"),
    prefVar("IMAGE.paperSize", P, {
            "Letter (8.5x11in)", "Legal (8.5x14in)", "11x17in",
            "A4 (210x297mm)", "A3 (297x420mm)"},
            "Letter (8.5x11in)"),
    prefVar("webEntrezOption", 0, {
            "  none", "g:GenPept", "r:Report", "f:FASTA", "a:ASN.1",
            "d:Entrez document summary", "m:MEDLINE links",
            "p:protein neighbors", "n:nucleotide links", "t:structure links",
            "c:genome links"},
            "g:GenPept"),
    prefVar("httpReadStyle", P, {"vek", "lynx"}, "vek"),
    prefVar("alignMethod", 0, {
            "ZEGA", "H-align", "frame-ZEGA", "frame-H-align",
            "Needleman-Wunsch", "Needleman-Wunsch/double-gap",
            "Smith-Waterman", "Wilbur-Lipman"},
            "ZEGA"),
    prefVar("alignMinMethod", 0, {
            "query", "database", "min.length", "both"},
            "min.length"),
    prefVar("alignDistanceMethod", 0, {
            "Dayhoff", "Poisson", "JTT92"},
            "Dayhoff"),
    prefVar("GRAPHICS.atomLabelNameMethod", P, {
            "name", "label", "both"},
            "both"),
    prefVar("GRAPHICS.rainbowBarStyle", P, {
            "left", "right", "no text", "no bar"},
            "no bar"),
    prefVar("GRAPHICS.rulerStyle", P, {
            "no ruler", "sides", "center"},
            "no ruler"),
    prefVar("GRAPHICS.selectionLevel", 0, {
            "object", "molecule", "residue", "atom", "variable"},
            "atom"),
    prefVar("GRAPHICS.selectionMode", 0, {
            "new", "add", "remove", "toggle"},
            "new"),
    prefVar("GRAPHICS.selectionStyle", P, {
            "none", "cross", "color", "both"},
            "cross"),
    prefVar("GRAPHICS.bfactorOccDisplay", 0, {
            "none", "ribbon only", "all"},
            "all"),
    prefVar("GRAPHICS.mode", 0, {
            "Rotation", "Translation", "Atom label", "Residue label",
            "Change torsion angles", "Continuous rotation", "Z-axis rotation",
            "Zoom (press and move cursor up+ or down-)",
            "Move rear clipping plane", "Move front clipping plane", "Slab",
            "Rectangular selection", "Lasso selection",
            "Connect. Hold SHIFT to chage view. ESC to disconnect.",
            "PickAtom", "Drag atom", "Z-translate", "Custom", "Reserved1",
            "Connect Object", "Pick1", "Pick2", "Pick3", "Pick4", "Reserved1",
            "Sculpt Tool"},
            "Rotation"),
    prefVar("GRAPHICS.hydrogenDisplay", P, {
            "all", "polar", "none", "ligand all rec polar"},
            "all"),
    prefVar("GRAPHICS.formalChargeDisplay", P, {
            "none", "all", "integer only", "ligand only"},
            "none"),
    prefVar("GRAPHICS.hbondStyle", P, {
            "dash", "length", "length and angle"},
            "dash"),
    prefVar("GRAPHICS.xstickStyle", P, {
            "plain", "chemistry", "chemplus", "chemplusaroma"},
            "chemplusaroma"),
    prefVar("GRAPHICS.hbondRebuild", P, {
            "static", "dynamic", "intermolecular"},
            "static"),
    prefVar("GRAPHICS.hbondLonePairDisplay", P, {
            "none", "lone pairs", "spheres and circles"},
            "none"),
    prefVar("GRAPHICS.hbondBallStyle", P, {
            "even", "telescopic", "by energy", "by atom size"},
            "by energy"),
    prefVar("GRAPHICS.clashStyle", P, {"clash", "length", "strain"}, "clash"),
    prefVar("GRAPHICS.stereoMode", P, {
            "up-and-down", "line interleaved", "in-a-window", "Sharp"},
            "line interleaved"),
    prefVar("GRAPHICS.useAccumulationBuffer", P, {
            "software", "hardware"},
            "hardware"),
    prefVar("GRAPHICS.rocking", P, {
            "X-rocking", "Y-rocking", "Xy-rocking", "xY-rocking", "X-rotation",
            "Y-rotation"},
            "xY-rocking"),
    prefVar("GRAPHICS.occupancyDisplay", P, {
            "none", "circle", "label"},
            "none"),
    prefVar("GRAPHICS.atomValueCircles", P, {
            "none", "field", "b", "occupancy", "area"},
            "none"),
    prefVar("GRAPHICS.aromaticPh4Style", P, {
            "cylinder", "ellipsoid"},
            "cylinder"),
    prefVar("GRAPHICS.slideButtonVisibility", P, {
            "never", "always", "full screen only"},
            "full screen only"),
    prefVar("GRAPHICS.cpkClipCaps", P, {
            "none", "stencil", "explicit"},
            "stencil"),
    prefVar("GRAPHICS.varRingColorStyle", P, {"energy", "value"}, "energy"),
    prefVar("LIGAND.energyDisplay", P, {
            "circle", "cirle+label", "label only", "label+clashes"},
            "label+clashes"),
    prefVar("GUI.workspaceTabStyle", P, {
            "icon title", "icon", "title"},
            "icon"),
    prefVar("GUI.workspaceFolderStyle", P, {
            "closed", "object", "molecule", "residue"},
            "molecule"),
    prefVar("GUI.dockHandle", P, {"full", "no title"}, "full"),
    prefVar("GUI.showHelpTips", 0, {
            "disabled", "on click", "on hover", "on click no link",
            "normal tip"},
            "on click"),
    prefVar("GUI.sequenceOffsetStyle", P, {
            "from residue", "order"},
            "from residue"),
    prefVar("GUI.displayNDValueStyle", P, {"text", "empty"}, "text"),
    prefVar("GUI.busyCursorStyle", P, {"wheel", "bar"}, "wheel"),
    prefVar("GRID.gcghExteriorPenalty", 0, {"repulsive", "zero"}, "repulsive"),
    prefVar("GRID.weight", 0, {"constant", "occupancy"}, "constant"),
    prefVar("MOVIE.frameGrabMode", P, {
            "fixed frame time", "realtime"},
            "fixed frame time"),
    prefVar("GUI.autoSave", P, {"off", "on"}, "on"),
    prefVar("GUI.workspaceStyle", P, {"all", "simple"}, "all"),
    prefVar("GUI.windowLayout", P, {
            "traditional", "widescreen"},
            "traditional"),
    prefVar("GUI.fileLockBehavior", P, {"respect", "ignore"}, "respect"),
    prefVar("GUI.tableLabelSelection", P, {
            "label by Alt", "select by Alt"},
            "select by Alt"),
    prefVar("GUI.defaultLayoutAction", P, {
            "3D to Main", "Tables to Main", "Alignmnets to Main",
            "Html To Main", "Keep Main"},
            "3D to Main"),
    prefVar("GRAPHICS.chainBreakLabelDisplay", P, {
            "none", "all", "auto"},
            "auto"),
    prefVar("GRAPHICS.chainBreakStyle", P, {"none", "bullets"}, "bullets"),
    prefVar("TOOLS.pdbReadNmrModels", P, {
            "first", "all", "all stack"},
            "first"),
    prefVar("TOOLS.sdfNewlineType", P, {"auto", "window", "unix"}, "auto"),
    prefVar("TOOLS.showCommandTimes", 0, {"off", "on"}, "off"),
    prefVar("TOOLS.internationalSettings", P, {
            "default", "use local", "custom"},
            "default"),
    prefVar("TOOLS.terminalSyntaxHighlight", P, {
            "none", "constants", "all"},
            "constants"),
    prefVar("TOOLS.occlusionColorStyle", P, {
            "dark inside", "dark outside", "light outside"},
            "dark inside"),
    prefVar("TOOLS.defaultPdbSource", 0, {
            "RCSB website", "Orvanta XPDB (experimental)"},
            "RCSB website"),
    prefVar("TOOLS.tsShape", 0, {"none", "sphere", "box"}, "none"),
    prefVar("VEKDB.treeFont", P, {
            "Arial", "Times New Roman", "Courier New", "Sans Serif"},
            "Arial"),
    prefVar("VEKDB.hitlistFont", P, {
            "Arial", "Times New Roman", "Courier New", "Sans Serif"},
            "Arial"),
    prefVar("VEKDB.hitlistColumnWidth", P, {
            "Same as the header text", "Same as the data text"},
            "Same as the data text"),
    prefVar("VEKDB.columnNameFormatInAqb", P, {
            "ColumnName", "ParentName/ColumnName", "ColumnName (ParentName)"},
            "ColumnName (ParentName)"),
    S_VAPREF{},
};
// The integer table has room for SV_IMAGE_RECORDS records and the unlisted ones are zero-filled,
// so the array bound does not notice a row that was added or dropped. This assert does. The count
// is 61, the 59 settings plus the two PAGE budgets, and SV_INTEGERS must change in the same edit
// as the table.
static_assert(usedRecords(vaii_) == SV_INTEGERS, "integer rows");
// The real table also has spare records behind its rows, so this comparison is what ties SV_REALS
// to the list. It checks the number of rows only: two rows with the same name, or a row with a
// mistyped name, would still pass.
static_assert(usedRecords(vadb_) == SV_REALS, "real rows");
// The third table sized by SV_IMAGE_RECORDS. Moving a setting from logical to integer, for
// example, changes two counts, so both this assert and the integer one fail until SV_LOGICALS and
// SV_INTEGERS are adjusted.
static_assert(usedRecords(valo_) == SV_LOGICALS, "logical rows");
// From here on the arrays are sized as count plus one, the extra record being the empty one that
// ends the table. A string row too many already fails as an excess initialiser. A row too few
// leaves a second empty record at the end, and this assert catches that case.
static_assert(usedRecords(vast_) == SV_STRINGS, "string rows");
// Three rows are counted, and the closing S_VAIIAY{} is not one of them. Had it been left out, the
// array would still end in a zeroed record, because its bound reserves one.
static_assert(usedRecords(vaiiay_) == SV_IARRAYS, "iarray rows");
// Holds SV_RARRAYS to the 16 arrays listed. The figure is the number of arrays and has nothing to
// do with their element counts, which no assert in this file checks.
static_assert(usedRecords(vadbay_) == SV_RARRAYS, "rarray rows");
// Holds SV_SARRAYS to the 22 arrays listed, including those of size 0 such as swissFields: an
// array without elements still has a name and therefore counts as a row.
static_assert(usedRecords(vastay_) == SV_SARRAYS, "sarray rows");
// M_out is the only matrix, so SV_MATRICES is 1 and the array has two records, the second of them
// empty.
static_assert(usedRecords(vamt_) == SV_MATRICES, "matrix rows");
// Covers the 19 table names. It does not check that a name has any variables behind it, so a
// mistyped prefix would pass here and find no matching columns when the table is assembled.
static_assert(usedRecords(vatb_) == SV_TABLES, "table rows");
// Counts preferences, not their words; the word lists were checked one by one in prefVar while the
// table was built. A preference moved within the table leaves this count unchanged, so code that
// addresses preferences by position would get no warning from it.
static_assert(usedRecords(vapref_) == SV_PREFERENCES, "preference rows");

// Answers whether a page's script must be stopped from changing this variable: 1 means refused, 0
// means no objection. The null test has to come first, because the level is read from the record.
// A null record also gives 0, so a caller cannot take 0 as proof that the variable exists. Level 0
// is the level the records in the tables above carry, since the builders never set another.
int refusedForPage(const S_VAANY* record) {
  // A page's own variable of that name at a deeper level is no setting.
  if (!record || record->level != 0) return 0;
  // The decision depends on the name alone; neither the flags nor the current value is looked at,
  // so marking a row with P does not open it to pages. The result is turned round: pageMaySet
  // answers "allowed" and this function answers "refused". A new setting should therefore be
  // considered in pageMaySet's rules as well as given a row here.
  return pageMaySet(record->name) ? 0 : 1;
}
