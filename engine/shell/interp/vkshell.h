// The engine's shell record S_VKSHELL_ and the global pointer `sh` to the
// current shell. Everything an engine instance works on hangs off this one
// record; each family of the interpreter keeps its fields in its section.
#ifndef VKB_ENGINE_SHELL_INTERP_VKSHELL_H
#define VKB_ENGINE_SHELL_INTERP_VKSHELL_H

#include <cstdio>   // for FILE

#include "engine/shell/interp/cmfile.h"  // for S_CMFI in the input stack
#include "engine/shell/interp/flow.h"    // for S_FLOWLEVEL in the open blocks

struct S_CMWD;
struct S_HISTORY;
struct S_ALIAS;
struct S_MACRO;
struct S_VAII;
struct S_VADB;
struct S_VALO;
struct S_VAST;
struct S_VAIIAY;
struct S_VADBAY;
struct S_VASTAY;
struct S_VAPTAY;
struct S_VAMT;
struct S_VASE;
struct S_VAAL;
struct S_VAPF;
struct S_VAMP;
struct S_VAGROB;
struct S_VATB;
struct S_VAPREF;
struct S_VASLAT;
struct S_VASLVA;
struct S_VKSHOB;
struct GF_WINDOW_DATA_EXT;
struct S_TERM;
struct S_RETY;
struct S_BBTY;
struct S_BSTY;
struct S_TOTY;
struct S_VK;
struct S_AK;

// Fixed sizes of the shell's own stores and buffers.
enum {
  VK_WORD_POOL = 2000,     // words of one command line, at first
  VK_LINE_SIZE = 1024,     // workLine, wkinst, lexSummary
  VK_ALIASES = 200,
  VK_DOLLAR_PIECES = 20,
  VK_SCALAR_STORE = 1000,  // integers, reals, strings, logicals, matrices,
                           // preferences, parrays
  VK_SELECTION_STORE = 18
};

struct S_VKSHELL_ {
  // ---- command words
  S_CMWD* wordPool;        // the words of the current line
  int wordPoolSize;        // VK_WORD_POOL at first; a longer line grows it
  S_CMWD* command;         // first word of the command to switch on
  S_CMWD* classifiedWord;  // the word that vkfnwd fills
  int wordCount;

  // ---- vocabulary copies (filled by vkit; boundaries by itcmpt)
  char** commandWords;     // private copies of commands_, ended by ""
  char** functionWords;    // private copies of functions_, ended by ""
  const char* const* controlWords;
  const char* const* arithWords;
  const char* const* boolWords;
  char** p_verb;
  char** p_ambi;
  char** p_noun;
  char** p_misc;
  char** p_misc2;
  char** p_end;
  int nCommands;
  int nFunctions;

  // ---- capacities of the configurable stores
  long BufferSpace;
  int MnResidueTypes;
  int MnSequences;
  int MnMacros;
  int MnAlignments;
  int MnProfiles;
  int MnMaps;
  int MnArrays;
  int MnGrobs;
  int MnTables;

  // ---- stores: record arrays with the count in use and the system count
  S_ALIAS* aliases;
  int nAliases;
  S_MACRO* macros;
  int nMacros;
  S_VAII* vaii;        int nIntegers, nSysIntegers;
  S_VADB* vadb;        int nReals, nSysReals;
  S_VALO* valo;        int nLogicals, nSysLogicals;
  S_VAST* vast;        int nStrings, nSysStrings;
  S_VAIIAY* vaiiay;    int nIarrays, nSysIarrays;
  S_VADBAY* vadbay;    int nRarrays, nSysRarrays;
  S_VASTAY* vastay;    int nSarrays, nSysSarrays;
  S_VAPTAY* vaptay;    int nParrays, nSysParrays;
  S_VAMT* vamt;        int nMatrices, nSysMatrices;
  S_VAGROB* vagrob;    int nGrobs, nSysGrobs;
  S_VASE* vase;        int nSequences, nSysSequences;
  S_VAAL* vaal;        int nAlignments, nSysAlignments;
  S_VAPF* vapf;        int nProfiles, nSysProfiles;
  S_VAMP* vamp;        int nMaps, nSysMaps;
  S_VATB* vatb;        int nTables, nSysTables;
  S_VAPREF* vapref;    int nPreferences, nSysPreferences;
  S_VASLAT* vaslat;    int nAtomSelections, nSysAtomSelections;
  S_VASLVA* vaslva;    int nVarSelections, nSysVarSelections;

  // ---- input
  char* rawLine;           // the line as read by the command-line reader
  char* workLine;          // after alias and $ substitution; lexer input
  int workLineSize;
  char* wkinst;            // terminal line editor's buffer
  int mnwkinst;
  int lewkinst;
  char lexSummary[VK_LINE_SIZE];
  char* dollarPieces[VK_DOLLAR_PIECES];
  int nDollarPieces;

  // ---- history
  S_HISTORY* historyFirst;
  S_HISTORY* historyCurrent;
  S_HISTORY* historyMark;
  unsigned char recordHistory;

  // ---- loop state
  unsigned char keyboardInput;
  // ==== key bindings (engine/objects/commands/keys.cpp) ====
  enum { VK_N_KEYS = 144 };
  char keyName[VK_N_KEYS][16];      // "" for the entries never matched
  const char* keyText[VK_N_KEYS];   // bound command; unbound: the shared ""
  const char* pendingKey;           // command of a pressed key to be run
  char* keyOwned[VK_N_KEYS];        // texts bound by set key (owned), null for the defaults
  // ==== end key bindings ====
  unsigned char interruptRequest;
  unsigned char userInterrupt;
  unsigned char connectFailed;  // an FTP connection failed; the file layer reads and clears it
  struct S_FTPPW* ftpPasswords;  // passwords asked for this shell (engine/util/urladdr.cpp)
  unsigned char quitRequest;
  unsigned char evaluating;  // 1: evaluate and execute, 0: only lex
  int cacheLine;
  int inputDepth;
  int levelDepth;
  int macroLevel;

  // ---- flags
  unsigned char embedded;    // hosted: no config hint, no preference file
  const char* emptyText;     // shared empty text, never freed

  // ---- graphics-window extension (both point to the same record)
  GF_WINDOW_DATA_EXT* ext;
  GF_WINDOW_DATA_EXT* extView;

  // ==== name table (engine/shell/interp/nametable.cpp) ====
  S_VKSHOB* vkshob;        // sorted entries
  int nNames;              // entries in use
  int capNames;            // entries allocated
  int buckets[256];        // first entry whose first byte is at least c
  int nameTableChanged;    // set by every insertion, deletion and rename
  int nameGeneration;      // bumped by the command loop when it was changed
  int appendMode;          // insertions append unsorted; the caller sorts
  // ==== end name table ====

  // ==== scratch area (engine/shell/interp/scratch.cpp) ====
  char* scratch;           // BufferSpace bytes
  char* scratchTop;        // next free byte
  // The scratch registry: heap chunks taken when the main area is full.
  enum { SCRATCH_CHUNKS = 100 };
  char* scratchChunk[SCRATCH_CHUNKS];          // base of each chunk
  long long scratchChunkUsed[SCRATCH_CHUNKS];  // bytes in use of each chunk
  long long scratchChunkSize[SCRATCH_CHUNKS];  // bytes allocated for each
  char* spareChunk;             // the largest chunk released last, kept for the next command
  long long spareChunkSize;
  int nScratchChunks;                          // chunks in use
  // ==== end scratch area ====

  // ==== wildcard patterns (engine/util/wildcard.cpp) ====
  unsigned char pnopen;    // a match may end before the text does
  // ==== end wildcard patterns ====

  // ==== allocation (engine/util/vkalloc.cpp) ====
  unsigned char noMemory;  // last allocation failed
  void* lastAlloc;         // last allocated block
  // ==== end allocation ====

  // ==== shell directory (engine/util/filehelp.cpp) ====
  // The shell's own current directory, absolute and ending in "/"; empty:
  // the process's. Relative file names are taken against it, so that set
  // directory in one viewer never moves another viewer's files.
  char workDir[1024];
  // ==== end shell directory ====

  // ==== messages (engine/shell/interp/messages.cpp) ====
  FILE* fpou;                    // output stream of wrou (null: stdout)
  FILE* fper;                    // error stream: warnings, bclose, prompts
                                 // (null: stderr)
  int ttyInput;                  // descriptor the line editor reads keys from
  int lastErrorCode;             // 1, or the bracketed number of the last error
  unsigned char warningFlag;     // set by every warning
  unsigned char issuedMessages[8192 / 8];  // bit N: message N written or suppressed
  char lastErrorText[4048];
  char lastWarningText[4048];
  char lastInfoText[4048];
  int errorCount;                // errors so far; the bell rings below beepLimit
  int beepLimit;
  int exitStatus;
  unsigned char pageRequest;     // the running command's output should be paged
  unsigned char pagerStop;       // the user quit the pager with "q"
  unsigned char isTerminal;      // output goes to a terminal: paging may start
  unsigned char interactiveInput;  // commands come from the terminal
  unsigned char promptAtTerminal;  // the console: a prompt of a script asks when standard input is a terminal
  unsigned char autoYes;         // answer yes to the next confirmation
  int termColumns;               // terminal size, 80 x 24 when unknown
  int termLines;
  // ==== end messages ====

  // ==== progress dots (engine/util/rdots.cpp) ====
  int nrdots;
  int nrdotsleft;
  // ==== end progress dots ====

  // ==== vocabulary (engine/shell/interp/vocabulary.cpp) ====
  struct S_TERM* terms;    // this shell's energy-term table (owned), a copy of terms_
  // ==== end vocabulary ====

  // ==== system variables (engine/shell/interp/sysvars.cpp) ====
  // ==== end system variables ====

  // ==== start-up (engine/shell/interp/vkit.cpp) ====
  int WinWidth, WinHeight, WinX, WinY;  // window geometry of the config
  int tmpAtomSlot;         // next temporary atom-selection slot (29 down)
  int tmpVarSlot;          // next temporary variable-selection slot
  long bondListQuota;      // list quotas of the bond and H-bond builders
  long hbondListQuota;
  long hbondListQuota2;
  S_RETY* retys;           // MnResidueTypes residue types, chained
  S_BBTY* bbty;            // force-field covalent type tables
  S_BSTY* bsty;
  S_TOTY* toty;
  char bridgeTypeNames[22][8];  // the covalent bridge types
  unsigned char bridgeTypeFlags[22];
  S_VK* vk;                // one internal-coordinate record
  S_AK* ak;                // the shell's conformation stack head
  int displayStyles[14];
  double startTime;        // ptime at start-up: Time and pause limits count from it
  char colorNames[8][3];   // "F0" ... "F7"
  // ==== end start-up ====

  // ==== unit sphere (engine/util/unitsphere.cpp) ====
  float* unitSphere;       // x, y, z, w of every point of the 8 sets
  float* unitSphereSet[9]; // start of set 0 ... 7, end of set 7
  // ==== end unit sphere ====

  // ==== other subsystems' start-up state (their *_services.cpp) ====
  unsigned int biop[46][46];  // admitted binary operators by operand types
  // ==== end other subsystems' start-up state ====

  // ==== input buffer (engine/util/inbuffer.cpp) ====
  char* gbfibf;            // contents (owned, one spare byte), null: none
  char* gbfipo;            // read position, null at the end
  char gbfina[256];        // name of the source
  long long gbfiln;        // bytes of contents
  long long gbfinl;        // lines counted by countLines
  enum { VK_FILTER_PIPES = 9 };
  FILE* fppi[VK_FILTER_PIPES];  // open filter streams of fmopen
  int fppid[VK_FILTER_PIPES];   // their child processes
  int nrfppi;
  unsigned char autoStartup;    // set by the host while page input comes
                                // through no command source (pageInput)
  // ==== end input buffer ====

  // ==== file-opening layer (engine/functions/text/fileopen.cpp, recstream.cpp) ====
  struct S_OPENEDFILES* openedFiles;  // kept record streams, pending stdin bytes (owned)
  unsigned char rowPipe;        // the last record stream was a table row pipe
  unsigned char sectionMode;    // a multi-variable reader hands out sections
  const char* sectionName;      // the current section's name
  // ==== end file-opening layer ====
  // ==== read command (engine/io/read/vkread.cpp) ====
  const char* binaryKey;        // key of enciphered fields while read binary runs
  // ==== end read command ====
  // ==== command syntax table (engine/io/read/rdcmsx.cpp) ====
  struct S_CMSX* cmsx;          // 300 entries by command number - 1 (owned), null until read
  int nCmsx;                    // commands read
  // ==== end command syntax table ====
  // ==== fold segment bank (engine/io/read/rdsegment.cpp) ====
  struct S_VEBA* veba;          // owned, null until read segment
  // ==== end fold segment bank ====
  // ==== structure-comparison solutions (engine/sequence/analysis/solutions.cpp) ====
  struct S_VESTORE* vesv;       // owned, null until a comparison or a load
  // ==== end structure-comparison solutions ====
  // ==== kept PROSITE libraries (engine/sequence/analysis/prositecache.cpp) ====
  struct S_PROSITECACHE* prositeCache;  // owned, null until a scan kept a library
  // ==== end kept PROSITE libraries ====
  // ==== atom naming (engine/io/read/atomnames.cpp) ====
  int renamedAtoms;             // atoms atna2vk renamed in the current file
  // ==== end atom naming ====
  // ==== file names (engine/shell/interp/filenames.cpp) ====
  // A file name split into its parts (S_FINA in engine/shell/interp/filenames.h).
  struct S_FINA {
    char full[1024];       // rebuilt name, written by finacat
    const char* dir;       // up to the last separator, or empty (scratch)
    const char* base;      // between directory and extension (scratch)
    const char* ext;       // from the last dot, or empty
    const char* comp;      // filter suffix such as ".gz", or empty
  };
  S_FINA fina;             // the shell's current file name
  // ==== end file names ====
  // ==== output files (engine/projectfile/outfile.cpp) ====
  FILE* fpouSaved;         // output stream to reinstall when wr closes its file
  unsigned char wrAppend;  // the command asked to append (gewrmo); cleared by show
  double psBox[4];         // current PostScript bounding box x1, y1, x2, y2 (points)
  // ==== end output files ====
  // ==== trajectory files (engine/projectfile/trajectory.cpp) ====
  FILE* trajFile;          // the trajectory store frame keeps open, null: none
  char trajPath[1024];     // its path
  int trajAtoms;           // atoms of the object it was opened for
  int trajFrames;          // frames added since it was opened
  char trajCopied[1024];   // the trajectory whose frames read trajectory copies, "" : none
  // ==== end trajectory files ====
  // ==== trajectory reading (engine/maps/rdtraj.cpp) ====
  int trajNofFrames;       // whole frames of the trajectory examined last (Nof(frame))
  char trajCurrent[1024];  // the current trajectory, load frame's default file; "" : none
  // ==== end trajectory reading ====
  // ==== variable store (engine/shell/vars/varstore.cpp) ====
  S_VAMP* currentMap;      // the map record that nwshva made last
  S_VATB* currentTable;    // the table record that nwshva made last
  // ==== end variable store ====
  // ==== command loop (engine/shell/interp/cmloop.cpp) ====
  unsigned char deleteQuiet;   // deletion functions report nothing
  int nTmpParrays;             // temporary parrays in use
  int macrosCreated;           // macros defined since the innermost
                               // own-history loop began
  int displayState[2];         // display-state words reset per command
  unsigned char exprNewCommand;  // expression operators' per-command flag
  unsigned char graphicsRequest; // one pending graphics request
  unsigned char graphicsActive;  // a graphics window is open
  double lastRedraw;           // ptime of the last redraw during a script
  int ttyBuffer[2048];         // characters sent to the terminal window
  int ttyRead, ttyWrite;
  // ==== end command loop ====
  // ==== child processes (engine/util/childproc.cpp) ====
  int systemChild;             // the child vkSystem waits for, 0: none
  // ==== end child processes ====
  // ==== command sources (engine/shell/interp/cmfile.cpp, engine/util/cmdreader.cpp) ====
  FILE* inputFile;             // stream of the current source
  S_CMFI inputSource;          // the current source
  FILE* inputFileStack[CMFI_MAX_DEPTH];     // entry k: current at depth k
  S_CMFI inputSourceStack[CMFI_MAX_DEPTH];
  S_CMFI terminalSource;       // the typed line being cut into commands
  unsigned char moreOnLine;    // the typed line holds further commands
  unsigned char edllStart;     // the line editor starts a new line
  char lastScript[1024];       // path of the command file oecmfi opened
                               // last, "" before the first
  // ==== end command sources ====
  // ==== flow control (engine/shell/interp/flow.cpp) ====
  int skipMode;                // pending label search or definition skip
  S_FLOWLEVEL levels[VK_FLOW_LEVELS];  // open blocks; 0 is the top level
  char gotoLabel[128];         // the label a goto searches, "" when none
  S_CMWD* forWords;            // the word after "for", for the assignment
  // ==== end flow control ====
  // ==== macros (engine/shell/interp/macro.cpp) ====
  int innermostMacro;          // flow level of the innermost running call
  // ==== end macros ====
  // ==== temporary values and collections (engine/shell/interp/tempvals.cpp, engine/shell/interp/collections.cpp) ====
  S_VAPTAY* tmpParrays[100];   // heap temporaries of this command; nTmpParrays in use
  int httpCookiesIndex;        // parray index of HTTP.cookies, the cookie store
  // ==== end temporary values and collections ====
  // ==== interrupt (engine/shell/interp/interrupt.cpp) ====
  int interruptLevel;          // flow level kept by interruptAction 5
  // ==== end interrupt ====
  // ==== expression evaluation (engine/shell/vars/evaluate.cpp) ====
  S_CMWD* currentWord;         // the word a call or element access works on
  int rowMaskCounter;          // next table row subset; 1 at every command line
  int tableRowBit;             // row subset of the table value being assigned
                               // (its row-mask counter value); 0 at every command line
  int evalCalls;               // function macros running inside an expression
  // ==== end expression evaluation ====
  // ==== function prototypes (engine/shell/interp/protos.cpp) ====
  S_CMWD* functionWord;        // the built-in function call being evaluated
  // ==== end function prototypes ====
  // ==== shell lifetime (engine/shell/interp/vkshell.cpp) ====
  unsigned char shellTeardown; // set by deleteAll in teardown mode, never
                               // cleared: single deletions skip their
                               // system-variable check
  unsigned char viewPending;   // display: a stored view waits to be applied
  // ==== end shell lifetime ====
  // ==== project file (engine/projectfile/) ====
  unsigned int projectLock;    // project state word: 0x2 password, 0x4 read-only,
                               // 0x80 opened read-only (lock file), 0x1000000 saved whole
  char* projectLockText;       // its lock password (owned), null: none
  char* projectWriter;         // user name of the settings record (owned), null: none
  char* projectIdentity[4];    // organization, e-mail, phone, friends of the writer (owned)
  int projectFormat;           // format number of the settings record
  double savedView[37];        // the view of the last view record read
  unsigned char savedViewMode; // its mode byte
  unsigned char viewRead;      // a view record was read
  unsigned char viewStored;    // and it holds a view
  int choiceAnswer;            // the item a desktop window chose (vkMultiConfirm), 0 at start
  // ==== end project file ====
  // ==== object tree (engine/objects/model/objtree.cpp) ====
  struct S_OB_* firstObject;   // head of the object chain, null: none
  struct S_OB_* lastObject;    // tail; new objects are appended here
  struct S_OB_* cuob;          // current object, null only when none
  struct S_LISL {
    struct S_AT_** at;         // atom list of one slot (grown on demand)
  } lisl[32];
  int slotLevel[32];           // level of each atom slot, 0: never set
  struct S_ATCD_* atomCodes;   // 500 atom-code entries
  struct S_ATCD_* firstVirtualCode;  // entries of codes 300 and 325
  struct S_ATCD_* lastVirtualCode;
  struct S_AT_* originAtoms;   // 3 origin atoms, each with its S_VK
  // ==== component dictionary (engine/objects/build/bondcif.cpp) ====
  struct S_CIFIX* cifIndex;    // owned index of "comp.cif"; null until built
  // ==== end component dictionary ====
  // ==== line-notation writers (engine/objects/build/objsmiles.cpp) ====
  struct S_AT_* exboSmiles[30][2];  // open SMILES ring closures: (closing atom, opening atom)
  int lsexboSmiles;                 // ring index used last; SLN: last ring identifier
  unsigned char smilesExplicitH;    // the object being written has selected hydrogens
  // ==== end line-notation writers ====
  // ==== end object tree ====
  // ==== variables of the current object (engine/objects/model/fixvars.cpp, eqvars.cpp) ====
  struct S_RB* rbli;           // window start of the variable-tree table (vkge's)
  int nrb;                     // entries in the window; the table ends at an
                               // entry without atom
  int nfree;                   // free variables counted by vkge
  struct S_OB_* rbob;          // the object vkge built the table for
  struct S_FEVA* vafe;         // owned free-variable list of mkFeVa
  int nvafe;                   // its entries
  unsigned char vawt;          // the energy scales free-variable derivatives by their weights
  struct S_AT_* lptz[3];       // loop-tether targets (prev: the tethered atom), null ends
  struct S_AT_* bsat[4];       // atoms of the two beta-step restraints, null ends
  struct S_EQCP** eqCouplings; // owned coupling tables, index = relation k
  int neqCouplings;            // entries of eqCouplings (index 0 unused)
  // ==== end variables of the current object ====
  // ==== energy and minimisation (engine/forcefield/energy/energy.cpp, energyentry.cpp, minimize.cpp) ====
  int ncalls;                  // energy evaluations of the running minimisation
  long long ncallsTotal;       // evaluations of every minimisation since start
  double gradRms;              // root-mean-square free-variable gradient (clavgd)
  unsigned char bornupd;       // the term set-up may recompute Born radii (set by the shell start-up)
  unsigned char minrd;         // redraw during minimisation (l_minRedraw of the command)
  int nslat;                   // > 0: the energy command named a second atom selection
  // ==== end energy and minimisation ====
  // ==== minimisation preparation (engine/objects/commands/minimizecmd.cpp) ====
  struct S_OB_* svob;          // current object before a preparation switched objects, null: none
  // ==== end minimisation preparation ====
  // ==== interaction lists (engine/forcefield/energy/pairlists.cpp, gridterms.cpp) ====
  void** sfliBuffer;           // the pair lists' words (owned), sfliWords of them
  long long sfliWords;
  void* mksfliob;              // the object the lists were last built for, null: none
  unsigned char sfliBorn;      // the lists carry the generalized-Born slots (bornSlots)
  struct S_GRTERM* grTerms;    // this shell's grid-term table (owned), a copy of grTerms_; null until used
  // ==== end interaction lists ====
  // ==== parameter libraries (engine/forcefield/energy/libframe.cpp and its readers) ====
  // The line buffers that the readers in progress found, innermost last:
  // each reader installs its own text over them and puts them back on close.
  struct S_LINEBUF {
    char* bf;
    char* po;
    long long ln;
    long long nl;
    char na[256];
    const char* label;
  };
  enum { FF_LINEBUF_DEPTH = 8 };
  S_LINEBUF lineBufs[FF_LINEBUF_DEPTH];
  int nLineBufs;
  const char* ffLabel;         // name the messages show for the text read
  struct S_CNTY* cnty;         // numbered distance-restraint types
  int ncnty;
  struct S_CNTY* sscnty;       // the 22 special types, null until read
  float** pmf;                 // T x T profile rows, one allocation
  int npmfty;                  // T
  int npmfpt;                  // points per profile - 1
  double pmfd0, pmfdd;         // start distance and step of the profiles
  int natcd;                   // atom codes read: highest code + 1
  char (*atcdNames)[7];        // distinct atom-code names, then an empty one
  int natcdNames;
  int mmff2atcd[200];          // lowest atom code of each MMFF type, 0: none
  int nvwty, ntoty, nbbty, nbsty, nretys;  // classic counts of the other tables
  int nbstyMmff, nbbtyMmff, ntotyMmff;     // MMFF entries read
  struct S_HBSQ* hbsq;         // nhbty x nhbty hydrogen-bond pairs
  int nhbty;
  double hbCoef[4];            // aho, bho, ano, ach
  struct S_HDTY* hdty;         // 400 hydration types
  int nhdty;
  double rwater;               // water radius of the hydration text
  float* bci;                  // 200 x 200 bond charge increments, row major
  float* bciFactor;            // 200 formal-charge adjustment factors
  int nbci;                    // highest MMFF type with a partial increment
  float fqaa[27];              // background frequencies of the letters A..Z, [
  unsigned char aaLetters[27]; // letters the amino-acid alphabet uses
  struct S_CMMT* cmmt[10];     // residue comparison matrices
  int ncmmt;
  int cmmtLetters;             // letters of the last matrix's ruler and B, Z
  char cmmtName[11];
  double cmLambda, cmK, cmH;   // score statistics of the matrices
  double cmIdentity;           // average-identity factor
  double cmDivisor;            // divisor the matrices were scaled by
  struct S_CMMTPA* cmmtpa;     // gap statistics of the matrices, 100 records
  int ncmmtpa;
  int bstyEnd, bbtyEnd, totyEnd;  // first free slot behind the MMFF entries
  int totyOop;                 // first MMFF out-of-plane slot
  struct S_TOMAP {
    int n, m;                  // rows, columns
    float* v;                  // n*m values, then the coefficients (see torsionMaps)
  } tomaps[11];
  int ntomaps;                 // -1 while none
  int tomapsPending;           // 1: their coefficients are still to be worked out, 2: the maps
                               // too (start-up's load; torsionMaps does both)
  struct S_NWTOTY* nwtoty;     // 500 Fourier torsion series
  int lastNwtoty;
  struct S_VWTY* vwty;         // ECEPP/2 van der Waals types, nvwty of them
  struct S_VWSQ* vwsq;         // their nvwty x nvwty pairs (read them through vwsqPairs)
  int vwsqPending;             // 1: the pairs are still to be combined from the types
  struct S_VWTY05* vwty05;     // ECEPP/05 types
  struct S_VWSQ05* vwsq05;     // their pairs (read them through vwsq05Pairs)
  int nvwty05;
  int vwsq05Pending;           // 1: the pairs are still to be made from the types
  double vwsq05Emax;           // ... for this largest energy
  double (*mmffvw)[3];         // 200 x 200 MMFF pairs: eps, R*^7, R*
  int nmmffvw;                 // last MMFF type read
  struct S_RSTY* rsty;         // variable-restraint types
  int nrsty;
  struct S_ONTY* onty;         // their variables, each type's ended by an entry of position 0
  S_RETY** retyBlocks;         // residue-type blocks added beyond retys
  int nretyBlocks;
  // the universal histidine's three templates (hip, hie, his), built from
  // this shell's library on first use in an object of their own (owned)
  struct S_OB_* hisTemplateObject;
  struct S_RE_* hisTemplates[3];
  // ==== end parameter libraries ====
  // ==== surface solvation and MIMEL (engine/forcefield/energy/surface.cpp, mimel.cpp) ====
  double prob;                 // probe radius in use, 0 until the first surface term
  double elcoul, elcross, elself;  // Coulomb, cross and self parts of the last MIMEL energy
  // ==== end surface solvation and MIMEL ====
  // ==== dielectric boundary (engine/forcefield/energy/bem.cpp; filled by skinsink.cpp) ====
  struct S_FLVECT* cobuun;     // element positions (A): 100 per surface atom once merged
  struct S_FLVECT* nrbuun;     // element normals, as long as the element's area (A^2)
  float* buel;                 // an element's self value; a summary element's area
  int* buix;                   // per surface atom: its summary element, negated when exact
  int nbuat;                   // surface atoms
  float** bumt;                // nsfel x nsfel system (its inverse after the Born radii)
  int nsfel;                   // unknowns
  unsigned int ms_exact;       // selection mask of the exact atoms, 0: none
  unsigned char vx_fast;       // bumt holds the system itself
  double sfProbe;              // probe radius of the last skin surface
  double* buunve;              // induced charge per surface atom of the contoured map (owned)
  float* fu;                   // two layers of its potentials (owned), fuPoints each
  long long fuPoints;
  unsigned char potentialRangeSet;  // the potential colouring set the colour range
  double potentialRange[2];    // its lower and upper bounds
  // The energy evaluation's two atom-selection slots; the energy commands
  // set them, 0 (all atoms) until then.
  int slat1, slat2;
  // ==== end dielectric boundary ====
  // ==== delete command (engine/shell/vars/delete.cpp) ====
  unsigned char keywordGiven[322];  // per keyword code: given to the command
  unsigned char confirmAnswer;      // dtConfirm's remembered answer
  // ==== end delete command ====
  // ==== line editor (engine/util/lineedit.cpp, complete.cpp) ====
  int editCursor;                   // cursor position in wkinst
  char* editorPending;              // owned text typed in before the terminal is read
  unsigned char editorReading;      // rdedll runs
  unsigned char terminalEnded;      // the terminal reported the end of input
  // ==== end line editor ====
  // ==== pause and fork (engine/shell/interp/pause.cpp, forkwait.cpp) ====
  unsigned char graphicsEvent;      // the window's event reader saw an event; pause ends
  int processIndex;                 // 0 in the parent, 1 to n in a forked child
  int childCount;                   // forked children not yet reaped
  // ==== end pause and fork ====
  // ==== plug-in host (plugin/instance.cpp) ====
  unsigned char hostedGraphics;     // redraws ask the host to switch its GL context
  unsigned char drawingEnabled;     // the engine's redraw draws only while set
  unsigned char rocking;            // the view rocks (property rockView)
  unsigned char stereoRequest;      // hardware stereo asked for
  int interruptMode;                // interrupt handling; the plug-in sets 4
  // ==== end plug-in host ====
  // ==== generated library entries (engine/objects/build/wrlib.cpp) ====
  // Entries written from Cartesian atoms, each NUL-separated as in the
  // library text; the library opening appends them after the user
  // libraries, starting at wrlibBase of the text it installed.
  char* wrlibStore;                 // owned (malloc), null: none yet
  long long wrlibStoreSize;         // bytes allocated
  long long wrlibBase;              // offset of the store in the open library text
  // ==== end generated library entries ====
  // ==== pmf colouring (engine/objects/commands/pmfcolor.cpp) ====
  // Set when a colouring by PMF scores stored its range in potentialRange.
  unsigned char pmfColoured;
  // ==== end pmf colouring ====
  // ==== tables (engine/objects/commands/settable.cpp) ====
  // Name of the current factor table, "" for none: kept by name because
  // the table records move when tables are deleted.
  char factorTable[127];
  // ==== end tables ====
  // ==== loop database index (engine/objects/build/loopindex.cpp) ====
  struct S_LPIXET* loopIndex;  // LPIX_MAX entries, allocated on first use (owned)
  int nLoopIndex;              // entries in use, all of one loop length
  // ==== end loop database index ====
  // ==== skin graphics objects (engine/objects/commands/grobmake.cpp) ====
  // The skin surface builder's result: a triangle soup (vertices 3k to
  // 3k+2 form triangle k) of heap arrays that make grob skin hands to the
  // new graphics object, setting these back to null and 0.
  float* coskvx;               // three coordinates per vertex
  float* nrskvx;               // three normal components per vertex, or null
  float* krskvx;               // red, green, blue per vertex, or null
  int nskvx;                   // vertices
  // ==== end skin graphics objects ====
  // ==== deferred libraries (engine/forcefield/energy/libraries.cpp) ====
  // Tables the start-up load left for their first use (ffNeedChargeIncrements,
  // ffNeedVrestraintTypes); a read or a release of the table clears its flag.
  unsigned char chargeIncrementsDeferred;
  unsigned char vrestraintTypesDeferred;
  // ==== end deferred libraries ====

  // ==== loop table (engine/objects/build/looptable.cpp) ====
  struct S_LOOPTAB* loopTab;   // loops of the modelling job (owned), null until used
  // ==== end loop table ====

  // ==== sequence alignment (engine/sequence/align/seqalign.cpp) ====
  int alignAccMode;  // non-zero: the pairwise driver weights rows by accessibility
  // ==== end sequence alignment ====

  // ==== ligand undo and redo (chem/shell/ligandundo.cpp) ====
  // The states of the page's ligand: kept per shell, so that one page's
  // undo never brings another page's ligand in.
  struct S_LIGUNDO* ligandUndo;  // owned, null until the first push
  // ==== end ligand undo and redo ====
};

// The current shell; null when none exists.
extern S_VKSHELL_* sh;

// Allocates a zero-filled shell record and makes it current. Returns 1, or
// 0 (sh unchanged) when the record cannot be had.
int createShell();

// Empties the current shell of its user data: user variables, unprotected
// objects, sequences, the shell's conformation stack. Option bit 41 (the
// teardown option) deletes system variables and all objects as well.
// Returns 1 when every single deletion succeeded, else 0.
int deleteAll(unsigned long long options);

// Destroys the current shell with everything it owns and sets sh to null.
// Returns 1.
int deleteShell();

// The end of the shell of a program whose process ends next (the
// console): what reaches outside the process is finished as deleteShell
// finishes it (filter children waited for, kept streams closed and their
// unpacked copies deleted, the trajectory closed), but the records are
// left to the kernel, which takes the whole heap back at once instead of
// a free per atom. Built with a sanitizer it is deleteShell, so that the
// leak check sees every record freed. Returns 1.
int endShellForExit();

#endif
