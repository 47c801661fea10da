# Zavro's cd on quit for bash and the POSIX shells with `local` (dash,
# busybox ash): source this file from ~/.bashrc or ~/.profile (`make
# install` puts it in share/zavro), then run `zavro` as usual. After 'x'
# the shell lands in the folder Zavro showed last; after Escape (or any
# other end) it stays where it was.
#
# Each run makes a file of its own with mktemp and names it to Zavro in
# ZAVRO_CD_FILE. Zavro replaces that file with one line, cd -- 'folder',
# only after 'x'. The line is read only from a regular file (not a link)
# owned by you, and the file is removed afterwards.
zavro() {
    local zavro_cd_file zavro_status
    zavro_cd_file=$(mktemp "${TMPDIR:-/tmp}/zavro-cd.XXXXXXXX") || {
        command zavro "$@"
        return
    }
    ZAVRO_CD_FILE=$zavro_cd_file command zavro "$@"
    zavro_status=$?
    if [ -f "$zavro_cd_file" ] && [ ! -h "$zavro_cd_file" ] && [ -O "$zavro_cd_file" ]; then
        . "$zavro_cd_file"
    fi
    command rm -f -- "$zavro_cd_file"
    return "$zavro_status"
}
