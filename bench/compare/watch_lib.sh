# Shared by compare.sh and ab.sh, so that both start programs alike.

# watched_start DIR WATCH [STARTWATCH-OPTIONS...] -- CMD: one start of CMD
# under startwatch with DIR as its home, XDG and machine folders and a clean
# environment; prints startwatch's "MAPPED PAINTED PEAK_KB".
watched_start() {
    local dir=$1 watch=$2
    shift 2
    mkdir -p "$dir/config" "$dir/data" "$dir/run" "$dir/machine"
    chmod 700 "$dir/run"
    env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" LANG=C.UTF-8 HOME="$dir" \
        XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/run" \
        SILBENWERKER_MACHINE_DIR="$dir/machine" SDL_AUDIODRIVER=dummy \
        "$watch" "$@" 2>/dev/null </dev/null
}

# median: the median of the numbers on stdin, one per line ("nan" for none).
median() { sort -g | awk '{a[NR]=$1} END{if (NR) print a[int((NR+1)/2)]; else print "nan"}'; }
