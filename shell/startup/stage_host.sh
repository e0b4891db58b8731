#!/usr/bin/env bash
# Makes the installed host folder beside the executable, as links into the work
# tree:  stage_host.sh <host folder> <repository root> <node program>
set -euo pipefail
host=$1 root=$2 node=${3:-}
mkdir -p "$host"
link() { # link <target> <name>: a link when the target exists, else nothing
  if [ -e "$1" ]; then
    if [ -d "$host/$2" ] && [ ! -L "$host/$2" ]; then rmdir "$host/$2" 2>/dev/null || true; fi
    ln -sfn "$1" "$host/$2"
  else
    [ -L "$host/$2" ] && rm -f "$host/$2"
  fi
  return 0
}
[ -n "$node" ] && link "$node" node
link "$root/services/host/dist" dist
link "$root/services/host/workflows" workflows
link "$root/node_modules" node_modules
# The host expects a workflow folder even before there are workflows.
[ -e "$host/workflows" ] || mkdir "$host/workflows"
