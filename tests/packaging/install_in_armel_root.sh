#!/bin/sh
# install_in_armel_root.sh ARMEL_PACKAGE ARMHF_PACKAGE
# A Debian armel system's dpkg installs the armel package: Debian's own
# armel dpkg, run under qemu-arm, over a root whose dpkg database it keeps
# (its architecture is armel, as it was built). The installed program then
# runs on an emulated ARM926, armel's oldest core, and ARM1176, the package is removed without a trace, and
# the same dpkg refuses the armhf package, as an armel system does.
#
# The root holds dpkg and the libraries it loads, unpacked from Debian's
# armel packages, about 4.5 MB that apt-get download fetches: the build
# machine needs `dpkg --add-architecture armel` and `apt-get update`. The
# programs that dpkg starts (dpkg-deb, sh) are the build machine's.
set -eu
armel_package=$(realpath "$1")
armhf_package=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$work/packages" "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
(
    cd "$work/packages"
    apt-get download -q -o APT::Sandbox::User=root dpkg:armel libc6:armel libbz2-1.0:armel liblzma5:armel libmd0:armel \
        libselinux1:armel libpcre2-8-0:armel libzstd1:armel zlib1g:armel >/dev/null
)
for package in "$work"/packages/*.deb; do
    dpkg-deb -x "$package" "$root"
done
dpkg_in_root() {
    qemu-arm -L "$root" "$root/usr/bin/dpkg" --root="$root" "$@"
}
query_in_root() {
    qemu-arm -L "$root" "$root/usr/bin/dpkg-query" --root="$root" "$@"
}

architecture=$(dpkg_in_root --print-architecture)
if [ "$architecture" != armel ]; then
    echo "the root's dpkg is for $architecture, not armel" >&2
    exit 1
fi

dpkg_in_root -i "$armel_package"
status=$(query_in_root -W -f='${db:Status-Abbrev} ${Architecture}' dvb-shift)
if [ "$status" != "ii  armel" ]; then
    echo "after the install, dpkg gives dvb-shift as '$status'" >&2
    exit 1
fi
expected="Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: New dvb table shift: 3"
for cpu in arm926 arm1176; do
    result=$(printf '3\n800\n1708\n' | qemu-arm -cpu "$cpu" "$root/usr/bin/dvb-shift")
    if [ "$result" != "$expected" ]; then
        echo "the installed dvb-shift printed on an emulated $cpu: $result" >&2
        exit 1
    fi
done
installed_files=$(query_in_root -L dvb-shift)

dpkg_in_root -r dvb-shift
for file in $installed_files; do
    if [ -f "$root$file" ]; then
        echo "left behind after removal: $file" >&2
        exit 1
    fi
done

if dpkg_in_root -i "$armhf_package" >"$work/armhf.log" 2>&1; then
    echo "the armel dpkg installed the armhf package" >&2
    exit 1
fi
if ! grep -q "package architecture (armhf) does not match system (armel)" "$work/armhf.log"; then
    echo "the armhf package was refused for another reason:" >&2
    cat "$work/armhf.log" >&2
    exit 1
fi
echo "the armel package installs, runs on an ARM926 and an ARM1176 and is removed on armel; the armhf one is refused there"
