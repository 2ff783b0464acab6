# The corpus the archive writers are measured on (sourced by bench/arc.sh
# and bench/lzh.sh): about 20 MB of text (this machine's C headers),
# binaries (its shared libraries) and the fifteen files of the legacy DOS
# archives (a DOS program, pictures, text). make_corpus DIR LEGACY_DIR
# fills DIR.
make_corpus() {
  local dir=$1 legacy=$2
  mkdir -p "$dir"
  (cd /usr/include && find . -name '*.h' -type f | LC_ALL=C sort | xargs cat 2>/dev/null || true) \
    | head -c 9000000 > "$dir/HEADERS.TXT" || true
  (find /usr/lib/x86_64-linux-gnu /usr/lib -maxdepth 1 -name '*.so*' -type f 2>/dev/null | LC_ALL=C sort \
    | xargs cat 2>/dev/null || true) | head -c 8000000 > "$dir/LIBS.BIN" || true
  if [ -f "$legacy/PKZ204E0.ZIP" ] && command -v unzip >/dev/null; then
    (cd "$dir" && unzip -q -o "$legacy/PKZ204E0.ZIP")
  fi
}

# enter_corpus DIR LEGACY_DIR: fills DIR and enters it, sets input to the
# corpus's size in bytes and says what it holds.
enter_corpus() {
  make_corpus "$1" "$2"
  cd "$1"
  input=$(cat ./* | wc -c)
  echo "corpus: $(ls | wc -l) files, $input bytes (C headers, shared libraries, the legacy DOS files)"
}
