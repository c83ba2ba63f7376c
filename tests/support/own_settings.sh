# Runs an end-to-end script with a settings folder of its own, empty at the
# start and removed after: a run of the suite neither reads nor changes the
# user's saved settings, and no script sees what another one saved.
#   $1: the script, then its arguments
dir=$(mktemp -d)
export XDG_CONFIG_HOME=$dir
bash "$@"
rc=$?
rm -rf "$dir"
exit $rc
