#!/usr/bin/env bash
# retry_test.sh SOURCE_DIR WORK_DIR
# The download helper of the CI scripts, used as they use it, in a shell
# that stops at the first failure, over stand-in downloads on PATH that fail
# their first calls: a download that fails and then works is tried again and
# its step goes on; one that never works ends the step with its own status,
# and the helper says which download failed and after how many tries.
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"

# The stand-ins fail (status 7) on their first $FAILS calls, each call's
# arguments written to $CALLS.
for program in download apt-get; do
    cat >"$work/bin/$program" <<'STAND_IN'
#!/bin/sh
echo "$*" >>"$CALLS"
[ "$(wc -l <"$CALLS")" -gt "$FAILS" ] || exit 7
STAND_IN
    chmod 755 "$work/bin/$program"
done

# sleep stands in too: the pauses are read from what the helper says, not
# waited out.
printf '#!/bin/sh\nexit 0\n' >"$work/bin/sleep"
chmod 755 "$work/bin/sleep"

source "$source_dir/scripts/retry.sh"
if ((download_tries < 2)); then
    echo "FAIL: download_tries is $download_tries: nothing is tried again"
    exit 1
fi
last=$download_tries

failures=0
# NAME, the step, the stand-in's failures, then what is expected: the step's
# status, the stand-in's calls, a line the step must print (an extended
# regular expression; empty when the step must say nothing).
cases=(
    "works_at_once|retry 'index of mirror' download|0|0|1|"
    "fails_once|retry 'index of mirror' download|1|0|2|^index of mirror: failed \(status 7\) at try 1 of $last; trying again in 10s$"
    "works_at_the_last_try|retry 'index of mirror' download|$((last - 1))|0|$last|at try $((last - 1)) of $last; trying again in $((10 << (last - 2)))s$"
    "never_works|retry 'index of mirror' download|1000|7|$last|^index of mirror: failed $last times \(status 7\), the last try too; giving up$"
    "apt_fails_once|apt_get update|1|0|2|^apt-get update: failed \(status 7\) at try 1 of $last;"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name step fails status calls said <<<"$row"
    export CALLS=$work/$name.calls FAILS=$fails
    output=$(PATH="$work/bin:$PATH" bash -euo pipefail -c \
        "source '$source_dir/scripts/retry.sh'; $step; echo 'the step went on'" 2>&1)
    got_status=$?
    got_calls=$(wc -l <"$CALLS")
    problems=()
    ((got_status == status)) || problems+=("status $got_status, expected $status")
    ((got_calls == calls)) || problems+=("$got_calls calls, expected $calls")
    if [[ $status == 0 ]]; then
        grep -qx 'the step went on' <<<"$output" || problems+=("the step did not go on")
    else
        grep -qx 'the step went on' <<<"$output" && problems+=("the step went on after the failure")
    fi
    if [[ -n $said ]]; then
        grep -qE "$said" <<<"$output" || problems+=("no line matching: $said")
    elif grep -qvx 'the step went on' <<<"$output"; then
        problems+=("it said something")
    fi
    if [[ $name == apt_* ]] && grep -vqx -- "-o Acquire::Retries=$((last - 1)) update" "$CALLS"; then
        problems+=("apt-get was not told to retry each file: $(cat "$CALLS")")
    fi
    if ((${#problems[@]})); then
        failures=$((failures + 1))
        printf 'FAIL %s: %s\n' "$name" "${problems[*]/%/;}"
        printf '    %s\n' "$output"
    else
        echo "ok   $name"
    fi
done
exit $((failures != 0))
