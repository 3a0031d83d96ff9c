// The exported preference descriptions: sysprefs is filled when the library
// is loaded from the built-in system variable tables, one row for each
// record with the preference flag, in the order integers, reals, logicals,
// strings, integer, real and string arrays, preferences. The category of
// each setting, its keywords and its editor kind are the lists below;
// labels follow one rule with ten exceptions given whole.
#include "engine/shell/interp/sysprefs.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/shell/interp/sysvars.h"
#include "engine/util/numtext.h"  // dtoa_fmt

static_assert(sizeof(S_SYSPREF) == 56, "a row is seven 8-byte fields");

S_SYSPREF sysprefs[SYSPREF_ROWS + 1];

namespace {

struct Category {
  const char* name;
  const char* members;  // comma-separated, in table order
};

const Category kCategories[] = {
    {"Graphics",
     "GRAPHICS.quality,GRAPHICS.surfaceDotDensity,GRAPHICS.clashWidth,GRAPHICS.grobLineWidth,"
     "GRAPHICS.surfaceDotSize,GRAPHICS.mapLineWidth,GRAPHICS.occupancyRadiusRatio,"
     "GRAPHICS.surfaceProbeRadius,GRAPHICS.slideButtonScale,GROB.atomSphereRadius,GROB.arrowRadius,"
     "GROB.relArrowHead,GROB.relArrowSize,GROB.contourSigmaIncrement,lineWidth,"
     "GRAPHICS.displayMapBox,GRAPHICS.storeDisplay,GRAPHICS.clipSkin,GRAPHICS.clipGrobs,"
     "GRAPHICS.clipStatic,GRAPHICS.resizeKeepScale,GRAPHICS.centerFollowsClipping,"
     "GRAPHICS.sketchAccents,GRAPHICS.light,GRAPHICS.transparency,GRAPHICS.lightPosition,"
     "atomSingleStyle,shineStyle,GRAPHICS.rulerStyle,GRAPHICS.selectionStyle,"
     "GRAPHICS.hbondLonePairDisplay,GRAPHICS.clashStyle,GRAPHICS.stereoMode,"
     "GRAPHICS.useAccumulationBuffer,GRAPHICS.occupancyDisplay,GRAPHICS.atomValueCircles,"
     "GRAPHICS.aromaticPh4Style,GRAPHICS.slideButtonVisibility,GRAPHICS.cpkClipCaps,"
     "GRAPHICS.varRingColorStyle"},
    {"Labels",
     "GRAPHICS.resLabelShift,GRAPHICS.atomLabelShift,SITE.wrapComment,GRAPHICS.fontScale,"
     "GRAPHICS.fontLineSpacing,SITE.labelOffset,resLabelShift,GRAPHICS.resLabelDrag,"
     "GRAPHICS.siteArrow,GRAPHICS.siteLabelDrag,GRAPHICS.displayLineLabels,"
     "l_showResCodeInSelection,GRAPHICS.fontColor,resLabelStyle,SITE.displayStyle,SITE.labelStyle,"
     "atomLabelStyle,varLabelStyle,GRAPHICS.formalChargeDisplay"},
    {"Image",
     "IMAGE.previewResolution,IMAGE.printerDPI,IMAGE.writeScale,IMAGE.gammaCorrection,"
     "IMAGE.lineWidth,IMAGE.lineWidth2D,IMAGE.scale,IMAGE.stereoAngle,IMAGE.stereoBase,"
     "IMAGE.bondLength2D,IMAGE.color,IMAGE.compress,IMAGE.alwaysRaise,IMAGE.stereoText,"
     "IMAGE.generateAlpha,IMAGE.previewer,IMAGE.print,IMAGE.aspectCorrection,IMAGE.orientation,"
     "IMAGE.paperSize"},
    {"Gui",
     "GUI.maxSequenceLength,MOVIE.fadeNofFrames,GRAPHICS.rockingSpeed,GRAPHICS.rockingRange,"
     "MOVIE.quality,MOVIE.qualityAuto,GUI.webkit,SLIDE.ignoreBackgroundColor,SLIDE.ignoreFog,"
     "SEQUENCE.siteColors,SLIDE.transition,SLIDE.createWithDisplayOptions,"
     "SLIDE.defaultDisplayOptions,MOVIE.codec,GUI.tableRowMarkColors,GRAPHICS.alignmentRainbow,"
     "GRAPHICS.NtoCRainbow,GRAPHICS.rainbowBarLabels,GRAPHICS.atomLabelNameMethod,"
     "GRAPHICS.rainbowBarStyle,GRAPHICS.rocking,GUI.workspaceTabStyle,GUI.workspaceFolderStyle,"
     "GUI.dockHandle,GUI.sequenceOffsetStyle,GUI.displayNDValueStyle,GUI.busyCursorStyle,"
     "MOVIE.frameGrabMode,GUI.workspaceStyle,GUI.windowLayout,GUI.tableLabelSelection,"
     "GUI.defaultLayoutAction"},
    {"System",
     "GUI.maxNofRecentFiles,GUI.splashScreenDelay,GUI.enumerationMemoryLimit,HTTP.timeout,"
     "maxFileSizeMb,GUI.autoSaveInterval,GUI.busyCursorShowDelay,FTP.createFile,FTP.keepFile,"
     "FTP.useHttpProxy,HTTP.supportCookies,l_beep,l_forceAutoBondTyping,FTP.proxy,HTTP.proxy,"
     "HTTP.ignoreProxyDomains,HTTP.userAgent,GUI.splashScreenImage,USER.name,USER.fullName,"
     "USER.organization,USER.email,USER.phone,USER.friends,exitSeslogStyle,httpReadStyle,"
     "GUI.autoSave,GUI.fileLockBehavior"},
    {"Tools",
     "TOOLS.superimposeMaxIterations,TOOLS.findDatabaseMinSequence,TOOLS.maxHeavyAtomsForDepict2D,"
     "TOOLS.mnLoadedTempObjects,TOOLS.superimposeMinAtomFraction,TOOLS.superimposeMaxDeviation,"
     "TOOLS.sdfStereoParityOutput,TOOLS.sdfMolecularNameAsFieldOutput,"
     "TOOLS.smilesIgnoreUndefinedTautomers,TOOLS.smilesExportAsUnique,TOOLS.dateFormat,"
     "TOOLS.internationalLocale,TOOLS.dravexDb,TOOLS.dravexHost,TOOLS.dravexPass,TOOLS.dravexUser,"
     "TOOLS.qsubFormat,TOOLS.writePdbRenameRes,S_proteinTags,TOOLS.columnHyperLinks,"
     "SITE.appendStyle,TOOLS.sdfNewlineType,TOOLS.internationalSettings,"
     "TOOLS.terminalSyntaxHighlight,TOOLS.occlusionColorStyle"},
    {"Ligand",
     "LIGAND.confNofRescored,LIGAND.selectionRadius,LIGAND.tsToleranceRadius,LIGAND.tsWeight,"
     "LIGAND.ghWeight,LIGAND.gcWeight,LIGAND.geWeight,LIGAND.gbWeight,LIGAND.gsWeight,"
     "LIGAND.gpWeight,LIGAND.hphobDocAccWeight,LIGAND.pocketThreshold,LIGAND.stickRadiusRatio,"
     "LIGAND.dockingThoroughness,LIGAND.confEnergyThreshold,LIGAND.confScoreThreshold,"
     "LIGAND.confRmsdThreshold,LIGAND.distRestraintWeight,LIGAND.energyDisplayState,"
     "LIGAND.chemicalErrorDisplayState,LIGAND.dockingFlexibleRings,"
     "LIGAND.dockingPyramidalNitrogen,LIGAND.modifiersDir,LIGAND.resultColumnsSelection,"
     "LIGAND.userModifiers,LIGAND.userLinkers,LIGAND.energyDisplay"},
    {"VEKdb",
     "VEKDB.treeFontSize,VEKDB.hitlistFontSize,VEKDB.moleculeWidth,VEKDB.moleculeHeight,"
     "VEKDB.maxNumberOfRecordsToExport,VEKDB.hitlistVisible,VEKDB.formViewVisible,"
     "VEKDB.pagePulledOut,VEKDB.askSaveMessageOnExit,VEKDB.treeFont,VEKDB.hitlistFont,"
     "VEKDB.hitlistColumnWidth,VEKDB.columnNameFormatInAqb"},
    {"Shell",
     "mnSolutions,mnconf,clashThreshold,mapSigmaLevel,mapAtomMargin,maxColorPotential,"
     "selectMinGrad,waterRadius,SEQUENCE.restoreOrigNames,s_vekPrompt,s_realFormat"},
    {"Ribbon",
     "GRAPHICS.dnaBallRadius,GRAPHICS.dnaRibbonWidth,GRAPHICS.dnaRibbonRatio,"
     "GRAPHICS.dnaStickRadius,GRAPHICS.dnaWormRadius,GRAPHICS.ribbonWidth,GRAPHICS.ribbonRatio,"
     "GRAPHICS.wormRadius,GRAPHICS.ribbonWorm,GRAPHICS.dnaRibbonWorm,GRAPHICS.dnaRibbonStyle,"
     "ribbonStyle,ribbonColorStyle,comboDisplayStyle,GRAPHICS.chainBreakLabelDisplay,"
     "GRAPHICS.chainBreakStyle"},
    {"Bonds",
     "GRAPHICS.stickRadius,GRAPHICS.ballStickRatio,GRAPHICS.hetatmZoom,"
     "GRAPHICS.xstickBackboneRatio,GRAPHICS.xstickHydrogenRatio,GRAPHICS.xstickVwRatio,"
     "GRAPHICS.wireWidth,GRAPHICS.hbondWidth,GRAPHICS.hbondMinStrength,"
     "GRAPHICS.hbondAngleSharpness,GRAPHICS.hbondBallPeriod,wireBondSeparation,"
     "GRAPHICS.distanceLabelDrag,GRAPHICS.distanceLabelFormat,wireStyle,GRAPHICS.hydrogenDisplay,"
     "GRAPHICS.hbondStyle,GRAPHICS.xstickStyle,GRAPHICS.hbondRebuild,GRAPHICS.hbondBallStyle"},
    {"Plot",
     "PLOT.Yratio,PLOT.fontSize,PLOT.lineWidth,PLOT.markSize,PLOT.color,PLOT.logo,PLOT.date,"
     "PLOT.drawTics,PLOT.previewer,PLOT.font,PLOT.labelFont,PLOT.orientation,PLOT.paperSize,"
     "PLOT.seriesLabels,PLOT.rainbowStyle"},
    {"Directories",
     "FILTER.Z,FILTER.gz,FILTER.zip,FILTER.uue,s_ccp4Dir,s_projectsDir,s_logDir,s_xpdbDir,"
     "s_pdbDir,s_pdbDirFtp,s_pdbDirWeb,s_inxDir,s_blastdbDir,s_tempDir,s_dockDir,s_outputDir,"
     "s_prositeDat,s_swissprotDat,s_uniprotDir,s_editor,s_psViewer,TOOLS.defaultChemDB,"
     "TOOLS.edsDir,pdbDirStyle,TOOLS.pdbReadNmrModels"},
};

struct Pair {
  const char* name;
  const char* text;
};

const Pair kKeywords[] = {
    {"GRAPHICS.quality", "resolution,image,cpk"},
    {"GRAPHICS.resLabelShift", "residue,offset"},
    {"TOOLS.superimposeMaxIterations", "overlay"},
    {"TOOLS.findDatabaseMinSequence", "search"},
    {"FILTER.Z", "zip,read*/"},
    {"FILTER.gz", "zip,read*/"},
    {"FILTER.zip", "zip,read*/"},
    {"s_ccp4Dir", "map"},
    {"s_xpdbDir", "pdb"},
    {"s_pdbDir", "pdb"},
    {"s_pdbDirFtp", "pdb"},
    {"s_pdbDirWeb", "pdb"},
    {"s_blastdbDir", "sequence"},
    {"s_dockDir", "docking"},
    {"ribbonColorStyle", "display,alignment"},
};

const Pair kLabels[] = {
    {"IMAGE.printerDPI", "IMAGE.printerDPI"},
    {"TOOLS.maxHeavyAtomsForDepict2D", "TOOLS.max Heavy Atoms For Depict2D"},
    {"IMAGE.lineWidth2D", "IMAGE.line Width2D"},
    {"IMAGE.bondLength2D", "IMAGE.bond Length2D"},
    {"PLOT.Yratio", "PLOT. Yratio"},
    {"GRAPHICS.NtoCRainbow", "GRAPHICS. NtoC Rainbow"},
    {"TOOLS.defaultChemDB", "TOOLS.default ChemDB"},
    {"TOOLS.edsDir", "TOOLS.eds Directory"},
    {"LIGAND.modifiersDir", "LIGAND.modifiers Directory"},
    {"GUI.displayNDValueStyle", "GUI.displayND Value Style"},
};

const char* const kDirectories[] = {
    "s_ccp4Dir", "s_projectsDir", "s_logDir", "s_xpdbDir", "s_pdbDir", "s_pdbDirFtp", "s_pdbDirWeb",
    "s_inxDir", "s_blastdbDir", "s_tempDir", "s_dockDir", "s_outputDir", "TOOLS.edsDir",
    "LIGAND.modifiersDir"};
const char* const kFiles[] = {"s_prositeDat", "s_swissprotDat", "s_uniprotDir"};
const char* const kColorSchemes[] = {"SEQUENCE.siteColors", "GUI.tableRowMarkColors",
                                     "GRAPHICS.alignmentRainbow", "GRAPHICS.NtoCRainbow",
                                     "ribbonColorStyle"};
// Empty arrays without a default text.
const char* const kNoDefault[] = {"LIGAND.resultColumnsSelection", "LIGAND.userModifiers",
                                  "LIGAND.userLinkers", "TOOLS.columnHyperLinks"};

template <size_t N>
bool listed(const char* const (&list)[N], const char* name) {
  for (const char* n : list)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

const char* pairText(const Pair* pairs, size_t n, const char* name) {
  for (size_t i = 0; i < n; i++)
    if (std::strcmp(pairs[i].name, name) == 0) return pairs[i].text;
  return nullptr;
}

const char* categoryOf(const char* name) {
  size_t n = std::strlen(name);
  for (const Category& c : kCategories)
    for (const char* p = c.members; (p = std::strstr(p, name)); p += n)
      if ((p == c.members || p[-1] == ',') && (p[n] == ',' || p[n] == 0)) return c.name;
  return "";
}

// Blanks before capitals that follow a lower-case letter or a digit.
std::string spaced(const char* text) {
  std::string out;
  for (const char* p = text; *p; p++) {
    if (p != text && std::isupper(static_cast<unsigned char>(*p)) &&
        (std::islower(static_cast<unsigned char>(p[-1])) ||
         std::isdigit(static_cast<unsigned char>(p[-1]))))
      out += ' ';
    out += *p;
  }
  return out;
}

std::string labelOf(const char* name) {
  if (const char* given = pairText(kLabels, sizeof kLabels / sizeof *kLabels, name)) return given;
  if (const char* dot = std::strchr(name, '.'))
    return std::string(name, static_cast<size_t>(dot - name + 1)) + spaced(dot + 1);
  const char* rest = name;
  if ((rest[0] == 'l' || rest[0] == 's') && rest[1] == '_') rest += 2;
  std::string base(rest);
  if (!base.empty()) base[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
  std::string label = spaced(base.c_str());
  if (label.size() >= 3 && label.compare(label.size() - 3, 3, "Dir") == 0)
    label.replace(label.size() - 3, 3, "Directory");
  return label;
}

// Texts made once for the rows; they live as long as the library.
const char* keep(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A number's default with the comment that repeats category and keywords.
const char* numberDefault(const char* value, const char* category, const char* keywords) {
  char text[256];
  if (*keywords)
    std::snprintf(text, sizeof text, "%-8s /* CATEGORY=%s KEYWORDS=%s */", value, category, keywords);
  else
    std::snprintf(text, sizeof text, "%-8s /* CATEGORY=%s */", value, category);
  return keep(text);
}

int rows = 0;

void addRow(const S_VAANY& r, const char* value, bool number) {
  if (!(r.flags & SV_PREFERENCE) || rows >= SYSPREF_ROWS) return;
  S_SYSPREF& row = sysprefs[rows++];
  row.name = r.name;
  row.category = categoryOf(r.name);
  const char* kw = pairText(kKeywords, sizeof kKeywords / sizeof *kKeywords, r.name);
  row.keywords = kw ? kw : "";
  row.label = keep(labelOf(r.name));
  row.defaultText = number ? numberDefault(value, row.category, row.keywords) : value;
  row.editorKind = listed(kDirectories, r.name)     ? SYSPREF_DIRECTORY
                   : listed(kFiles, r.name)         ? SYSPREF_FILE
                   : listed(kColorSchemes, r.name)  ? SYSPREF_COLOR_SCHEME
                                                    : SYSPREF_VALUE;
}

template <class Record, int N, class Text>
void addAll(const Record (&table)[N], Text text, bool number) {
  for (int i = 0; i < N && table[i].name[0]; i++)
    if (table[i].flags & SV_PREFERENCE) addRow(table[i], text(table[i]), number);
}

const char* arrayDefault(const S_VAANY& r) {
  return listed(kNoDefault, r.name) ? nullptr : "";
}

struct Filler {
  Filler() {
    // A number's text is copied into its commented default.
    static char number[64];
    addAll(vaii_, [](const S_VAII& r) {
      std::snprintf(number, sizeof number, "%lld", r.value);
      return static_cast<const char*>(number);
    }, true);
    addAll(vadb_, [](const S_VADB& r) {
      return static_cast<const char*>(dtoa_fmt(number, sizeof number, "%.6g", r.value));
    }, true);
    addAll(valo_, [](const S_VALO& r) { return r.value ? "yes" : "no"; }, true);
    addAll(vast_, [](const S_VAST& r) { return static_cast<const char*>(r.vu ? r.vu : ""); }, false);
    addAll(vaiiay_, [](const S_VAIIAY& r) { return arrayDefault(r); }, false);
    addAll(vadbay_, [](const S_VADBAY& r) { return arrayDefault(r); }, false);
    addAll(vastay_, [](const S_VASTAY& r) { return arrayDefault(r); }, false);
    addAll(vapref_, [](const S_VAPREF& r) {
      char t[16];
      std::snprintf(t, sizeof t, "%d", r.current);
      return keep(t);
    }, false);
  }
};

}  // namespace

int sysprefRows() {
  static Filler filled;
  return rows;
}
