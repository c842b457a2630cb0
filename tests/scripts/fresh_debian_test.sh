#!/usr/bin/env bash
# fresh_debian_test.sh SOURCE_DIR WORK_DIR
# scripts/fresh-debian over a small repository of its own, with debootstrap,
# chroot, mount and apt stood in for, so that a run takes seconds and no
# network: the commands it runs in the root are those its documents give
# first, a debootstrap lost to the network is tried again, and a missing
# browser or quick start fails the run, saying so.
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin" "$work/tmp"

# debootstrap fails (status 4, as a failed download ends it) on its first
# $FAILS calls; each call of a stand-in is written to $CALLS.
cat >"$work/bin/debootstrap" <<'STAND_IN'
#!/bin/sh
echo "debootstrap $*" >>"$CALLS"
[ "$(grep -c '^debootstrap' "$CALLS")" -gt "$FAILS" ] || exit 4
mkdir -p "$3/etc/apt/apt.conf.d" "$3/root" "$3/usr/sbin"
STAND_IN
# The chroot runs nothing: it keeps the scripts the run wrote into the root,
# answers the quick start as the real program would, and has every program
# but those named in $MISSING.
cat >"$work/bin/chroot" <<'STAND_IN'
#!/bin/bash
root=$1
command=${!#}
command=${command#cd /root/dvb-shift && }
echo "chroot $command" >>"$CALLS"
case $command in
*quick-start.sh*)
    cp "$root/root/quick-start.sh" "$SEEN/quick-start.sh"
    echo 'Enter old dvb shift: Enter max ram freq (MHz): Enter soc speedo: New dvb table shift: 3' \
        >"$root/root/quick-start.out" ;;
*web.sh*) cp "$root/root/web.sh" "$SEEN/web.sh" ;;
"command -v "*)
    for program in $MISSING; do
        [[ $command != "command -v $program" ]] || exit 1
    done ;;
esac
exit 0
STAND_IN
# apt on this machine names its mirrors; nothing is mounted.
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo 'http://deb.example/debian/ bookworm'
echo 'http://deb.example/debian/ bookworm-updates'
echo 'http://security.example/debian-security/ bookworm-security'
STAND_IN
printf '#!/bin/sh\necho "$(basename "$0") $*" >>"$CALLS"\n' >"$work/bin/mount"
cp "$work/bin/mount" "$work/bin/umount"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod 755 "$work"/bin/*

# A section with two shell blocks: the run must take the first. The
# READMEs are read through their names, in the table below.
# shellcheck disable=SC2016,SC2034
readme_with_commands='# dvb-shift

## Quick start

Install: `apt-get install cmake
g++`.

```sh
echo quick first
```

```sh
echo quick second
```

## A session
'
readme_without_commands='# dvb-shift

## Quick start

Install: `apt-get install cmake g++`, then build as the guide says.

## A session
'
developing='# Developing

## The page

Install: `apt-get install emscripten chromium firefox-esr webkit2gtk-driver`.

```sh
echo page first
```

```sh
echo page second
```

## Tests
'

# NAME, the README (the variable above that holds it), debootstrap's failures, the programs missing in the
# root, then what is expected: the run's status, debootstrap's calls, a line
# the run must print (an extended regular expression), and the commands the
# root's scripts must hold ("-" where the run must not get that far).
cases=(
    "clean|readme_with_commands|0||0|1|the page's build and tests passed|echo quick first|echo page first"
    "debootstrap_fails_once|readme_with_commands|1||0|2|^debootstrap: failed \(status 4\) at try 1 of 4;|echo quick first|echo page first"
    "debootstrap_never_works|readme_with_commands|1000||4|4|^debootstrap: failed 4 times|-|-"
    "no_firefox|readme_with_commands|0|firefox-esr|1|1|Firefox ESR \(firefox-esr\) is missing in the root|echo quick first|-"
    "no_webkit_driver|readme_with_commands|0|WebKitWebDriver|1|1|WebKit's driver \(WebKitWebDriver\) is missing in the root|echo quick first|-"
    "no_quick_start_commands|readme_without_commands|0||1|0|README.md's Quick start gives no shell commands|-|-"
)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name readme fails missing status debootstraps said quick page <<<"$row"
    repo=$work/$name/repo
    mkdir -p "$repo/scripts" "$repo/doc" "$work/$name/seen"
    cp "$source_dir/scripts/fresh-debian" "$source_dir/scripts/retry.sh" "$repo/scripts/"
    printf '%s' "${!readme}" >"$repo/README.md"
    printf '%s' "$developing" >"$repo/doc/DEVELOPING.md"
    git -C "$repo" init --quiet
    git -C "$repo" add .
    git -C "$repo" -c user.name=test -c user.email=test@example.invalid commit --quiet -m fixture
    export CALLS=$work/$name/calls SEEN=$work/$name/seen FAILS=$fails MISSING=$missing
    : >"$CALLS"
    output=$(PATH="$work/bin:$PATH" RETRY_PAUSE=0 TMPDIR=$work/tmp FRESH_DEBIAN_LOG=$work/$name/log \
        bash "$repo/scripts/fresh-debian" 2>&1)
    got_status=$?
    problems=()
    ((got_status == status)) || problems+=("status $got_status, expected $status")
    got_debootstraps=$(grep -c '^debootstrap' "$CALLS")
    ((got_debootstraps == debootstraps)) || problems+=("$got_debootstraps debootstraps, expected $debootstraps")
    grep -qE "$said" <<<"$output" || problems+=("no line matching: $said")
    # The apt lines as the documents give them, a line break read as a space.
    for apt_line in "$quick:apt-get install cmake g++" "$page:apt-get install emscripten chromium"; do
        if [[ ${apt_line%%:*} != - ]] && ! grep -q "^chroot ${apt_line#*:}" "$CALLS"; then
            problems+=("the root was not given: ${apt_line#*:}")
        fi
    done
    for script in quick-start.sh:"$quick" web.sh:"$page"; do
        file=$SEEN/${script%%:*} expected=${script#*:}
        if [[ $expected == - ]]; then
            [[ ! -e $file ]] || problems+=("${file##*/} ran: $(cat "$file")")
        elif [[ $(cat "$file" 2>/dev/null) != "$expected" ]]; then
            problems+=("${file##*/} held '$(cat "$file" 2>/dev/null)', expected '$expected'")
        fi
    done
    if [[ -n $(ls -A "$work/tmp") ]]; then
        problems+=("the run left its work folder: $(ls "$work/tmp")")
        rm -rf "${work:?}/tmp/"*
    fi
    if ((${#problems[@]})); then
        failures=$((failures + 1))
        printf 'FAIL %s: %s\n' "$name" "${problems[*]/%/;}"
        sed 's/^/    /' <<<"$output"
    else
        echo "ok   $name"
    fi
done
exit $((failures != 0))
