# Shared by scripts/ci-package.sh and scripts/ci-windows.sh, which source
# it: converts every golden capture in tests/golden/*/ with a listprep
# built or packaged elsewhere and compares the listing and the console byte
# for byte (with the options, exit status and messages the golden
# directory gives in "options", "status" and "errors"), then runs again over the listing just written, which must be
# replaced.  Each golden capture is converted to the other formats too
# (files.bbs, newlist.csv, newlist.jsonl, as --list=formats names them).
#
# The sourcing script defines:
#   run DIR ARG...   runs its listprep with ARGs in DIR, standard output into
#                    $scratch/out, standard error into $scratch/err, exit
#                    status into $status;
#   console FILE     prints the console text expected for the golden console
#                    FILE (as it is, or with the line ends a platform adds);
#   fail MESSAGE...  counts and shows a failed check;
# and sets $scratch to a scratch directory.  check_golden_captures sets
# $golden_cases to the number of captures checked.

check_golden_captures() {
  golden_cases=0
  for golden in tests/golden/*/; do
    [ -f "$golden/capture" ] || continue
    golden_cases=$((golden_cases + 1))
    label=golden/$(basename "$golden")
    work="$scratch/golden-$(basename "$golden")"
    mkdir "$work"
    cp "$golden/capture" "$work/"
    expected=$(cat "$golden/status")
    options=""
    [ ! -f "$golden/options" ] || options=$(cat "$golden/options")
    # shellcheck disable=SC2086  # options are words
    run "$work" $options capture
    [ "$status" -eq "$expected" ] || fail "$label: exit status $status"
    cmp -s "$work/newlist.dat" "$golden/newlist.dat" ||
      fail "$label: newlist.dat differs"
    console "$golden/console" | cmp -s - "$scratch/out" ||
      fail "$label: console differs"
    if [ -f "$golden/errors" ]; then
      console "$golden/errors" | cmp -s - "$scratch/err" ||
        fail "$label: messages: $(cat "$scratch/err")"
    else
      [ ! -s "$scratch/err" ] || fail "$label: messages: $(cat "$scratch/err")"
    fi
    # Again over the listing just written: it is replaced, not kept.
    printf 'old listing\r\n' >"$work/newlist.dat"
    # shellcheck disable=SC2086
    run "$work" $options capture
    [ "$status" -eq "$expected" ] || fail "$label: second run, exit status $status"
    cmp -s "$work/newlist.dat" "$golden/newlist.dat" ||
      fail "$label: second run did not replace newlist.dat"
    [ "$(ls "$work" | tr '\n' ' ')" = "capture newlist.dat " ] ||
      fail "$label: files left behind: $(ls "$work" | tr '\n' ' ')"
  done
  [ "$golden_cases" -gt 0 ] || fail "no golden capture found"
  check_golden_formats
}

# Converts each golden capture to every other format (but the SQLite
# catalogue, a database that holds the time it was written), into the
# format's default file: the formats and their files are the ones the listprep
# under test lists (--list=formats: name, file and help, tab-separated; a
# Windows console adds a CR to each line).
check_golden_formats() {
  run "$scratch" --list=formats
  [ "$status" -eq 0 ] || fail "--list=formats: exit status $status"
  formats=$(tr -d '\r' <"$scratch/out" | cut -f 1,2 | tr '\t' ':' |
    grep -v -e '^listing:' -e '^sqlite:' || true)
  [ -n "$formats" ] || fail "--list=formats lists no formats"
  for golden in tests/golden/*/; do
    [ -f "$golden/capture" ] || continue
    for format in $formats; do
      file=${format#*:}
      format=${format%%:*}
      [ -f "$golden/$file" ] || fail "golden/$(basename "$golden"): no $file"
      label=golden/$(basename "$golden")/$format
      work="$scratch/golden-$(basename "$golden")-$format"
      mkdir "$work"
      cp "$golden/capture" "$work/"
      options=""
      [ ! -f "$golden/options" ] || options=$(cat "$golden/options")
      # shellcheck disable=SC2086  # options are words
      run "$work" $options -f "$format" capture
      [ "$status" -eq "$(cat "$golden/status")" ] ||
        fail "$label: exit status $status"
      cmp -s "$work/$file" "$golden/$file" || fail "$label: $file differs"
      console "$golden/console" | cmp -s - "$scratch/out" ||
        fail "$label: console differs"
      [ "$(ls "$work" | tr '\n' ' ')" = "capture $file " ] ||
        fail "$label: files: $(ls "$work" | tr '\n' ' ')"
    done
  done
}
