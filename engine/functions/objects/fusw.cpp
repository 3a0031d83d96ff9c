// The built-in function dispatcher: one table of the 192 function codes,
// each entry the inline computation or handler of its function, the refused
// names, or the answer of a function whose handler is not built yet.
#include "engine/functions/objects/fusw.h"

#include "engine/functions/objects/fcrystal.h"
#include "engine/functions/objects/fnhandlers.h"
#include "engine/functions/science/fcolor.h"
#include "engine/functions/science/fenergy.h"
#include "engine/functions/science/fgrob.h"
#include "engine/functions/science/fmedia.h"
#include "engine/functions/text/fcluster.h"
#include "engine/functions/text/fdistance.h"
#include "engine/functions/text/flinmodel.h"
#include "engine/functions/text/fscore.h"
#include "engine/functions/text/fgrobgraph.h"
#include "engine/functions/text/fmatrix.h"
#include "engine/sequence/analysis/seqfnroutines.h"  // f_aSKG
#include "engine/shell/interp/messages.h"
#include "engine/shell/interp/vkshell.h"
#include "engine/shell/interp/vkwords.h"
#include "engine/shell/interp/vocabulary.h"
#include "sql/dravex/sqlfunction.h"

namespace {

typedef int (*FnEntry)(S_CMWD*);

// Page and SoapMessage exist as names only.
int refused(S_CMWD* w) { return wrer("[1753] illegal function %s", static_cast<const char*>(w->value)); }

int deprecated(S_CMWD*) { return wrer("[DEPRECATED] function 'To' is deprecated. Use Nof( )\n"); }

// One handler serves both R-factors.
int rfactorWorking(S_CMWD* w) { return f_rFACTOR(w, 0); }
int rfactorFree(S_CMWD* w) { return f_rFACTOR(w, 1); }

const FnEntry kFunctions[VK_N_FUNCTIONS] = {
    f_aBS,         //   0 Abs
    fnAcc,         //   1 Acc
    fnAcos,        //   2 Acos
    fnAcosh,       //   3 Acosh
    f_aLIGN,       //   4 Align
    fnAlignWl,     //   5 Align_wl
    f_aNGLE,       //   6 Angle
    f_aREA,        //   7 Area
    fnAsin,        //   8 Asin
    fnAsinh,       //   9 Asinh
    f_aSK,         //  10 Ask
    f_aSKG,        //  11 Askg
    fnAtan,        //  12 Atan
    fnAtanh,       //  13 Atanh
    fnAtan2,       //  14 Atan2
    f_aRRAY,       //  15 Array
    f_aTOM,        //  16 Atom
    f_aUDIO,       //  17 Audio
    f_aUGMENT,     //  18 Augment
    f_aXIS,        //  19 Axis
    fnBfactor,     //  20 Bfactor
    fnBoltzmann,   //  21 Boltzmann
    f_bOX,         //  22 Box
    f_bRACKET,     //  23 Bracket
    f_cAD,         //  24 Cad
    fnCeil,        //  25 Ceil
    f_cELL,        //  26 Cell
    fnCharge,      //  27 Charge
    f_pARRAY,      //  28 Chemical
    f_cLUSTER,     //  29 Cluster
    f_cOLOR,       //  30 Color
    fnConsensus,   //  31 Consensus
    fnCorr,        //  32 Corr
    fnCos,         //  33 Cos
    fnCosh,        //  34 Cosh
    f_cOUNT,       //  35 Count
    f_cOLLECTION,  //  36 Collection
    f_cUBICrOOT,   //  37 CubicRoot
    f_cONTOUR,     //  38 Contour
    f_dATE,        //  39 Date
    f_dELETION,    //  40 Deletion
    f_dESCRIPTOR,  //  41 Descriptor
    fnDet,         //  42 Det
    fnDisgeo,      //  43 Disgeo
    f_dISTANCE,    //  44 Distance
    fnDistribution, //  45 Distribution
    fnEigen,       //  46 Eigen
    f_eNERGY,      //  47 Energy
    f_eRROR,       //  48 Error
    f_eXIST,       //  49 Exist
    fnExistenv,    //  50 Existenv
    f_eVAL,        //  51 Eval
    fnExp,         //  52 Exp
    f_eXTENSION,   //  53 Extension
    f_fIELD,       //  54 Field
    f_fILE,        //  55 File
    f_fIND,        //  56 Find
    fnFloor,       //  57 Floor
    f_fORMULA,     //  58 Formula
    f_gETENV,      //  59 Getenv
    f_gETARG,      //  60 Getarg
    f_gRADIENT,    //  61 Gradient
    f_gROB,        //  62 Grob
    f_gROUP,       //  63 Group
    fnHeader,      //  64 Header
    f_hISTOGRAM,   //  65 Histogram
    f_iARRAY,      //  66 Iarray
    f_vEKsEQUENCE, //  67 VekSequence
    f_iMAGE,       //  68 Image
    f_iNDEX,       //  69 Index
    fnIndexx,      //  70 Indexx
    f_iNFO,        //  71 Info
    f_iNSERTION,   //  72 Insertion
    fnInteger,     //  73 Integer
    f_iNTEGRAL,    //  74 Integral
    fnInterrupt,   //  75 Interrupt
    fnIproc,       //  76 Iproc
    f_lABEL,       //  77 Label
    f_lAPLACIAN,   //  78 Laplacian
    f_lENGTH,      //  79 Length
    f_lINEARfIT,   //  80 LinearFit
    f_lINEARmODEL, //  81 LinearModel
    f_lINK,        //  82 Link
    f_lOG,         //  83 Log
    fnLogical,     //  84 Logical
    f_mAP,         //  85 Map
    f_mASS,        //  86 Mass
    f_mATCH,       //  87 Match
    f_mATRIX,      //  88 Matrix
    f_mAX,         //  89 Max
    f_mAXhkl,      //  90 MaxHKL
    f_mEAN,        //  91 Mean
    f_mIN,         //  92 Min
    f_mOD,         //  93 Mod
    f_mOL,         //  94 Mol
    f_mOMENT,      //  95 Moment
    f_mONEY,       //  96 Money
    f_nAME,        //  97 Name
    f_nAMEX,       //  98 Namex
    fnNewer,       //  99 Newer
    fnNext,        // 100 Next
    f_nOF,         // 101 Nof
    f_nORM,        // 102 Norm
    f_nORMALIZE,   // 103 Normalize
    fnNotInList,   // 104 NotInList
    fnObj,         // 105 Obj
    fnOccupancy,   // 106 Occupancy
    f_pATH,        // 107 Path
    refused,       // 108 Page
    f_pATTERN,     // 109 Pattern
    fnPi,          // 110 Pi
    f_pARRAY,      // 111 Parray
    fnPotential,   // 112 Potential
    f_pOWER,       // 113 Power
    f_pREDICT,     // 114 Predict
    f_pROBABILITY, // 115 Probability
    f_pROFILE,     // 116 Profile
    f_pROPERTY,    // 117 Property
    f_pUTENV,      // 118 Putenv
    f_pUTARG,      // 119 Putarg
    fnRadius,      // 120 Radius
    f_rANDOM,      // 121 Random
    f_rARRAY,      // 122 Rarray
    f_rEAL,        // 123 Real
    fnReference,   // 124 Reference
    fnRemainder,   // 125 Remainder
    f_rEPLACE,     // 126 Replace
    fnRes,         // 127 Res
    f_rESOLUTION,  // 128 Resolution
    f_rING,        // 129 Ring
    rfactorWorking, // 130 Rfactor
    rfactorFree,   // 131 Rfree
    f_rMSD,        // 132 Rmsd
    f_rOT,         // 133 Rot
    f_sARRAY,      // 134 Sarray
    f_sCORE,       // 135 Score
    fnSelect,      // 136 Select
    f_sEQUENCE,    // 137 Sequence
    f_sHUFFLE,     // 138 Shuffle
    fnSign,        // 139 Sign
    fnSin,         // 140 Sin
    fnSinh,        // 141 Sinh
    f_sITE,        // 142 Site
    f_sIZE,        // 143 Size
    f_sLIDE,       // 144 Slide
    f_sOLVEcUBIC,  // 145 SolveCubic
    f_sOLVEqUADRATIC,  // 146 SolveQuadratic
    f_sOLVElINEAR, // 147 SolveLinear
    f_sMILES,      // 148 Smiles
    f_sMOOTH,      // 149 Smooth
    f_sORT,        // 150 Sort
    refused,       // 151 SoapMessage
    f_sPHERE_,     // 152 Sphere
    f_sPLIT,       // 153 Split
    f_sQL,         // 154 Sql
    fnSqrt,        // 155 Sqrt
    f_sRMSD,       // 156 Srmsd
    f_sTRING,      // 157 String
    f_sSTRUCTURE,  // 158 Sstructure
    f_sUM,         // 159 Sum
    f_sYMGROUP,    // 160 Symgroup
    f_tABLE,       // 161 Table
    fnTan,         // 162 Tan
    fnTanh,        // 163 Tanh
    fnTemperature, // 164 Temperature
    fnTensor,      // 165 Tensor
    fnTime,        // 166 Time
    deprecated,    // 167 To
    f_tOINTEGER,   // 168 Tointeger
    fnTolower,     // 169 Tolower
    f_tOREAL,      // 170 Toreal
    f_tORSION,     // 171 Torsion
    f_tOSTRING,    // 172 Tostring
    fnToupper,     // 173 Toupper
    fnTr123,       // 174 Tr123
    fnTr321,       // 175 Tr321
    fnTrace,       // 176 Trace
    f_tRANS,       // 177 Trans
    f_tRANSFORM,   // 178 Transform
    fnTranspose,   // 179 Transpose
    f_tRIM,        // 180 Trim
    fnTurn,        // 181 Turn
    f_tYPE,        // 182 Type
    fnUnix,        // 183 Unix
    f_uNIQUE,      // 184 Unique
    fnValue,       // 185 Value
    f_vECTOR,      // 186 Vector
    f_vERSION,     // 187 Version
    f_vIEW,        // 188 View
    fnVolume,      // 189 Volume
    fnWarning,     // 190 Warning
    fnXyz,         // 191 Xyz
};

}  // namespace

int fnWrongArguments(const char* name, const char* help) {
  return wrer("[1754] wrong arguments in function %s. %s", name ? name : "", help ? help : "");
}

int vkfusw() {
  S_CMWD* w = sh->functionWord;
  if (!w) return 0;
  // The code is checked before its name is read: an out-of-range code has
  // none.
  unsigned int code = static_cast<unsigned int>(w->code);
  w->code = 0;
  w->real = 0.0;
  if (code >= VK_N_FUNCTIONS) {
    w->value = const_cast<char*>(sh->emptyText);
    return wrer("[1753] illegal function #%u", code);
  }
  w->value = sh->functionWords[code];
  return kFunctions[code](w);
}
