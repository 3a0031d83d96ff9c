// Tests of the built-in system variable tables: record counts, order,
// selected defaults, the flag bytes and the preference word lists.
#include "engine/shell/interp/sysvars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/shell/interp/nametable.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "tests/engine/testshell.h"

namespace sysvars_test {

// Every setting listed in the exported preference descriptions.
const char* const kExportedPreferences[] = {
    // Graphics (40)
    "GRAPHICS.quality", "GRAPHICS.surfaceDotDensity", "GRAPHICS.clashWidth",
    "GRAPHICS.grobLineWidth", "GRAPHICS.surfaceDotSize",
    "GRAPHICS.mapLineWidth", "GRAPHICS.occupancyRadiusRatio",
    "GRAPHICS.surfaceProbeRadius", "GRAPHICS.slideButtonScale",
    "GROB.atomSphereRadius", "GROB.arrowRadius", "GROB.relArrowHead",
    "GROB.relArrowSize", "GROB.contourSigmaIncrement", "lineWidth",
    "GRAPHICS.displayMapBox", "GRAPHICS.storeDisplay", "GRAPHICS.clipSkin",
    "GRAPHICS.clipGrobs", "GRAPHICS.clipStatic", "GRAPHICS.resizeKeepScale",
    "GRAPHICS.centerFollowsClipping", "GRAPHICS.sketchAccents",
    "GRAPHICS.light", "GRAPHICS.transparency", "GRAPHICS.lightPosition",
    "atomSingleStyle", "shineStyle", "GRAPHICS.rulerStyle",
    "GRAPHICS.selectionStyle", "GRAPHICS.hbondLonePairDisplay",
    "GRAPHICS.clashStyle", "GRAPHICS.stereoMode",
    "GRAPHICS.useAccumulationBuffer", "GRAPHICS.occupancyDisplay",
    "GRAPHICS.atomValueCircles", "GRAPHICS.aromaticPh4Style",
    "GRAPHICS.slideButtonVisibility", "GRAPHICS.cpkClipCaps",
    "GRAPHICS.varRingColorStyle",
    // Labels (19)
    "GRAPHICS.resLabelShift", "GRAPHICS.atomLabelShift", "SITE.wrapComment",
    "GRAPHICS.fontScale", "GRAPHICS.fontLineSpacing", "SITE.labelOffset",
    "resLabelShift", "GRAPHICS.resLabelDrag", "GRAPHICS.siteArrow",
    "GRAPHICS.siteLabelDrag", "GRAPHICS.displayLineLabels",
    "l_showResCodeInSelection", "GRAPHICS.fontColor", "resLabelStyle",
    "SITE.displayStyle", "SITE.labelStyle", "atomLabelStyle", "varLabelStyle",
    "GRAPHICS.formalChargeDisplay",
    // Image (20)
    "IMAGE.previewResolution", "IMAGE.printerDPI", "IMAGE.writeScale",
    "IMAGE.gammaCorrection", "IMAGE.lineWidth", "IMAGE.lineWidth2D",
    "IMAGE.scale", "IMAGE.stereoAngle", "IMAGE.stereoBase",
    "IMAGE.bondLength2D", "IMAGE.color", "IMAGE.compress", "IMAGE.alwaysRaise",
    "IMAGE.stereoText", "IMAGE.generateAlpha", "IMAGE.previewer",
    "IMAGE.print", "IMAGE.aspectCorrection", "IMAGE.orientation",
    "IMAGE.paperSize",
    // Gui (32)
    "GUI.maxSequenceLength", "MOVIE.fadeNofFrames", "GRAPHICS.rockingSpeed",
    "GRAPHICS.rockingRange", "MOVIE.quality", "MOVIE.qualityAuto",
    "GUI.webkit", "SLIDE.ignoreBackgroundColor", "SLIDE.ignoreFog",
    "SEQUENCE.siteColors", "SLIDE.transition",
    "SLIDE.createWithDisplayOptions", "SLIDE.defaultDisplayOptions",
    "MOVIE.codec", "GUI.tableRowMarkColors", "GRAPHICS.alignmentRainbow",
    "GRAPHICS.NtoCRainbow", "GRAPHICS.rainbowBarLabels",
    "GRAPHICS.atomLabelNameMethod", "GRAPHICS.rainbowBarStyle",
    "GRAPHICS.rocking", "GUI.workspaceTabStyle", "GUI.workspaceFolderStyle",
    "GUI.dockHandle", "GUI.sequenceOffsetStyle", "GUI.displayNDValueStyle",
    "GUI.busyCursorStyle", "MOVIE.frameGrabMode", "GUI.workspaceStyle",
    "GUI.windowLayout", "GUI.tableLabelSelection", "GUI.defaultLayoutAction",
    // System (28)
    "GUI.maxNofRecentFiles", "GUI.splashScreenDelay",
    "GUI.enumerationMemoryLimit", "HTTP.timeout", "maxFileSizeMb",
    "GUI.autoSaveInterval", "GUI.busyCursorShowDelay", "FTP.createFile",
    "FTP.keepFile", "FTP.useHttpProxy", "HTTP.supportCookies", "l_beep",
    "l_forceAutoBondTyping", "FTP.proxy", "HTTP.proxy",
    "HTTP.ignoreProxyDomains", "HTTP.userAgent", "GUI.splashScreenImage",
    "USER.name", "USER.fullName", "USER.organization", "USER.email",
    "USER.phone", "USER.friends", "exitSeslogStyle", "httpReadStyle",
    "GUI.autoSave", "GUI.fileLockBehavior",
    // Tools (25)
    "TOOLS.superimposeMaxIterations", "TOOLS.findDatabaseMinSequence",
    "TOOLS.maxHeavyAtomsForDepict2D", "TOOLS.mnLoadedTempObjects",
    "TOOLS.superimposeMinAtomFraction", "TOOLS.superimposeMaxDeviation",
    "TOOLS.sdfStereoParityOutput", "TOOLS.sdfMolecularNameAsFieldOutput",
    "TOOLS.smilesIgnoreUndefinedTautomers", "TOOLS.smilesExportAsUnique",
    "TOOLS.dateFormat", "TOOLS.internationalLocale", "TOOLS.dravexDb",
    "TOOLS.dravexHost", "TOOLS.dravexPass", "TOOLS.dravexUser",
    "TOOLS.qsubFormat", "TOOLS.writePdbRenameRes", "S_proteinTags",
    "TOOLS.columnHyperLinks", "SITE.appendStyle", "TOOLS.sdfNewlineType",
    "TOOLS.internationalSettings", "TOOLS.terminalSyntaxHighlight",
    "TOOLS.occlusionColorStyle",
    // Ligand (27)
    "LIGAND.confNofRescored", "LIGAND.selectionRadius",
    "LIGAND.tsToleranceRadius", "LIGAND.tsWeight", "LIGAND.ghWeight",
    "LIGAND.gcWeight", "LIGAND.geWeight", "LIGAND.gbWeight", "LIGAND.gsWeight",
    "LIGAND.gpWeight", "LIGAND.hphobDocAccWeight", "LIGAND.pocketThreshold",
    "LIGAND.stickRadiusRatio", "LIGAND.dockingThoroughness",
    "LIGAND.confEnergyThreshold", "LIGAND.confScoreThreshold",
    "LIGAND.confRmsdThreshold", "LIGAND.distRestraintWeight",
    "LIGAND.energyDisplayState", "LIGAND.chemicalErrorDisplayState",
    "LIGAND.dockingFlexibleRings", "LIGAND.dockingPyramidalNitrogen",
    "LIGAND.modifiersDir", "LIGAND.resultColumnsSelection",
    "LIGAND.userModifiers", "LIGAND.userLinkers", "LIGAND.energyDisplay",
    // VEKdb (13)
    "VEKDB.treeFontSize", "VEKDB.hitlistFontSize", "VEKDB.moleculeWidth",
    "VEKDB.moleculeHeight", "VEKDB.maxNumberOfRecordsToExport",
    "VEKDB.hitlistVisible", "VEKDB.formViewVisible", "VEKDB.pagePulledOut",
    "VEKDB.askSaveMessageOnExit", "VEKDB.treeFont", "VEKDB.hitlistFont",
    "VEKDB.hitlistColumnWidth", "VEKDB.columnNameFormatInAqb",
    // Shell (11)
    "mnSolutions", "mnconf", "clashThreshold", "mapSigmaLevel",
    "mapAtomMargin", "maxColorPotential", "selectMinGrad", "waterRadius",
    "SEQUENCE.restoreOrigNames", "s_vekPrompt", "s_realFormat",
    // Ribbon (16)
    "GRAPHICS.dnaBallRadius", "GRAPHICS.dnaRibbonWidth",
    "GRAPHICS.dnaRibbonRatio", "GRAPHICS.dnaStickRadius",
    "GRAPHICS.dnaWormRadius", "GRAPHICS.ribbonWidth", "GRAPHICS.ribbonRatio",
    "GRAPHICS.wormRadius", "GRAPHICS.ribbonWorm", "GRAPHICS.dnaRibbonWorm",
    "GRAPHICS.dnaRibbonStyle", "ribbonStyle", "ribbonColorStyle",
    "comboDisplayStyle", "GRAPHICS.chainBreakLabelDisplay",
    "GRAPHICS.chainBreakStyle",
    // Bonds (20)
    "GRAPHICS.stickRadius", "GRAPHICS.ballStickRatio", "GRAPHICS.hetatmZoom",
    "GRAPHICS.xstickBackboneRatio", "GRAPHICS.xstickHydrogenRatio",
    "GRAPHICS.xstickVwRatio", "GRAPHICS.wireWidth", "GRAPHICS.hbondWidth",
    "GRAPHICS.hbondMinStrength", "GRAPHICS.hbondAngleSharpness",
    "GRAPHICS.hbondBallPeriod", "wireBondSeparation",
    "GRAPHICS.distanceLabelDrag", "GRAPHICS.distanceLabelFormat", "wireStyle",
    "GRAPHICS.hydrogenDisplay", "GRAPHICS.hbondStyle", "GRAPHICS.xstickStyle",
    "GRAPHICS.hbondRebuild", "GRAPHICS.hbondBallStyle",
    // Plot (15)
    "PLOT.Yratio", "PLOT.fontSize", "PLOT.lineWidth", "PLOT.markSize",
    "PLOT.color", "PLOT.logo", "PLOT.date", "PLOT.drawTics", "PLOT.previewer",
    "PLOT.font", "PLOT.labelFont", "PLOT.orientation", "PLOT.paperSize",
    "PLOT.seriesLabels", "PLOT.rainbowStyle",
    // Directories (25)
    "FILTER.Z", "FILTER.gz", "FILTER.zip", "FILTER.uue", "s_ccp4Dir",
    "s_projectsDir", "s_logDir", "s_xpdbDir", "s_pdbDir", "s_pdbDirFtp",
    "s_pdbDirWeb", "s_inxDir", "s_blastdbDir", "s_tempDir", "s_dockDir",
    "s_outputDir", "s_prositeDat", "s_swissprotDat", "s_uniprotDir",
    "s_editor", "s_psViewer", "TOOLS.defaultChemDB", "TOOLS.edsDir",
    "pdbDirStyle", "TOOLS.pdbReadNmrModels",
};

// Counts the records before the first empty name, or returns N when the table is full. A gap in
// the middle would hide everything after it, which is why the record counts and the empty tail are
// tested separately.
template <class Record, int N>
int usedRecords(const Record (&table)[N]) {
  int n = 0;
  while (n < N && table[n].name[0]) ++n;
  return n;
}

// Returns the position of a name within the used part of a table, or -1 when it is absent. Callers
// must check for -1 before they use the result as an index.
template <class Record, int N>
int indexOf(const Record (&table)[N], const char* name) {
  for (int i = 0; i < N && table[i].name[0]; ++i)
    if (std::strcmp(table[i].name, name) == 0) return i;
  return -1;
}

// Calls f(name, flags) for every built-in record of every kind.
template <class F>
void forEachRecord(F f) {
  // The record types differ from table to table, so each needs its own loop, and f sees only the
  // two fields used here, name and flags. A new kind of variable has to be added here, or the
  // tests of uniqueness, flags and table members will pass it by.
  for (int i = 0; i < usedRecords(vaii_); ++i) f(vaii_[i].name, vaii_[i].flags);
  for (int i = 0; i < usedRecords(vadb_); ++i) f(vadb_[i].name, vadb_[i].flags);
  for (int i = 0; i < usedRecords(valo_); ++i) f(valo_[i].name, valo_[i].flags);
  for (int i = 0; i < usedRecords(vast_); ++i) f(vast_[i].name, vast_[i].flags);
  for (int i = 0; i < usedRecords(vaiiay_); ++i) f(vaiiay_[i].name, vaiiay_[i].flags);
  for (int i = 0; i < usedRecords(vadbay_); ++i) f(vadbay_[i].name, vadbay_[i].flags);
  for (int i = 0; i < usedRecords(vastay_); ++i) f(vastay_[i].name, vastay_[i].flags);
  for (int i = 0; i < usedRecords(vamt_); ++i) f(vamt_[i].name, vamt_[i].flags);
  for (int i = 0; i < usedRecords(vatb_); ++i) f(vatb_[i].name, vatb_[i].flags);
  for (int i = 0; i < usedRecords(vapref_); ++i) f(vapref_[i].name, vapref_[i].flags);
}

// Collects the names whose flags, cut down to mask, equal value exactly. With mask 0xff0000 and
// value 0x010000 a record matches only if its whole third byte is 1; a third byte of 3 would match
// neither that value nor 0x020000.
std::set<std::string> namesWithFlag(unsigned mask, unsigned value) {
  std::set<std::string> names;
  forEachRecord([&](const char* name, unsigned flags) {
    if ((flags & mask) == value) names.insert(name);
  });
  return names;
}

// These counts are written as numbers on purpose of comparison with the tables themselves, not
// with the SV_ constants, so a record added or dropped shows up here.
// StartUpMakesEveryBuiltInRecordASystemVariable expects the same ten numbers in a started shell.
TEST(SysVars, EveryTableHasItsRecordCount) {
  EXPECT_EQ(usedRecords(vaii_), 61);
  EXPECT_EQ(usedRecords(vadb_), 147);
  EXPECT_EQ(usedRecords(valo_), 99);
  EXPECT_EQ(usedRecords(vast_), 121);
  EXPECT_EQ(usedRecords(vaiiay_), 3);
  EXPECT_EQ(usedRecords(vadbay_), 16);
  EXPECT_EQ(usedRecords(vastay_), 22);
  EXPECT_EQ(usedRecords(vamt_), 1);
  EXPECT_EQ(usedRecords(vatb_), 19);
  EXPECT_EQ(usedRecords(vapref_), 103);
}

// The three scalar tables are longer than their settings, up to SV_IMAGE_RECORDS. usedRecords
// stops at the first empty name, so a stray record further on would escape the count and is looked
// for here. ASSERT stops at the first bad record instead of reporting each one.
TEST(SysVars, WholeStoreImagesAreEmptyAfterTheSettings) {
  for (int i = SV_INTEGERS; i < SV_IMAGE_RECORDS; ++i) {
    ASSERT_EQ(vaii_[i].name[0], 0) << i;
    ASSERT_EQ(vaii_[i].value, 0) << i;
  }
  for (int i = SV_REALS; i < SV_IMAGE_RECORDS; ++i) {
    ASSERT_EQ(vadb_[i].name[0], 0) << i;
    ASSERT_EQ(vadb_[i].value, 0.0) << i;
  }
  for (int i = SV_LOGICALS; i < SV_IMAGE_RECORDS; ++i) {
    ASSERT_EQ(valo_[i].name[0], 0) << i;
    ASSERT_EQ(valo_[i].value, 0) << i;
  }
}

// One name table holds all kinds: a name used twice would hide a setting.
TEST(SysVars, NamesAreUniqueAcrossAllKindsAndWellFormed) {
  std::set<std::string> seen;
  forEachRecord([&](const char* name, unsigned) {
    // insert reports false in second when the name is already in the set, which catches a repeat
    // within one table as well as between two kinds.
    EXPECT_TRUE(seen.insert(name).second) << name;
    // Only letters, digits, dots and underscores may appear in a name. The cast is needed because
    // isalnum is undefined for a negative char value.
    for (const char* c = name; *c; ++c)
      EXPECT_TRUE(isalnum(static_cast<unsigned char>(*c)) || *c == '.' || *c == '_')
          << name;
  });
  // The sum is 592, the total of the ten record counts. As a set drops repeats, the size reaches
  // it only when no two records share a name.
  EXPECT_EQ(seen.size(), 61u + 147 + 99 + 121 + 3 + 16 + 22 + 1 + 19 + 103);
}

TEST(SysVars, RecordsAreAtLevelZeroWithOnlyTheStatedFlagBytes) {
  // The flag bits a built-in record may start with. Any other bit, in whichever byte, survives the
  // masking below and fails the test.
  const unsigned allowed = SV_PREFERENCE | SV_COLOR_SCHEME | SV_RIBBON_GEOMETRY;
  forEachRecord([&](const char* name, unsigned flags) {
    EXPECT_EQ(flags & ~allowed, 0u) << name;
  });
  // This runs over the whole integer image, so the unused records must be at level zero too.
  for (int i = 0; i < SV_IMAGE_RECORDS; ++i) ASSERT_EQ(vaii_[i].level, 0);
  for (int i = 0; i < SV_PREFERENCES; ++i) ASSERT_EQ(vapref_[i].level, 0);
}

TEST(SysVars, TablesKeepTheirSettingsOrder) {
  // The tables have different record types and cannot share one loop, so the lookup is done while
  // the list is built, and found is then compared as a plain number. An absent name gives -1 and
  // fails like a misplaced one.
  struct Place {
    const char* name;
    int index;
    int found;
  };
  // Several entries pin both ends of a table: GRAPHICS.dnaBallRadius at 0 and xrWeight at 146, the
  // last of 147 reals. An insertion or removal anywhere between them moves the last one and fails
  // the test.
  const Place places[] = {
      {"GRAPHICS.quality", 0, indexOf(vaii_, "GRAPHICS.quality")},
      {"HTTP.timeout", 15, indexOf(vaii_, "HTTP.timeout")},
      {"stereoTimeouts", 58, indexOf(vaii_, "stereoTimeouts")},
      {"GRAPHICS.dnaBallRadius", 0, indexOf(vadb_, "GRAPHICS.dnaBallRadius")},
      {"xrWeight", 146, indexOf(vadb_, "xrWeight")},
      {"FTP.createFile", 0, indexOf(valo_, "FTP.createFile")},
      {"l_xrUseHydrogen", 98, indexOf(valo_, "l_xrUseHydrogen")},
      {"GRAPHICS.fontColor", 0, indexOf(vast_, "GRAPHICS.fontColor")},
      {"LIGAND.info", 119, indexOf(vast_, "LIGAND.info")},
      {"I_out", 0, indexOf(vaiiay_, "I_out")},
      {"R_2out", 15, indexOf(vadbay_, "R_2out")},
      {"S_RecentPDBs", 21, indexOf(vastay_, "S_RecentPDBs")},
      {"M_out", 0, indexOf(vamt_, "M_out")},
      {"FILTER", 0, indexOf(vatb_, "FILTER")},
      {"VEKDB", 18, indexOf(vatb_, "VEKDB")},
      // The assignment of preferences finds these by their place.
      {"interruptAction", 18, indexOf(vapref_, "interruptAction")},
      {"GRAPHICS.selectionLevel", 50, indexOf(vapref_, "GRAPHICS.selectionLevel")},
      {"GRAPHICS.slideButtonVisibility", 69,
       indexOf(vapref_, "GRAPHICS.slideButtonVisibility")},
      {"VEKDB.columnNameFormatInAqb", 102,
       indexOf(vapref_, "VEKDB.columnNameFormatInAqb")},
  };
  for (const Place& p : places) EXPECT_EQ(p.found, p.index) << p.name;
}

TEST(SysVars, IntegerAndRealDefaults) {
  const struct { const char* name; long long value; } ints[] = {
      {"GRAPHICS.quality", 5}, {"GRAPHICS.setViewTransition", 700},
      {"HTTP.timeout", 1000}, {"GUI.enumerationMemoryLimit", 40000},
      {"VEKDB.maxNumberOfRecordsToExport", 5000}, {"autoSavePeriod", 8000},
      {"randomSeed", 0}, {"GRAPHICS.surfaceDotDensity", 10},
      {"stereoWinOffset", 512}, {"stereoTimeouts", 1}};
  for (const auto& c : ints) {
    int i = indexOf(vaii_, c.name);
    // Stops before the table is indexed with -1 if the setting has been renamed or removed.
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(vaii_[i].value, c.value) << c.name;
  }
  const struct { const char* name; double value; } reals[] = {
      {"GRAPHICS.dnaBallRadius", 1.1}, {"GRAPHICS.ribbonGapDistance", 4},
      {"GRID.minEl", -20}, {"tolFunc", -0.01}, {"surfaceTension", 0.012},
      {"dielConstExtern", 78.5}, {"timeLimit", 99999},
      {"IMAGE.stereoAngle", 6}, {"IMAGE.stereoBase", 2.35},
      {"displayGamma", 1}, {"xrWeight", 1}};
  for (const auto& c : reals) {
    int i = indexOf(vadb_, c.name);
    ASSERT_GE(i, 0) << c.name;
    // The comparison is exact, so the table must hold the same double as the literal here. A value
    // such as 0.012 that had passed through float on its way would differ.
    EXPECT_EQ(vadb_[i].value, c.value) << c.name;
    EXPECT_EQ(vadb_[i].qualifier, DB_PLAIN) << c.name;
  }
}

TEST(SysVars, LogicalDefaults) {
  const struct { const char* name; int value; } logs[] = {
      {"FTP.createFile", 0}, {"FTP.useHttpProxy", 1},
      {"HTTP.supportCookies", 1}, {"GRAPHICS.2Dview", 0},
      {"l_bug", 0}, {"l_info", 1}, {"l_warn", 1}, {"l_confirm", 1},
      {"l_bufferedOutput", 0}, {"l_xrUseHydrogen", 0}};
  for (const auto& c : logs) {
    int i = indexOf(valo_, c.name);
    ASSERT_GE(i, 0) << c.name;
    EXPECT_EQ(valo_[i].value, c.value) << c.name;
  }
  // Covers all the logicals, not just those listed above: none may start above 1.
  for (int i = 0; i < SV_LOGICALS; ++i) EXPECT_LE(valo_[i].value, 1) << valo_[i].name;
}

TEST(SysVars, StringDefaults) {
  const struct { const char* name; const char* text; } strs[] = {
      {"GRAPHICS.fontColor", "teal"},
      {"GRAPHICS.distanceLabelFormat", " %.3g"},
      {"FILTER.Z", "vek; zcat %s"},
      {"FILTER.gz", "vek; gunzip -c %s"},
      {"FILTER.zip", "vek; unzip -p %s"},
      {"FILTER.uue", "uudecode -o /dev/stdout %s"},
      {"s_scriptKey", "qmwtrbzlx"},
      {"HTTP.protocolVersion", "1.0"},
      {"HTTP.proxy", ""},
      {"LIBRARY.lps", "vek.lps"},
      {"LIBRARY.mmvwt", "mmff"},
      {"s_fieldDelimiter", "  \t\t"},
      {"s_errorFormat", " Error> %s"},
      {"s_vekPrompt", "vek/%o> "},
      {"s_realFormat", "%.4g"},
      {"s_sysRm", ""},
      {"TOOLS.fileNameSeparator", "<?>"},
      {"TOOLS.writePdbRenameRes", "#cyss,cyx;his,hid"},
      {"LIGAND.info", ""}};
  for (const auto& c : strs) {
    int i = indexOf(vast_, c.name);
    ASSERT_GE(i, 0) << c.name;
    // Checked first so that a missing text is reported as such, and not as a wrong default.
    ASSERT_NE(vast_[i].vu, nullptr) << c.name;
    EXPECT_STREQ(vast_[i].vu, c.text) << c.name;
  }
  // Every record has a text to copy, and nothing else is set.
  for (int i = 0; i < SV_STRINGS; ++i) {
    EXPECT_NE(vast_[i].vu, nullptr) << vast_[i].name;
    EXPECT_EQ(vast_[i].aux, nullptr) << vast_[i].name;
  }
}

TEST(SysVars, ArchiveAddressesFollowTheirTemplates) {
  // An unknown name gives an empty string and not an access at index -1, so the checks below fail
  // with an ordinary message.
  auto text = [](const char* name) {
    int i = indexOf(vast_, name);
    return i < 0 ? std::string() : std::string(vast_[i].vu);
  };
  const std::string tail = "/pub/pdb/data/structures/divided/pdb/";
  for (const char* name : {"s_pdbDir", "s_pdbDirFtp"}) {
    std::string dir = text(name);
    EXPECT_EQ(dir.compare(0, 6, "ftp://"), 0) << dir;
    // Without this, a shorter address would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(dir.size(), tail.size());
    EXPECT_EQ(dir.substr(dir.size() - tail.size()), tail) << dir;
  }
  // Both addresses end in the same tail, so the difference must lie in the part before it.
  EXPECT_NE(text("s_pdbDir"), text("s_pdbDirFtp"));
  std::string web = text("s_pdbDirWeb");
  // The pattern is nine characters long, and the address must end with it, so that the %s stands
  // directly before the extension.
  EXPECT_EQ(web.substr(web.size() - 9), "%s.pdb.gz");
  std::string entrez = text("s_webEntrezLink");
  // Each piece is searched for on its own, so their order in the link is free. The %s and %c are
  // part of what must be found, since a link without them would have no place for the values.
  for (const char* key : {"db=s", "form=6", "uid=%s", "Dopt=%c"})
    EXPECT_NE(entrez.find(key), std::string::npos) << key;
}

TEST(SysVars, ArraysCarryCountsButNoElements) {
  const struct { const char* name; int size; } counts[] = {
      {"I_out", 1}, {"CONSENSUS.fraction", 28}, {"LIGAND.resultColumnsSelection", 0},
      {"defCell", 6}, {"GRAPHICS.light", 14}, {"TOOLS.tsShapeData", 1},
      {"GRAPHICS.font", 5}, {"S_chemkeys", 96}, {"S_proteinTags", 85},
      {"VEKEXTENSIONS.rmtitle", 27}, {"CONSENSUS.residues", 28},
      {"S_RecentFiles", 0}};
  for (const auto& c : counts) {
    // Starting from -1 tells an absent array from an empty one: a misspelt S_RecentFiles would
    // leave -1 and fail against the expected 0. Names are unique across kinds, so no more than one
    // of the lookups below sets the size.
    int size = -1;
    if (int i = indexOf(vaiiay_, c.name); i >= 0) size = vaiiay_[i].size;
    if (int i = indexOf(vadbay_, c.name); i >= 0) size = vadbay_[i].size;
    if (int i = indexOf(vastay_, c.name); i >= 0) size = vastay_[i].size;
    EXPECT_EQ(size, c.size) << c.name;
  }
  // The built-in records state a length but own no storage. CONSENSUS.fraction has size 28 and a
  // null pt, so code reading these tables must not take a positive size as proof that elements
  // exist.
  for (int i = 0; i < SV_IARRAYS; ++i) EXPECT_EQ(vaiiay_[i].pt, nullptr);
  for (int i = 0; i < SV_RARRAYS; ++i) EXPECT_EQ(vadbay_[i].pt, nullptr);
  for (int i = 0; i < SV_SARRAYS; ++i) EXPECT_EQ(vastay_[i].pt, nullptr);
  // The same holds for the matrix: it is declared as one by one while its data pointer is null.
  EXPECT_EQ(vamt_[0].rows, 1);
  EXPECT_EQ(vamt_[0].cols, 1);
  EXPECT_EQ(vamt_[0].mt, nullptr);
}

// Each settings table is assembled from the variables named "TABLE.key".
TEST(SysVars, EverySettingsTableHasMembers) {
  for (int t = 0; t < SV_TABLES; ++t) {
    // The dot belongs to the prefix, so a variable whose name merely begins with the same letters
    // as the table is not counted as a member.
    const std::string prefix = std::string(vatb_[t].name) + ".";
    int members = 0;
    forEachRecord([&](const char* name, unsigned) {
      if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) ++members;
    });
    // A table with no member would be assembled from nothing, which points to a misspelt table
    // name or to settings that were renamed without it.
    EXPECT_GT(members, 0) << vatb_[t].name;
    if (prefix == "CONSENSUS.") {
      EXPECT_EQ(members, 3);
    }
    if (prefix == "VEKEXTENSIONS.") {
      EXPECT_EQ(members, 4);
    }
    // The static record is only a name at this stage, with no data and no columns. In a started
    // shell the HTTP table does have a column, as HttpSettingsAfterStartUp shows.
    EXPECT_EQ(vatb_[t].tb, nullptr);
    EXPECT_EQ(vatb_[t].nCol, 0);
  }
}

TEST(SysVars, PreferenceFlagMarksExactlyTheExportedSettings) {
  const std::set<std::string> exported(std::begin(kExportedPreferences),
                                       std::end(kExportedPreferences));
  // The set drops repeats, so this size also proves that no name is listed twice above. The group
  // sizes noted in the list add up to the same 291, and a new exported setting needs its name in
  // the list as well as this number changed.
  ASSERT_EQ(exported.size(), 291u);
  // Comparing whole sets works both ways: it fails for a listed setting without the flag and for a
  // flagged setting that is not listed.
  EXPECT_EQ(namesWithFlag(SV_PREFERENCE, SV_PREFERENCE), exported);
}

TEST(SysVars, ThirdFlagByteMarksColourSchemesAndRibbonGeometry) {
  // The third byte is independent of SV_PREFERENCE: GRAPHICS.discreteRainbow is a colour scheme
  // here but is not among the exported preferences.
  const std::set<std::string> schemes = {
      "SEQUENCE.siteColors", "GUI.tableRowMarkColors", "GRAPHICS.alignmentRainbow",
      "GRAPHICS.discreteRainbow", "GRAPHICS.NtoCRainbow", "ribbonColorStyle"};
  const std::set<std::string> ribbon = {"GRAPHICS.ribbonGapDistance",
                                        "GRAPHICS.ribbonCylinderRadius"};
  // The mask takes the entire third byte, so its values act as alternatives, and a record marked
  // with both would drop out of both sets.
  EXPECT_EQ(namesWithFlag(0xff0000, 0x010000), schemes);
  EXPECT_EQ(namesWithFlag(0xff0000, 0x020000), ribbon);
}

TEST(SysVars, PreferenceWordListsAndDefaults) {
  const struct {
    const char* name;
    int nItems;
    int current;
    std::vector<const char*> someWords;  // index, word pairs below
    // Runs parallel to someWords: at[k] is the position in the preference's list where
    // someWords[k] must stand. For resLabelStyle, "A" is expected at 7 and "A5chain" at 11, the
    // last of its 12 words. Both lists of an entry need the same length, because the check loop
    // counts by this one.
    std::vector<int> at;
  } prefs[] = {
      {"GRAPHICS.dnaRibbonStyle", 3, 2, {"ball", "complex shapes"}, {0, 2}},
      {"errorAction", 4, 1, {"none", "break", "exit", "quit"}, {0, 1, 2, 3}},
      {"interruptAction", 6, 4, {"exit all macros", "break to current"}, {4, 5}},
      {"resLabelStyle", 12, 0, {"A5", "A", " A", "A5chain"}, {0, 7, 8, 11}},
      {"atomLabelStyle", 8, 0, {"cb1", "[C]", "o,b"}, {0, 6, 7}},
      {"webEntrezOption", 11, 1, {"  none", "g:GenPept", "c:genome links"}, {0, 1, 10}},
      {"GRAPHICS.mode", 26, 0,
       {"Rotation", "Connect. Hold SHIFT to chage view. ESC to disconnect.",
        "Reserved1", "Reserved1", "Sculpt Tool"},
       {0, 13, 18, 24, 25}},
      {"GRAPHICS.selectionLevel", 5, 3, {"object", "atom", "variable"}, {0, 3, 4}},
      {"pdbDirStyle", 7, 6, {"1abc.pdb", "PDB web-site"}, {0, 6}},
      {"PLOT.paperSize", 5, 0, {"Letter (8.5x11in)", "A3 (297x420mm)"}, {0, 4}},
      {"TOOLS.defaultPdbSource", 2, 0, {"RCSB website", "Orvanta XPDB (experimental)"}, {0, 1}},
      {"VEKDB.columnNameFormatInAqb", 3, 2, {"ColumnName (ParentName)"}, {2}},
  };
  for (const auto& p : prefs) {
    int i = indexOf(vapref_, p.name);
    ASSERT_GE(i, 0) << p.name;
    // A reference, so the long record with its word pointers is not copied for each entry.
    const S_VAPREF& r = vapref_[i];
    EXPECT_EQ(r.nItems, p.nItems) << p.name;
    // The default is a position counted from zero, not a word: errorAction has current 1, which
    // selects "break" from none, break, exit, quit.
    EXPECT_EQ(r.current, p.current) << p.name;
    for (size_t k = 0; k < p.at.size(); ++k)
      EXPECT_STREQ(r.items[p.at[k]], p.someWords[k]) << p.name << " word " << p.at[k];
  }
}

TEST(SysVars, EveryPreferenceIsAWellFormedChoice) {
  for (int i = 0; i < SV_PREFERENCES; ++i) {
    const S_VAPREF& r = vapref_[i];
    // A choice needs at least two words, and the list must fit the fixed array of PREF_MAX_ITEMS
    // pointers.
    EXPECT_GE(r.nItems, 2) << r.name;
    EXPECT_LE(r.nItems, PREF_MAX_ITEMS) << r.name;
    EXPECT_GE(r.current, 0) << r.name;
    // Keeps items[current] inside the used words, so the default can be looked up without a
    // further check.
    EXPECT_LT(r.current, r.nItems) << r.name;
    // Used words must be present and non-empty, and the loop after this one wants null in all
    // remaining places. Together they make nItems and the first null agree, so a reader may stop
    // at either.
    for (int k = 0; k < r.nItems; ++k)
      EXPECT_TRUE(r.items[k] && r.items[k][0]) << r.name << " word " << k;
    for (int k = r.nItems; k < PREF_MAX_ITEMS; ++k)
      EXPECT_EQ(r.items[k], nullptr) << r.name << " word " << k;
  }
}

// A started shell, in a private home so that no user files are read.
class SysVarsShell : public testshell::ShellTest {};

TEST_F(SysVarsShell, StartUpMakesEveryBuiltInRecordASystemVariable) {
  // n counts the variables of a kind and nSys the system ones among them. Requiring both to equal
  // the built-in count shows that no record was lost in start-up and that no ordinary variable was
  // added beside them.
  const struct { int n, nSys, expected; } counts[] = {
      {sh->nIntegers, sh->nSysIntegers, 61},   {sh->nReals, sh->nSysReals, 147},
      {sh->nLogicals, sh->nSysLogicals, 99},   {sh->nStrings, sh->nSysStrings, 121},
      {sh->nIarrays, sh->nSysIarrays, 3},      {sh->nRarrays, sh->nSysRarrays, 16},
      {sh->nSarrays, sh->nSysSarrays, 22},     {sh->nMatrices, sh->nSysMatrices, 1},
      {sh->nTables, sh->nSysTables, 19},       {sh->nPreferences, sh->nSysPreferences, 103}};
  for (const auto& c : counts) {
    EXPECT_EQ(c.n, c.expected);
    EXPECT_EQ(c.nSys, c.expected);
  }
  // Compares position by position, so the shell must keep the order of the built-in table, on
  // which finding a preference by its place depends.
  for (int i = 0; i < SV_PREFERENCES; ++i)
    EXPECT_STREQ(sh->vapref[i].name, vapref_[i].name);
}

TEST_F(SysVarsShell, HttpSettingsAfterStartUp) {
  // Each lookup stores the kind of the variable it found here. The returned pointer is cast to the
  // record of the expected kind, so the type check that follows is what justifies reading its
  // fields.
  int type = 0;
  auto* timeout = static_cast<S_VAII*>(fnimnaValue("HTTP.timeout", &type));
  ASSERT_NE(timeout, nullptr);
  EXPECT_EQ(type, WD_INTEGER);
  EXPECT_EQ(timeout->value, 1000);
  auto* cookies = static_cast<S_VALO*>(fnimnaValue("HTTP.supportCookies", &type));
  ASSERT_NE(cookies, nullptr);
  EXPECT_EQ(type, WD_LOGICAL);
  EXPECT_EQ(cookies->value, 1);
  auto* version = static_cast<S_VAST*>(fnimnaValue("HTTP.protocolVersion", &type));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(type, WD_STRING);
  EXPECT_STREQ(version->vu, "1.0");
  // Compares the pointers and not the texts: the two strings read the same but must lie in
  // different storage, so that a change to the shell's variable leaves the built-in default as it
  // was.
  EXPECT_NE(version->vu, vast_[indexOf(vast_, "HTTP.protocolVersion")].vu);  // own copy

  // The settings table has one member for each "HTTP." setting, and the
  // system collection HTTP.cookies as its column.
  int members = 0;
  // Counted from the static tables, so the expected number follows along when an "HTTP." setting
  // is added or removed.
  forEachRecord([&](const char* name, unsigned) {
    if (std::strncmp(name, "HTTP.", 5) == 0) ++members;
  });
  auto* table = static_cast<S_VATB*>(fnimnaValue("HTTP", &type));
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(type, WD_TABLE);
  EXPECT_EQ(table->nCol, 1);
  // With a single column, this holds only if nHeader equals members, meaning that every built-in
  // setting went into the header and the one column is extra.
  EXPECT_EQ(table->nCol + table->nHeader, members + 1);
}

}  // namespace sysvars_test
