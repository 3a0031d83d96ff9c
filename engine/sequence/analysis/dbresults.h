// The results stage of the database search: the hit list a scan filled
// turned into the result table, the three report files, the screen listing
// and i_out, after the optional re-estimation of the probabilities from the
// scores of this very search.
#ifndef VKB_ENGINE_SEQUENCE_ANALYSIS_DBRESULTS_H
#define VKB_ENGINE_SEQUENCE_ANALYSIS_DBRESULTS_H

struct S_SQDB;

// The molecule-type filter of the hits.
enum {
  DBRES_ANY = 0,      // no filter
  DBRES_PROTEIN = 1,  // drop hits whose header holds "mol:n"
  DBRES_NUCLEIC = 2   // drop hits whose header holds "mol:protein"
};

// Turns the hits (nnhits of hits, queries seli / pafida_nse) of the scan
// routine (DBSCAN_PROFILE, DBSCAN_EXACT or DBSCAN_PATTERN) over the opened
// database db into results: the table named table, the report files
// output.seq, output_.seq and output.tab when output is neither null nor
// empty, the screen listing, i_out and the closing information line. R is
// the probability threshold. The hits' texts are freed on every path.
// 1; 0 after the general search error (reported with its code) or [1334].
int dbsearchResults(S_SQDB& db, int routine, double R, const char* output, const char* table, int filter);

#endif
