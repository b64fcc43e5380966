#!/usr/bin/env bash
# Every folder is one layer of a stack; a source may include its own folder and
# the folders below it, never one above it nor another program's folder.
set -euo pipefail
cd "$(dirname "$0")/.."

stack=(platform client common events playlist)
programs=(player2 player ingest tmpl srv matte)

rank() {
  local i
  for i in "${!stack[@]}"; do [ "${stack[$i]}" = "$1" ] && { echo "$i"; return; }; done
  for i in "${programs[@]}"; do [ "$i" = "$1" ] && { echo "${#stack[@]}"; return; }; done
  echo -1
}

bad=0
for layer in "${stack[@]}" "${programs[@]}"; do
  [ -d "$layer" ] || continue
  own=$(rank "$layer")
  while IFS=: read -r file _ text; do
    target=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' <<<"$text")
    [ -n "$target" ] || continue
    r=$(rank "$target")
    [ "$r" -ge 0 ] || continue # generated files and build-time tools
    if [ "$r" -gt "$own" ] || { [ "$r" -eq "$own" ] && [ "$target" != "$layer" ]; }; then
      echo "$file includes $target/, which is not below $layer/"
      bad=1
    fi
  done < <(grep -rn '#[[:space:]]*include[[:space:]]*"' "$layer" --include='*.h' --include='*.cpp' --include='*.c' --include='*.inc' || true)
done
[ "$bad" = 0 ] && echo "layers: every include names its own folder or one below it"
exit "$bad"
