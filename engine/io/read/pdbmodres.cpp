// The built-in list of modified amino acids and nucleotides that an
// unknown residue of a PDB file may be read as (pdbKnownModified).
#include "engine/io/read/pdbread.h"

#include <cstring>
#include <string>
#include <unordered_set>

namespace {

// Answers one yes-or-no question for the PDB reader: is this residue name on a fixed list? The
// names sit in a constant table that the lookup turns into a hash set on its first call, and later
// calls only search that set. The table is private to this source file, so the lookup function is
// the sole way to it from elsewhere. The set is filled once and then never changes, so a call
// leaves nothing behind that could alter a later answer.
const char* const pdbModifiedNames[] = {
    "0cs", "10c", "125", "126", "127", "128", "12a", "143", "175", "193", "1ap", "1lu", "1ma",
    "1mg", "1pa", "1pi", "1pr", "1sc", "1tq", "1ty", "200", "23f", "23s", "2ad", "2ao", "2ar",
    "2as", "2at", "2au", "2bd", "2bt", "2bu", "2co", "2da", "2df", "2dm", "2do", "2dt", "2eg",
    "2ep", "2fm", "2gt", "2lu", "2ma", "2mg", "2ml", "2mr", "2mt", "2mu", "2nt", "2ot", "2pi",
    "2pr", "2sa", "2si", "2st", "2ty", "2va", "32s", "32t", "3ah", "3ar", "3da", "3dr", "3ga",
    "3md", "3me", "3ty", "4ac", "4bf", "4dp", "4f3", "4fb", "4fw", "4ht", "4in", "4mf", "4oc",
    "4pc", "4pd", "4pe", "4sc", "4su", "4ta", "5aa", "5at", "5bu", "5cg", "5cm", "5cs", "5fa",
    "5fc", "5fu", "5hp", "5ht", "5hu", "5ic", "5it", "5iu", "5mc", "5md", "5mu", "5nc", "5pc",
    "5py", "64t", "6cl", "6ct", "6cw", "6ha", "6hc", "6hg", "6ht", "6ia", "6ma", "6mc", "6mi",
    "6mt", "6mz", "6og", "70u", "7da", "7gu", "7mg", "8fg", "8mg", "8og", "a", "a1p", "a23",
    "a2l", "a2m", "a2s", "a34", "a35", "a38", "a39", "a3a", "a3p", "a40", "a43", "a44", "a47",
    "a5m", "a66", "aa3", "aa4", "aar", "ab7", "aba", "abr", "abs", "abt", "abu", "acb", "ace",
    "acl", "ad2", "add", "adx", "aea", "aei", "aet", "afa", "aff", "afg", "agm", "agt", "ahb",
    "ahh", "aho", "ahp", "ahs", "aht", "aib", "akl", "ala", "alc", "alg", "alm", "aln", "alo",
    "alq", "als", "alt", "alx", "aly", "ani", "ans", "ap7", "ape", "aph", "api", "apk", "apm",
    "apn", "apo", "app", "ar4", "arg", "arm", "aro", "arv", "as", "as9", "asa", "asb", "asi",
    "ask", "asl", "asm", "asn", "asp", "asq", "asu", "asx", "atd", "atl", "atm", "avc", "aya",
    "ayg", "azk", "azy", "b1f", "b1p", "b2a", "b2f", "b2i", "b2v", "b3a", "b3d", "b3e", "b3k",
    "b3s", "b3x", "b3y", "bac", "bal", "bbc", "bcc", "bcs", "bcx", "be2", "bfd", "bgm", "bhd",
    "bif", "bjh", "ble", "bly", "bmp", "bmt", "bnn", "bno", "bns", "boc", "boe", "bor", "bpe",
    "bru", "bse", "bt5", "bta", "btc", "btr", "buc", "bug", "bvp", "bzg", "c", "c12", "c1x",
    "c25", "c2l", "c2s", "c31", "c32", "c34", "c36", "c37", "c38", "c3y", "c42", "c43", "c45",
    "c46", "c49", "c5c", "c66", "c6c", "c99", "cab", "caf", "cal", "car", "cas", "cav", "cay",
    "cb2", "cbr", "cbv", "cbx", "cbz", "ccc", "ccl", "ccs", "ccy", "cde", "cdv", "cea", "cfl",
    "cfy", "cga", "cgu", "ch", "ch6", "ch7", "chf", "chg", "chp", "chs", "cir", "clb", "cld",
    "cle", "clg", "clh", "clv", "cm0", "cme", "cmh", "cmr", "cmt", "cp1", "cpc", "cpi", "cpn",
    "cpv", "cqr", "cr0", "cr2", "cr5", "cr7", "cr8", "crf", "crk", "cro", "crq", "cru", "crw",
    "crx", "cs1", "cs3", "cs4", "cs8", "csa", "csb", "csd", "cse", "csf", "csh", "csi", "csl",
    "cso", "csp", "csr", "css", "csu", "csw", "csx", "csy", "csz", "ctg", "cth", "cuc", "cwr",
    "cxm", "cy0", "cy1", "cy3", "cy4", "cy5", "cya", "cyd", "cyf", "cyg", "cyj", "cym", "cyq",
    "cyr", "cys", "cz2", "czz", "d11", "d1p", "d3", "d4m", "d4p", "da", "da2", "dab", "dah",
    "dal", "dam", "dar", "das", "dbg", "dbm", "dbs", "dbu", "dby", "dbz", "dc", "dcg", "dci",
    "dcl", "dct", "dcy", "dde", "ddg", "ddn", "ddx", "dek", "dfc", "dfg", "dfi", "dfo", "dft",
    "dg", "dgi", "dgl", "dgn", "dgp", "dha", "dhi", "dhl", "dhn", "dhp", "dhu", "di", "dil",
    "dir", "div", "dle", "dls", "dly", "dmh", "dmk", "dmn", "dmt", "dne", "dng", "dnl", "dnm",
    "dnp", "dnr", "dns", "doa", "doc", "doh", "don", "dpb", "dph", "dpl", "dpn", "dpp", "dpq",
    "dpr", "dpy", "drm", "drp", "drt", "drz", "dse", "dsg", "dsn", "dsp", "dt", "dth", "dtr",
    "dty", "du", "dva", "dxd", "dxn", "dyg", "e", "e1x", "eda", "edc", "efc", "ehp", "eit", "ena",
    "enp", "esc", "eta", "eys", "fa2", "fa5", "fag", "fcl", "ffd", "fgl", "fgp", "fhl", "fhu",
    "fki", "fla", "fle", "flt", "fme", "fmu", "foe", "fog", "for", "fox", "fpa", "frd", "ft6",
    "ftr", "fty", "g", "g25", "g2l", "g2s", "g31", "g32", "g33", "g36", "g38", "g42", "g46",
    "g47", "g48", "g49", "g4p", "g66", "g7m", "gao", "gau", "gav", "gbb", "gck", "gcm", "gdp",
    "gdr", "gfl", "ggl", "gh3", "ghg", "ghp", "gl3", "glh", "glm", "gln", "glq", "glu", "glx",
    "gly", "glz", "gma", "gms", "gmu", "gn7", "gnd", "gne", "gom", "gpl", "gpn", "gs", "gsc",
    "gsr", "gss", "gsu", "gt9", "gtp", "gu0", "gu1", "gu2", "gu3", "gu4", "gu5", "gu6", "gu8",
    "gu9", "gvl", "gyc", "gys", "h2u", "h5m", "hac", "haq", "har", "hbn", "hcs", "hdp", "heu",
    "hfa", "hhk", "hho", "hia", "hic", "him", "hip", "hiq", "his", "hlu", "hma", "hmf", "hmr",
    "hob", "hol", "hpc", "hpe", "hph", "hpq", "hrg", "hrp", "hse", "hsl", "hso", "hti", "htr",
    "hty", "hv5", "hv7", "hv8", "hy3", "hyp", "i", "i58", "i5c", "iam", "ias", "ic", "ig", "igl",
    "igu", "iic", "iil", "ile", "ilg", "ilx", "imc", "iml", "imp", "ioy", "ipg", "ipn", "iso",
    "iu", "iva", "iyr", "iyt", "jw5", "k1r", "kag", "kcx", "kgc", "kor", "kst", "kth", "kyn",
    "lag", "lal", "lby", "lc", "lca", "lcc", "lcg", "lch", "lcx", "ldh", "led", "lef", "let",
    "leu", "lg", "lgp", "lhu", "lkc", "llp", "lly", "lm2", "lme", "lmf", "lms", "lol", "lov",
    "lpd", "lpg", "lpl", "lps", "lso", "lta", "ltr", "lvg", "lym", "lyn", "lyr", "lys", "lyx",
    "lyz", "m0h", "m1g", "m2g", "m3l", "m5m", "ma6", "ma7", "maa", "mad", "mai", "mbq", "mbz",
    "mc1", "mcg", "mcl", "mcs", "mcy", "mdf", "mdh", "mdo", "mdr", "mea", "med", "meg", "men",
    "mep", "meq", "met", "meu", "mf3", "mfc", "mg1", "mgg", "mgn", "mgy", "mhl", "mho", "mhp",
    "mhs", "mia", "mis", "mle", "mll", "mly", "mlz", "mme", "mmt", "mnl", "mnu", "mnv", "mod",
    "mor", "mph", "mpj", "mpq", "mrg", "msa", "mse", "msl", "mso", "msp", "msu", "mtr", "mtu",
    "mty", "mva", "n", "n10", "n2c", "n5i", "n6g", "n7p", "nal", "nam", "nbq", "nc1", "ncb",
    "ncx", "ncy", "ndf", "nem", "nep", "nf2", "nfa", "nh2", "nhl", "nit", "niy", "nle", "nln",
    "nlo", "nlp", "nlq", "nmc", "nme", "nmm", "nms", "nmt", "nnh", "nor", "np3", "nph", "nrq",
    "nsk", "ntr", "nty", "nva", "nyg", "nym", "nzh", "o2c", "oad", "oas", "obs", "ocs", "ocy",
    "oda", "odp", "ods", "ohi", "ohs", "oic", "oip", "ole", "olt", "omc", "omg", "omt", "omu",
    "one", "opr", "orn", "orq", "ose", "otb", "oty", "oxx", "p", "p1l", "p1p", "p2t", "p2u",
    "p2y", "p5p", "paq", "pas", "pat", "pau", "pbb", "pbf", "pbt", "pca", "pcc", "pce", "pcs",
    "pdd", "pdl", "pdu", "pec", "pf5", "pff", "pg1", "pg7", "pg9", "pga", "pgl", "pgn", "pgp",
    "pgy", "pha", "phd", "phe", "phi", "phl", "phm", "piv", "ple", "pm3", "pms", "pmt", "pom",
    "pph", "ppn", "ppu", "ppw", "pq1", "pr3", "pr5", "prg", "prn", "pro", "prr", "prs", "psa",
    "pst", "psu", "pta", "pth", "ptm", "ptr", "pu", "puy", "pvh", "pvl", "pxz", "pya", "pyo",
    "pyr", "pyx", "pyy", "qlg", "qnc", "quo", "r", "r1a", "r1b", "r1f", "r7a", "rc7", "rhs",
    "ria", "rmp", "ron", "rt", "rtp", "s1h", "s2m", "s4c", "s4u", "s6g", "sac", "sah", "sar",
    "sbd", "sbg", "sbl", "sc", "sch", "scs", "scy", "sd2", "sdp", "seb", "sec", "seg", "sel",
    "sem", "sep", "ser", "set", "shc", "shp", "shr", "sib", "sin", "slz", "smc", "sme", "smf",
    "smp", "smt", "snc", "snn", "so2", "soc", "sos", "soy", "spt", "sra", "ssu", "sta", "sty",
    "sub", "sui", "sur", "sva", "t", "t11", "t23", "t2s", "t2t", "t31", "t32", "t36", "t37",
    "t38", "t39", "t3p", "t41", "t48", "t49", "t4s", "t66", "t6a", "ta3", "ta4", "taf", "tal",
    "tav", "tbf", "tbg", "tbm", "tc1", "tcq", "tfa", "tfe", "tfo", "tfq", "tft", "tgp", "thc",
    "tho", "thr", "thx", "tih", "tlb", "tlc", "tln", "tlx", "tmb", "tmd", "tnb", "tnr", "tox",
    "tp1", "tpc", "tpg", "tph", "tpl", "tpn", "tpo", "tpq", "tqq", "trf", "trg", "trj", "trn",
    "tro", "trp", "trq", "trw", "trx", "ts", "tst", "tt", "ttd", "ttm", "ttq", "tts", "tyb",
    "tyh", "tyi", "tyn", "tyo", "tyq", "tyr", "tys", "tyt", "tyu", "tyx", "tyy", "tzb", "tzo",
    "u", "u25", "u2l", "u2n", "u2p", "u31", "u33", "u34", "u36", "u37", "u8u", "uar", "ubd",
    "ucl", "ud5", "udp", "uf1", "ufp", "ufr", "uma", "ump", "ums", "un1", "un2", "unk", "ur3",
    "urd", "us1", "vad", "vaf", "val", "vdl", "vll", "vlm", "vms", "vol", "x", "x4a", "x9q",
    "xad", "xae", "xal", "xar", "xcl", "xcs", "xct", "xcy", "xga", "xgl", "xgu", "xth", "xtl",
    "xts", "xty", "xug", "xx1", "xxy", "xyg", "y", "ycm", "yg", "yof", "yrr", "yyg", "z", "zdu",
    "zfb",
    ""};

}  // namespace

// Name must be a non-null, NUL-ended string, since it is converted to std::string for the search.
// Case and blanks count: "mse" is found, while "MSE" and "mse " are not. True means only that the
// name is listed. It does not tell an amino acid from a nucleotide, nor does it name a parent
// residue. Ordinary residues such as "ala" and "gly" are listed too, so a caller that wants only
// non-standard residues has to exclude those first.
bool pdbKnownModified(const char* name) {
  // The list as a set, made on first use: a read asks for every residue
  // type the library does not know.
  static const std::unordered_set<std::string> names = [] {
    // The elements are std::string and not const char* because the standard hash and equality of a
    // pointer work on its address: the same letters held in the caller's buffer would then not be
    // found. This block runs once per process. The language makes threads that arrive during the
    // first call wait for it to finish, and if an allocation throws here, the next call starts
    // again with a new set.
    std::unordered_set<std::string> s;
    // The test looks at the first character of each entry and stops at a NUL before inserting, so
    // the end mark never enters the set and an empty name gives false. Nothing else bounds the
    // index: without an end mark the loop would read past the array. Each insert copies the text
    // into the set.
    for (int i = 0; pdbModifiedNames[i][0]; i++) s.insert(pdbModifiedNames[i]);
    // The filled set is handed over by move or built in place, so the strings are not copied
    // again. From here on it is const, which lets several threads search it without a lock.
    return s;
  }();
  // A set holds a key at most once, so count gives 1 or 0: "mse" gives 1 and so true, "hoh" gives
  // 0 and so false. The search takes about constant time on average, however long the list grows.
  return names.count(name) != 0;
}
