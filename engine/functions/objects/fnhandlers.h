// The handlers and inline computations that the dispatcher's code table
// reaches: each takes the function word, stores the result in it and
// returns 1, or reports and returns 0.
#ifndef VKB_ENGINE_FUNCTIONS_OBJECTS_FNHANDLERS_H
#define VKB_ENGINE_FUNCTIONS_OBJECTS_FNHANDLERS_H

struct S_CMWD;

// Elementary mathematics, computed inline (elemmath.cpp).
int fnSin(S_CMWD* w);
int fnCos(S_CMWD* w);
int fnTan(S_CMWD* w);
int fnAsin(S_CMWD* w);
int fnAcos(S_CMWD* w);
int fnAtan(S_CMWD* w);
int fnAtan2(S_CMWD* w);
int fnSinh(S_CMWD* w);
int fnCosh(S_CMWD* w);
int fnTanh(S_CMWD* w);
int fnAsinh(S_CMWD* w);
int fnAcosh(S_CMWD* w);
int fnAtanh(S_CMWD* w);
int fnExp(S_CMWD* w);
int fnSqrt(S_CMWD* w);
int fnCeil(S_CMWD* w);
int fnFloor(S_CMWD* w);
int fnRemainder(S_CMWD* w);
int fnSign(S_CMWD* w);
int fnPi(S_CMWD* w);
int fnBoltzmann(S_CMWD* w);

// Counting (fnof.cpp), positions (findex.cpp) and names (fname.cpp).
int f_nOF(S_CMWD* w);
int f_iNDEX(S_CMWD* w);
int f_nAME(S_CMWD* w);

// File names and paths (fpaths.cpp).
int f_eXTENSION(S_CMWD* w);
int f_pATH(S_CMWD* w);

// Existence and lengths (fexist.cpp).
int f_eXIST(S_CMWD* w);
int f_lENGTH(S_CMWD* w);
int f_pROPERTY(S_CMWD* w);

// Texts of values and amounts (ftext.cpp).
int f_tOSTRING(S_CMWD* w);
int f_mONEY(S_CMWD* w);

// Element-wise mathematics (felemwise.cpp).
int f_aBS(S_CMWD* w);
int f_lOG(S_CMWD* w);
int f_pOWER(S_CMWD* w);
int f_mOD(S_CMWD* w);

// Files (ffile.cpp) and kinds (ftype.cpp).
int f_fILE(S_CMWD* w);
int f_tYPE(S_CMWD* w);

// The session, process, flags, environment, files and conversions,
// computed inline (fsystem.cpp).
int fnTime(S_CMWD* w);
int fnIproc(S_CMWD* w);
int fnInterrupt(S_CMWD* w);
int fnWarning(S_CMWD* w);
int fnExistenv(S_CMWD* w);
// Find: rows, sequences, database records, pattern labels, nearest
// elements (ffind.cpp).
int f_fIND(S_CMWD* w);
// String (engine/functions/text/fstring.cpp).
int f_sTRING(S_CMWD* w);
// Sarray (engine/functions/text/fsarray.cpp).
int f_sARRAY(S_CMWD* w);
// Split (engine/functions/text/fsplit.cpp).
int f_sPLIT(S_CMWD* w);
// Toreal, Tointeger and Real (engine/functions/text/fconvert.cpp).
int f_tOREAL(S_CMWD* w);
int f_tOINTEGER(S_CMWD* w);
int f_rEAL(S_CMWD* w);
// Replace and Match (engine/functions/text/freplace.cpp).
int f_rEPLACE(S_CMWD* w);
int f_mATCH(S_CMWD* w);
int fnNewer(S_CMWD* w);
int fnUnix(S_CMWD* w);
int fnInteger(S_CMWD* w);
int fnLogical(S_CMWD* w);

// Selections (fselect.cpp, fselectfn.cpp), atom and residue properties
// (fprops.cpp) and coordinates (fcoords.cpp), computed inline, and the
// molecule selection handler.
int fnObj(S_CMWD* w);
int fnRes(S_CMWD* w);
int fnNext(S_CMWD* w);
int fnAcc(S_CMWD* w);
int fnSelect(S_CMWD* w);
int f_mOL(S_CMWD* w);
int fnBfactor(S_CMWD* w);
int fnOccupancy(S_CMWD* w);
int fnCharge(S_CMWD* w);
int fnRadius(S_CMWD* w);
int fnPotential(S_CMWD* w);
int fnHeader(S_CMWD* w);
int fnValue(S_CMWD* w);
int fnXyz(S_CMWD* w);

// The weighted position profile of an alignment (fprofile.cpp).
int f_pROFILE(S_CMWD* w);

// Parrays of typed items, under the names Parray and Chemical (fparray.cpp).
int f_pARRAY(S_CMWD* w);

// Fingerprints, descriptors and sequence vectors (fdescriptor.cpp).
int f_dESCRIPTOR(S_CMWD* w);
// Smiles, Formula and Ring of chemicals and selections (fchemtext.cpp).
int f_sMILES(S_CMWD* w);
int f_fORMULA(S_CMWD* w);
int f_rING(S_CMWD* w);

// ==== space groups (fsymgroup.cpp) ====
// Symgroup and the group forms of Transform.
int f_sYMGROUP(S_CMWD* w);
int f_tRANSFORM(S_CMWD* w);
// ==== end space groups ====

// Tables of texts, values, sequences, the model and the shell (ftable.cpp);
// fields of texts and of the model (ffield.cpp); collections
// (fcollection.cpp); descriptive texts and expressions (fnamex.cpp).
int f_tABLE(S_CMWD* w);
int f_fIELD(S_CMWD* w);
int f_cOLLECTION(S_CMWD* w);
int f_nAMEX(S_CMWD* w);
int f_eVAL(S_CMWD* w);

// Matrices, statistics and volumes, computed inline (fmatstat.cpp).
int fnDet(S_CMWD* w);
int fnTrace(S_CMWD* w);
int fnTranspose(S_CMWD* w);
int fnTensor(S_CMWD* w);
int fnEigen(S_CMWD* w);
int fnDisgeo(S_CMWD* w);
int fnCorr(S_CMWD* w);
int fnDistribution(S_CMWD* w);
int fnVolume(S_CMWD* w);
// Rotations and homogeneous forms (frot.cpp).
int f_rOT(S_CMWD* w);
int f_aUGMENT(S_CMWD* w);
// Bounding boxes, spheres and gradients (fbox.cpp).
int f_bOX(S_CMWD* w);
int f_sPHERE_(S_CMWD* w);
int f_gRADIENT(S_CMWD* w);
// Structure deviations (fsrmsd.cpp) and contact differences (fcad.cpp).
int f_sRMSD(S_CMWD* w);
int f_cAD(S_CMWD* w);
// Residues at alignment gaps and per-residue groups (fgroup.cpp).
int f_iNSERTION(S_CMWD* w);
int f_dELETION(S_CMWD* w);
int f_gROUP(S_CMWD* w);
// A value asked of the user (fask.cpp).
int f_aSK(S_CMWD* w);

// Melting temperature of an oligonucleotide and the other sequence and
// text functions, computed inline (fseqtext.cpp).
int fnTemperature(S_CMWD* w);
int fnConsensus(S_CMWD* w);
int fnAlignWl(S_CMWD* w);
int fnReference(S_CMWD* w);
int fnTurn(S_CMWD* w);
int fnTr123(S_CMWD* w);
int fnTr321(S_CMWD* w);
int fnTolower(S_CMWD* w);
int fnToupper(S_CMWD* w);
int fnIndexx(S_CMWD* w);
int fnNotInList(S_CMWD* w);
// The three-letter name of a residue code, "xxx" for a code no residue
// type has (fseqtext.cpp).
const char* residueName3(char code);
// Align (falign.cpp) and VekSequence (fveksequence.cpp).
int f_aLIGN(S_CMWD* w);
int f_vEKsEQUENCE(S_CMWD* w);
// Secondary-structure texts of selections, sequences and plain texts
// (fsstructure.cpp).
int f_sSTRUCTURE(S_CMWD* w);
// Sequences of selections, texts, alignments, profiles and probabilities
// (fsequence.cpp).
int f_sEQUENCE(S_CMWD* w);
// Patterns of consensus texts and alignments, and sites (fpattern.cpp).
int f_pATTERN(S_CMWD* w);
int f_sITE(S_CMWD* w);
// Probabilities of patterns, scores and alignments (fprobability.cpp).
int f_pROBABILITY(S_CMWD* w);
// Boxes and unit cells cut from maps (fmap.cpp).
int f_mAP(S_CMWD* w);
// Predictions of models (fpredict.cpp).
int f_pREDICT(S_CMWD* w);

// Array builders, norms, extremes, sums, random draws and unique values
// (farray.cpp, fnorm.cpp, fextreme.cpp, fsum.cpp, frandom.cpp, funique.cpp),
// sorting and shuffling (fsort.cpp), integer arrays (fiarray.cpp) and
// statistics of arrays (fstats.cpp).
int f_rARRAY(S_CMWD* w);
int f_aRRAY(S_CMWD* w);
int f_vECTOR(S_CMWD* w);
int f_nORM(S_CMWD* w);
int f_nORMALIZE(S_CMWD* w);
int f_mAX(S_CMWD* w);
int f_mIN(S_CMWD* w);
int f_sUM(S_CMWD* w);
int f_rANDOM(S_CMWD* w);
int f_uNIQUE(S_CMWD* w);
int f_sORT(S_CMWD* w);
int f_sHUFFLE(S_CMWD* w);
int f_iARRAY(S_CMWD* w);
int f_mEAN(S_CMWD* w);
int f_cOUNT(S_CMWD* w);
int f_iNTEGRAL(S_CMWD* w);
int f_hISTOGRAM(S_CMWD* w);

// Equations, fits, environment, dates, versions and messages
// (engine/functions/text/fsolve.cpp, flinfit.cpp, fdate.cpp,
// fversion.cpp, fgetenv.cpp, fsmooth.cpp, ftrim.cpp, fcontour.cpp).
int f_sOLVElINEAR(S_CMWD* w);
int f_sOLVEqUADRATIC(S_CMWD* w);
int f_sOLVEcUBIC(S_CMWD* w);
int f_cUBICrOOT(S_CMWD* w);
int f_lINEARfIT(S_CMWD* w);
int f_dATE(S_CMWD* w);
int f_vERSION(S_CMWD* w);
int f_eRROR(S_CMWD* w);
int f_iNFO(S_CMWD* w);
int f_gETENV(S_CMWD* w);
int f_pUTENV(S_CMWD* w);
int f_gETARG(S_CMWD* w);
int f_pUTARG(S_CMWD* w);
int f_sMOOTH(S_CMWD* w);
int f_lAPLACIAN(S_CMWD* w);
int f_tRIM(S_CMWD* w);
int f_cONTOUR(S_CMWD* w);

// ==== geometry of molecular objects ====
// Angle and Torsion (fangle.cpp).
int f_aNGLE(S_CMWD* w);
int f_tORSION(S_CMWD* w);
// Axis and Trans (faxis.cpp).
int f_aXIS(S_CMWD* w);
int f_tRANS(S_CMWD* w);
// Rmsd, Mass and Moment (fmass.cpp).
int f_rMSD(S_CMWD* w);
int f_mASS(S_CMWD* w);
int f_mOMENT(S_CMWD* w);
// Link (flink.cpp).
int f_lINK(S_CMWD* w);
// Label (flabel.cpp).
int f_lABEL(S_CMWD* w);
// Atom and Area (fatom.cpp).
int f_aTOM(S_CMWD* w);
int f_aREA(S_CMWD* w);
// ==== end geometry ====

#endif
