#!/bin/sh
# Writes the expected PROSITE matches of the 100 entries of emboss-test's
# seq.dat: every PATTERN entry of emboss-test's prosite.dat scanned with
# EMBOSS fuzzpro, one "entry accession first last" line per match.
# Usage: make_fuzzpro_rows.sh > seqdat_fuzzpro.txt
set -e
data=/usr/share/EMBOSS/test
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk '/^AC/ { ac = $2; sub(";", "", ac) }
     /^PA/ { p = p substr($0, 6) }
     /^PA.*\.$/ { print ">" ac; print p; p = "" }' "$data/data/prosite.dat" > "$tmp/patterns"
fuzzpro -auto -sequence "swiss::$data/swiss/seq.dat" -pattern "@$tmp/patterns" \
        -rformat excel -outfile "$tmp/hits"
echo "# fuzzpro (EMBOSS) matches of $data/data/prosite.dat in $data/swiss/seq.dat"
awk -F '\t' '$1 != "SeqName" { split($6, p, ":"); print $1, p[1], $2, $3 }' "$tmp/hits"
