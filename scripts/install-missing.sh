#!/usr/bin/env bash
# Installs those of the named Debian packages that are not installed yet, with sudo when
# not root. Usage: scripts/install-missing.sh WHO PACKAGE... (WHO starts the message).
set -euo pipefail
who="$1"; shift
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "$who: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Other installs may hold dpkg's lock for a while: wait for it. The package lists are
# fetched again only when they do not know a package yet.
install=("${sudo_cmd[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=600
         --no-install-recommends "${missing[@]}")
if ! "${install[@]}"; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${install[@]}"
fi
