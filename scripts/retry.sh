# shellcheck shell=bash
# A download fails now and then for the network's reasons, not ours: a mirror
# that drops a connection, a registry that times out. Sourced by the scripts
# that download, this says once how often a download is tried before it
# counts as a failure, and gives the one way to try it again.
#
#   source scripts/retry.sh
#   retry WHAT COMMAND [ARGUMENT...]
#
# retry runs COMMAND until it succeeds, at most download_tries times, waiting
# RETRY_PAUSE seconds (10) after the first failure and twice as long after each
# next one. When the last try fails too it says which download failed after
# how many tries, on standard error, and returns the command's status.
# COMMAND runs in the calling shell, so it may be a function that sets
# variables; errexit does not reach inside it, so such a function returns its
# failure itself.

download_tries=4

# npm, and apt for each file it fetches, try again themselves, when told how
# often after the first try.
download_retries=$((download_tries - 1))

# apt-get with each file tried again by apt when its connection fails, and
# the whole command tried again when a mirror answers with an error, which apt
# does not retry.
apt_get() {
    retry "apt-get $*" apt-get -o "Acquire::Retries=$download_retries" "$@"
}

# How a failed try is told; a script that sends standard error to a log
# alone may tell it elsewhere too, by defining its own.
retry_say() {
    echo "$*" >&2
}

retry() {
    local what=$1 pause=${RETRY_PAUSE:-10} try status
    shift
    for ((try = 1; ; try++)); do
        status=0
        "$@" || status=$?
        if ((status == 0)); then
            return 0
        fi
        if ((try == download_tries)); then
            retry_say "$what: failed $try times (status $status), the last try too; giving up"
            return "$status"
        fi
        retry_say "$what: failed (status $status) at try $try of $download_tries; trying again in ${pause}s"
        sleep "$pause"
        pause=$((pause * 2))
    done
}
