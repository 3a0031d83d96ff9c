#!/bin/sh
# Writes sample_dnaseq1_getorf.txt: the open reading frames EMBOSS getorf
# finds (-find 1 -minsize 90: ATG to stop, at least 30 residues) in
# t-coffee's sample_dnaseq1.fasta, only those that end in a stop codon
# (getorf also reports frames running off the sequence), one a line:
# entry, lower and upper base position, strand (1 or -1), residues.
set -e
in=/usr/share/doc/t-coffee/examples/sample_dnaseq1.fasta
tmp=$(mktemp -d)
getorf -sequence "$in" -find 1 -minsize 90 -outseq "$tmp/orf.fa" -auto
/usr/bin/python3 - "$in" "$tmp/orf.fa" <<'PY' > sample_dnaseq1_getorf.txt
import re, sys
from Bio import SeqIO
from Bio.Seq import Seq
seqs = {r.id.split('|')[-1]: str(r.seq).upper() for r in SeqIO.parse(sys.argv[1], 'fasta')}
for r in SeqIO.parse(sys.argv[2], 'fasta'):
    m = re.match(r'(\S+)_\d+ \[(\d+) - (\d+)\]( \(REVERSE SENSE\))?', r.description)
    entry, a, b, rev = m.group(1), int(m.group(2)), int(m.group(3)), bool(m.group(4))
    s = seqs[entry]
    if not rev:
        stop = s[b:b + 3]
        left, right, strand = a, b, 1
    else:
        stop = str(Seq(s[b - 4:b - 1]).reverse_complement()) if b >= 4 else ''
        left, right, strand = b, a, -1
    if stop in ('TAA', 'TAG', 'TGA'):
        print(entry, left, right, strand, str(r.seq))
PY
rm -r "$tmp"
