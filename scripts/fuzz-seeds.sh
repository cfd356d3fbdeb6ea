#!/usr/bin/env bash
# Writes the seed inputs of the results-reader and generate-options fuzz
# targets into fuzz/corpus: results files written by the program (scripted
# passes in a scratch directory) and by `niwelak-tool generate --format wyn`,
# damaged copies of them, and command lines of `generate`.  Run it after a
# change to the layout of the results file or to the options of generate,
# then commit the seeds that changed.
#
#   scripts/fuzz-seeds.sh [BUILD]      BUILD defaults to build
set -euo pipefail
export LC_ALL=C  # the seeds are bytes, some of them binary
cd "$(dirname "$0")/.."

build="${1:-build}"
program="$PWD/$build/bin/niwelak"
tool="$PWD/$build/bin/niwelak-tool"
for binary in "$program" "$tool"; do
  [ -x "$binary" ] || { echo "fuzz-seeds: $binary is not built (make build)" >&2; exit 1; }
done

reader="$PWD/fuzz/corpus/results_reader_fuzz"
options="$PWD/fuzz/corpus/generate_options_fuzz"
mkdir -p "$reader" "$options"
rm -f "$reader"/seed-* "$options"/seed-*
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# One pass or more of the program, answers one a line.
program_file() {
  local name="$1"
  shift
  mkdir "$scratch/$name"
  (cd "$scratch/$name" && printf '%s\r\n' "$@" | "$program" >/dev/null 2>&1)
  cp "$scratch/$name/NIWZBIOR.WYN" "$reader/seed-$name.wyn"
}
program_file program-filtered 0 1 1 0.1 1 0 0 1 6 0 0 0 1
program_file program-unfiltered 0 0 1 0 0 1 6 0 0 0 1
program_file program-ist2 2 1 0 0 1 6 0 0 0 1
program_file program-two-passes 0 1 1 0.1 1 0 0 2 33 0 0 0 0 2 1 0 0 1 6 0 0 0 1

generated() {
  local name="$1"
  shift
  "$tool" generate --format wyn --seed 16 "$@" >"$reader/seed-$name.wyn" 2>/dev/null
}
generated generate-class6 --class 6 --points 16
generated generate-tyre-two-realizations --class 4 --points 12 --tyre 0.1 --realizations 2 --band 0.25,1
generated generate-iso-one-track --iso8608 C --points 10 --tracks 1 --band 0.25,1
generated generate-explicit-three-tracks --we 2.5 --gwm0 1e-5 --points 8 --tracks 3 --step 0.5 --band 1.1,4

# Damaged copies of the small ones: the reader must name what is wrong.
small="$reader/seed-generate-class6.wyn"
lines=$(wc -l <"$small")
profile=$(($(grep -n -m1 'odcieta XOD' "$small" | cut -d: -f1) + 2))  # the first node
damage() {
  local name="$1"
  shift
  "$@" <"$small" >"$reader/seed-damaged-$name.wyn"
}
height() { echo "$(($1 + profile))s/^\\(.\\{16\\}\\).\\{15\\}/\\1$2/"; }
# A height, a step and a count that did not fit their fields, and signs for
# infinities and NaN.
damage asterisks sed -e "$(height 1 '***************')" -e '/DEX =/s/=.\{13\}/=*************/'
damage infinities sed -e "$(height 2 '+++++++++++++++')" -e "$(height 3 '---------------')" \
  -e "$(height 4 '???????????????')"
damage count-as-asterisks sed -e '1s/^\(.\{23\}\).\{6\}/\1******/'
damage cut-in-profile head -c 2500
damage cut-in-summary head -n 70
damage lost-closing-line head -n $((lines - 1))
damage lf-only tr -d '\r'
damage garbage-after sh -c 'cat; printf "not a block\r\n"'
damage blank-lines-after sh -c 'cat; printf "\r\n   \r\n\n"'
damage changed-literal sed -e 's/TABLICA/TABLICE/'
damage longer-line sed -e '2s/\r$/ 1\r/'
damage control-characters sed -e "$((profile + 5))s/^.*\$/\x01\x02\xff/"
printf '        0.00000000000  999999         0.10000000100\r\n' >"$reader/seed-damaged-huge-count.wyn"
cat "$small" "$small" | tr -d '\r' >"$reader/seed-damaged-two-lf-only.wyn"
# The tests' hand-written file (a pass with IST = 2 and fields of
# asterisks), and the same with IST itself unreadable, which leaves the
# following lines to tell whether the statistical parts are there.
fixture="$PWD/tests/tool/fixtures/two_blocks.wyn"
cp "$fixture" "$reader/seed-fixture-two-blocks.wyn"
sed -e 's/^ IST    =.\{5\}/ IST    =*****/' "$fixture" >"$reader/seed-damaged-ist-asterisks.wyn"

# Command lines of generate, arguments separated by NUL bytes; \x01 and a
# byte name an option by its place among the declared ones.
args() {
  local name="$1"
  shift
  printf '%s\0' "$@" | head -c -1 >"$options/seed-$name"
}
args class --class 6 --points 100
args iso-length --iso8608 C --length 250 --step 0.05
args explicit --we 2 --gwm0 1e-6 --band 0.5,50 --tracks 4 --track-spacing 0.5
args everything --class 4 --tyre 0.1 --coherence 0 --seed 42 --realizations 3 --jobs 2 --format wyn -o road.wyn
args help --help
args unknown-class --class 99
args negative-points --points -1
args points-overflow --points 18446744073709551616
args band-reversed --class 6 --band 100,0.1
args band-no-line --class 6 --points 4 --band 0.1,0.15
args length-and-points --class 6 --length 10 --points 10
args huge-length --class 6 --length 1e300 --step 1e-300
args many-jobs --class 6 --points 2 --band 0.1,0.3 --realizations 1000000 --jobs 4000000000
args tracks-limit --class 6 --tracks 10001
args negative-spacing --class 6 --track-spacing -0.5 --tyre -1 --coherence -0.2
args beyond-memory --class 6 --points 1073741824 --tracks 10000
args we-alone --we 2
args named-options $'\x01\x01' 6 $'\x01\x05' 64 $'\x01\x07' 3
args not-periodic-length --level 28 --no-periodic --length 7

# The spectral options at the edges of the doubles: \x02 and the eight
# bytes of a number, \x03 and the sixteen of a band (NUL bytes among them).
python3 - "$options" <<'SEEDS'
import math, struct, sys
def one(x): return b"\x02" + struct.pack("<d", x)
def band(a, b): return b"\x03" + struct.pack("<dd", a, b)
edges = {"nan": math.nan, "inf": math.inf, "subnormal": 5e-324, "tiny": 1e-300, "huge": 1e300, "largest": 1.7976931348623157e308}
seeds = {}
for name, x in edges.items():
    seeds["tyre-" + name] = [b"--class", b"6", b"--tyre", one(x)]
    seeds["step-" + name] = [b"--class", b"6", b"--step", one(x), b"--tyre", b"0.1"]
    seeds["coherence-" + name] = [b"--class", b"6", b"--coherence", one(x), b"--spacing", one(x)]
    seeds["we-" + name] = [b"--we", one(x), b"--gwm0", b"1e-5", b"--tyre", b"0.1"]
    seeds["level-" + name] = [b"--level", one(x), b"--tyre", b"1e6"]
    seeds["band-to-" + name] = [b"--class", b"6", b"--band", band(0.1, x), b"--tyre", b"0.1"]
    seeds["band-from-" + name] = [b"--class", b"6", b"--band", band(x, 100.0)]
seeds["tyre-1e307"] = [b"--class", b"6", b"--tyre", b"1e307"]
seeds["band-widest"] = [b"--class", b"6", b"--band", band(5e-324, 1.7976931348623157e308), b"--tyre", one(1e307)]
for name, words in seeds.items():
    with open(f"{sys.argv[1]}/seed-spectral-{name}", "wb") as f:
        f.write(b"\0".join(words))
SEEDS

# Every other kind of file the tool reads, as generate writes it: small
# roads in each format, one with a lead-in that does not repeat, one of two
# realizations, and damaged copies whose claimed sizes the data do not hold.
roads="$PWD/fuzz/corpus/road_input_fuzz"
mkdir -p "$roads"
rm -f "$roads"/seed-*
# Run by its name from the corpus itself, so that the command line each
# file records names no directory of this machine.
road() {
  local name="$1"
  shift
  (cd "$roads" && PATH="$(dirname "$tool"):$PATH" niwelak-tool generate --class 6 --seed 16 --band 0.3,1 "$@" \
    -o "seed-$name" 2>/dev/null)
}
road npy.npy --format npy --points 32
road npy-one-track.npy --format npy --points 16 --tracks 1
road npy-lead-in-not-periodic.npy --format npy --points 24 --lead-in 0.8 --no-periodic
road npy-two-realizations.npy --format npy --points 16 --realizations 2
road crg-text.crg --format crg --points 32
road crg-double-text.crg --format crg --double --points 16
road crg-binary.crg --format crg --binary --points 32
road crg-binary-double.crg --format crg --binary --double --points 16
road crg-lead-in-not-periodic.crg --format crg --binary --points 24 --lead-in 0.8 --no-periodic
road csv.csv --points 32
road csv-lead-in-not-periodic.csv --points 24 --lead-in 0.8 --no-periodic
road csv-two-realizations.csv --points 16 --realizations 2
# A shape, an end of the road and a count that the data do not hold, a
# float32 array of the other byte order, a missing height, and provenance
# that is not JSON.
npy="$roads/seed-npy.npy"
sed -e 's/(1, 2, 32)/(99999999)/' "$npy" >"$roads/seed-damaged-npy-huge-shape.npy"
sed -e "s/'<f8'/'>f4'/" -e 's/(1, 2, 32)/(1, 4, 32)/' "$npy" >"$roads/seed-damaged-npy-float32.npy"
sed -e 's/provenance={"/provenance={,/' "$npy" >"$roads/seed-damaged-npy-provenance.npy"
sed -e 's/^\(REFERENCE_LINE_END_U *= *\).*/\11e14/' "$roads/seed-crg-binary.crg" >"$roads/seed-damaged-crg-huge-end.crg"
head -c -100 "$roads/seed-crg-binary-double.crg" >"$roads/seed-damaged-crg-cut.crg"
awk 'data && !done { $0 = " *missing*" substr($0, 11); done = 1 } /^\$\$\$\$/ { data = 1 } { print }' \
  "$roads/seed-crg-text.crg" >"$roads/seed-damaged-crg-missing.crg"
# The CSV that takes the most memory for its size: many columns of
# one-digit heights, one row more than a power of two.
awk 'BEGIN { printf "x_m"; for (c = 1; c <= 100; ++c) printf ",t%d_m", c; print ""
             for (r = 0; r <= 16; ++r) { printf "%d", r; for (c = 1; c <= 100; ++c) printf ",1"; print "" } }' \
  >"$roads/seed-wide-one-digit-heights.csv"

echo "fuzz-seeds: $(ls "$reader" | grep -c '^seed-') results files, $(ls "$options" | grep -c '^seed-') command lines," \
  "$(ls "$roads" | grep -c '^seed-') road files"
