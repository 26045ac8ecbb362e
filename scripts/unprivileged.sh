#!/usr/bin/env bash
# Runs a test binary as an unprivileged user when started as root (which is how CI runs),
# for the tests that root would pass by ignoring permission bits and so skip.
# Usage: scripts/unprivileged.sh BINARY [ARGS...]
# Not root: exits 77, skipped, because the tests already ran as this user.
set -euo pipefail
binary="$1"; shift
if [ "$(id -u)" -ne 0 ]; then
  echo "not root: $(basename "$binary") already runs as $(id -un)"
  exit 77
fi
if ! command -v setpriv >/dev/null; then
  echo "riverpop: setpriv (util-linux) is needed to run tests as an unprivileged user" >&2
  exit 1
fi
# nobody and nogroup, present in every Debian base system.
uid=65534 gid=65534
as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups --)
scratch="$(mktemp -d --tmpdir riverpop-unprivileged-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
# A copy that the user can read and run, wherever the build tree is and whatever its
# modes; an unreadable binary would also leave the process undumpable, which the leak
# checker cannot work in.
copy="$scratch/$(basename "$binary")"
install -m 0755 "$binary" "$copy"
chown -R "$uid:$gid" "$scratch"
chmod 0755 "$scratch"
if ! "${as_user[@]}" test -x "$copy"; then
  echo "riverpop: user $uid cannot run $copy (is $(dirname "$scratch") private or" \
    "mounted noexec? set TMPDIR to another folder)" >&2
  exit 1
fi
cd "$scratch"
status=0
HOME="$scratch" TMPDIR="$scratch" "${as_user[@]}" "$copy" "$@" || status=$?
exit "$status"
