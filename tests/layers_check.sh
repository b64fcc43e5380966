#!/usr/bin/env bash
# Every folder is one layer of a stack; a source may include its own folder and
# the folders below it, never one above it nor another program's folder.
set -euo pipefail
cd "$(dirname "$0")/.."

stack="platform client common events playlist"
programs="player2 player ingest tmpl srv matte"

folders=()
for f in $stack $programs; do [ -d "$f" ] && folders+=("$f"); done

grep -rHn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]*/' "${folders[@]}" \
    --include='*.h' --include='*.cpp' --include='*.c' --include='*.inc' |
awk -v stack="$stack" -v programs="$programs" '
BEGIN {
    n = split(stack, s, " ")
    for (i = 1; i <= n; i++) rank[s[i]] = i
    m = split(programs, p, " ")
    for (i = 1; i <= m; i++) { rank[p[i]] = n + 1; program[p[i]] = 1 }
    bad = 0
}
{
    file = $0; sub(/:.*/, "", file)
    layer = file; sub(/\/.*/, "", layer)
    target = $0; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
    if (!(target in rank)) next # generated files and build-time tools
    if (rank[target] > rank[layer] || (rank[target] == rank[layer] && target != layer)) {
        printf "%s includes %s/, which is not below %s/\n", file, target, layer
        bad = 1
    }
}
END {
    if (!bad) print "layers: every include names its own folder or one below it"
    exit bad
}'
