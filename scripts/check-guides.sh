#!/usr/bin/env bash
# Every code block of the guides (docs/*.md) is a file under examples/, or a region of one,
# that CI builds and runs (scripts/check-install.sh). Each block follows a line
#   <!-- example: examples/PATH -->          the whole file
#   <!-- example: examples/PATH#NAME -->     the lines between "[NAME]" and "[NAME end]",
#                                            without their common indentation
# and must be exactly that text. A block without such a line fails the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

# The expected text of one example reference, on stdout.
expected() {
  local path=${1%%#*} region=
  [[ $1 == *"#"* ]] && region=${1#*#}
  [ -f "$root/$path" ] || { echo "no file $path" >&2; return 1; }
  if [ -z "$region" ]; then
    cat "$root/$path"
    return 0
  fi
  awk -v open="[$region]" -v close_="[$region end]" '
    index($0, close_) { inside = 0; done = 1 }
    inside { lines[++n] = $0 }
    index($0, open) && !done { inside = 1; found = 1 }
    END {
      if (!found || !done) { print "no region " open " in " FILENAME > "/dev/stderr"; exit 1 }
      indent = -1
      for (i = 1; i <= n; ++i) {
        if (lines[i] ~ /^[ \t]*$/) continue
        match(lines[i], /^ */)
        if (indent < 0 || RLENGTH < indent) indent = RLENGTH
      }
      for (i = 1; i <= n; ++i) print (indent > 0 ? substr(lines[i], indent + 1) : lines[i])
    }' "$root/$path"
}

for guide in "$root"/docs/*.md; do
  name=$(basename "$guide")
  rm -f "$tmp"/block.*
  # Splits the guide into block.N (the text, fence indentation removed) and block.N.ref.
  if ! awk -v dir="$tmp" -v guide="$name" '
    /^<!-- example: [^ ]+ -->$/ { ref = $3; next }
    /^ *```/ {
      if (!inblock) {
        inblock = 1; ++n; out = dir "/block." n
        match($0, /^ */); indent = RLENGTH
        if (ref == "") { printf "%s:%d: code block names no example\n", guide, NR > "/dev/stderr"; bad = 1 }
        print ref > (out ".ref"); close(out ".ref"); printf "" > out
        ref = ""
      } else {
        inblock = 0; close(out)
      }
      next
    }
    inblock { print substr($0, 1, indent) ~ /^ *$/ ? substr($0, indent + 1) : $0 > out }
    END { exit bad }' "$guide"; then
    status=1
  fi
  for ref_file in "$tmp"/block.*.ref; do
    [ -e "$ref_file" ] || continue
    ref=$(cat "$ref_file")
    [ -n "$ref" ] || continue
    block=${ref_file%.ref}
    if ! expected "$ref" >"$tmp/expected"; then
      echo "$name: $ref cannot be read" >&2
      status=1
    elif ! diff -u "$tmp/expected" "$block" >"$tmp/diff"; then
      echo "$name: the block showing $ref differs from the file:" >&2
      cat "$tmp/diff" >&2
      status=1
    fi
  done
done
exit $status
