# Zavro's cd on quit for zsh: source this file from ~/.zshrc, or, as `make
# install` puts it, name it `zavro` in a folder of $fpath and add
# `autoload -Uz zavro` to ~/.zshrc. Then run `zavro` as usual. After 'x' the
# shell lands in the folder Zavro showed last; after Escape (or any other
# end) it stays where it was.
#
# Nothing but comments and the one definition may stand in this file: zsh
# runs such a file when it autoloads it and then calls the function it
# defined, while a file with anything more would be taken as the function's
# body (see "Autoloading Functions" in zshmisc(1)).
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
    if [[ -f $zavro_cd_file && ! -L $zavro_cd_file && -O $zavro_cd_file ]]; then
        source "$zavro_cd_file"
    fi
    command rm -f -- "$zavro_cd_file"
    return $zavro_status
}
