# Zavro's cd on quit for fish: `make install` puts it in
# share/fish/vendor_functions.d, which fish searches where $XDG_DATA_DIRS
# names that share folder; otherwise copy this file into
# ~/.config/fish/functions/ (or source it from config.fish). Then run
# `zavro` as usual. After 'x' the shell lands in the folder Zavro showed
# last; after Escape (or any other end) it stays where it was.
#
# Each run makes a file of its own with mktemp and names it to Zavro in
# ZAVRO_CD_FILE. Zavro replaces that file with one line, cd -- 'folder',
# quoted so that fish reads it as sh does, only after 'x'. The line is read
# only from a regular file (not a link) owned by you, and the file is
# removed afterwards.
function zavro --description 'Zavro file browser; after x the shell follows it to the folder last shown'
    set -l temp_folder /tmp
    if test -n "$TMPDIR"
        set temp_folder $TMPDIR
    end
    set -l cd_file (mktemp $temp_folder/zavro-cd.XXXXXXXX)
    or begin
        command zavro $argv
        return
    end
    ZAVRO_CD_FILE=$cd_file command zavro $argv
    set -l zavro_status $status
    if test -f $cd_file; and not test -L $cd_file; and test -O $cd_file
        source $cd_file
    end
    command rm -f -- $cd_file
    return $zavro_status
end
