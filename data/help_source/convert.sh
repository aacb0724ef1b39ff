#!/bin/sh
# Rebuilds the help file the program reads (Shift-JIS, CR LF) from its
# UTF-8 source. Run from anywhere; writes data/ZEF_JQ.HLP.
set -e
here=$(dirname "$0")
iconv -f UTF-8 -t CP932 "$here/ZEF_JQ.HLP.txt" | sed 's/$/\r/' > "$here/../ZEF_JQ.HLP"
