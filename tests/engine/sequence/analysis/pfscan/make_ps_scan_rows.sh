#!/bin/sh
# Writes the expected generalized-profile matches of the 100 entries of
# emboss-test's seq.dat: the MATRIX entries of emboss-test's prosite.dat
# scanned with pftools' ps_scan.pl (profiles only, cut-off level 0), one
# "entry accession first last raw normalised" line per match.
# Usage: make_ps_scan_rows.sh > seqdat_ps_scan.txt
set -e
data=/usr/share/EMBOSS/test
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seqret -auto -sequence "swiss::$data/swiss/seq.dat" -outseq "$tmp/seq.fa" -osformat fasta
ps_scan.pl -m -l 0 -d "$data/data/prosite.dat" -o pff "$tmp/seq.fa" > "$tmp/hits"
echo "# ps_scan.pl (pftools) profile matches of $data/data/prosite.dat in $data/swiss/seq.dat"
awk -F '\t' '{ print $1, $4, $2, $3, $7, $8 }' "$tmp/hits"
