#!/usr/bin/env bash
# Long file work through the real program in a real terminal (tmux, 80 x
# 25), from the key to the panel showing the result, against the shell's
# tool on the same data in the same run: a 1 GiB file pasted ('k' "1" 'p'),
# a 2 GiB sparse file, 10,000 small files in 10 folders, their move across
# file systems onto a tmpfs ('v' "2" "D:\"), their delete ('d' "j"), the
# delay from Escape to "Afbreken? (J/N)" while 4 GiB copies, and 'g' on
# 100,000 files. Best of two (the 1 GiB cases) or three. Each run begins
# after a sync, so that no run pays for the writing of the one before. The
# tool is timed the way the program is: typed into a shell in the same kind
# of pane, from Enter to the line it prints when done, found by the same
# polling of the pane, so that both pay the terminal's own delay; the
# tool's bare time is shown beside. The data lies in a scratch folder under
# TMPDIR (or /tmp); the move is skipped where no tmpfs can be mounted (not
# root). Skipped where tmux is not installed. On a loaded machine, or a
# virtual one that gives memory back and discards freed blocks, the figures
# scatter by a third between runs: the F1 line tells what the terminal and
# the polling add.
set -u
build="$(cd "${1:-build}" && pwd)"
command -v tmux >/dev/null 2>&1 || { echo "  tmux is not installed: skipped"; exit 0; }
root="$(mktemp -d)"
server="zavro-fileops-$$"
trap 'tmux -L "$server" kill-server 2>/dev/null; umount "$root/d" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/c/Temp" "$root/c/AppData" "$root/d"
tmpfs=0
mount -t tmpfs -o size=256m zavro-bench "$root/d" 2>/dev/null && tmpfs=1

. "$(dirname "$0")/lib/tmux_pane.sh"

# The program in folder c/$1 (which holds one entry, $2), the cursor on it.
start() {
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/$1" \
    "exec env TMPDIR='$root/c/Temp' XDG_CONFIG_HOME='$root/c/AppData' ZAVRO_DRIVES='C=$root/c;D=$root/d' \
LANG=C.UTF-8 TERM=xterm-256color '$build/zavro'"
  wait_for "$2" || return 1
  pane_keys Down
  sleep 0.3
}
stop() { tmux -L "$server" kill-session -t bench 2>/dev/null; }
keys() { pane_keys "$@"; }

# The time of a shell command, in milliseconds.
timed() {
  local t0
  sync
  stamp; t0=$STAMP
  "$@"
  stamp; echo $(( STAMP - t0 ))
}

# A paste of c/$1/$2 into its own folder, up to the copy in the listing.
paste_copy() {
  start "$1" "$2" || { echo -1; return; }
  keys k
  sleep 0.2
  keys 1
  sync
  sleep 0.2
  keys_then_shown "(Kopie)" p
  stop
  echo "$TOOK"
}

best() { tr ' ' '\n' | awk 'NF && $1 >= 0' | sort -n | head -1; }

# Removes what a run made, written out. The runs of the program and of the
# tool alternate, and a copy nobody times comes first, so that neither side
# always runs just after a large removal.
drop() {
  rm -rf "$@"
  sync
}

# The shell command $2 run in folder c/$1 by a shell in the pane, from its
# Enter to the line printed after it.
tool_in_pane() {
  tmux -L "$server" -f /dev/null new-session -d -s bench -x 80 -y 25 -c "$root/c/$1" \
    "exec env PS1='klaar> ' LANG=C.UTF-8 TERM=xterm-256color bash --norc --noprofile"
  wait_for "klaar>" || { stop; echo -1; return; }
  # The line as typed shows KL''AAR; only the tool's end prints KLAAR.
  pane_keys -l "$2; echo KL''AAR"
  sync
  sleep 0.3
  keys_then_shown "KLAAR" Enter
  stop
  echo "$TOOK"
}

line() {  # what, zavro ms, tool, tool ms (in the pane), target, tool ms bare
  awk -v w="$1" -v z="$2" -v t="$3" -v s="$4" -v g="$5" -v b="${6:--1}" 'BEGIN {
    printf "  %-34s zavro %6d ms   %-7s %6d ms   ratio %4.2f (target %s; %s bare %d ms)\n", w, z, t, s, z / (s ? s : 1), g, t, b }'
}

# 1 GiB of data.
mkdir -p "$root/c/groot"
head -c 1G /dev/urandom >"$root/c/groot/groot.bin"
cat "$root/c/groot/groot.bin" >/dev/null
cp "$root/c/groot/groot.bin" "$root/c/groot/kopie.bin"
drop "$root/c/groot/kopie.bin"
zs="" cs=""
for _ in 1 2; do
  zs="$zs $(paste_copy groot groot.bin)"
  drop "$root/c/groot/groot(Kopie).bin"
  cs="$cs $(tool_in_pane groot "cp -a groot.bin kopie.bin")"
  drop "$root/c/groot/kopie.bin"
done
z=$(echo "$zs" | best) c=$(echo "$cs" | best)
b=$(for _ in 1 2; do timed cp -a "$root/c/groot/groot.bin" "$root/c/groot/kopie.bin"; drop "$root/c/groot/kopie.bin"; done | best)
line "copy of a 1 GiB file" "$z" "cp -a" "$c" "1.05" "$b"

# The delay from Escape to the question while a large file copies. The disk
# here reads 1 GiB in about 0.3 s, the page cache faster, and the progress
# (and with it the question) comes after about 0.3 s: a 1 GiB copy often
# ended before or just after its progress showed, the Escape then ended the
# program at the panel, and the run timed nothing (-1 when no run of three
# did). The copy is of 4 GiB of its own, from the disk (the cache emptied
# first, as root), which lasts over a second; a run in which the copy still
# ended first is void, said, and made up for, and the script fails when no
# run timed the question.
mkdir -p "$root/c/lang"
head -c 4G /dev/zero >"$root/c/lang/lang.bin"
sync
delays="" voids=0
for _ in 1 2 3 4 5 6; do
  [ "$(echo "$delays" | wc -w)" -ge 3 ] && break
  start lang lang.bin || { echo "  Escape case: the panel never showed lang.bin" >&2; break; }
  keys k
  wait_for "(1) Clipboard" || { echo "  Escape case: 'k' showed no box" >&2; stop; break; }
  keys 1
  wait_gone "(1) Clipboard" || { echo "  Escape case: \"1\" left the box open" >&2; stop; break; }
  sync
  echo 3 2>/dev/null >/proc/sys/vm/drop_caches
  keys p
  if wait_for "MB" 20; then
    stamp; t0=$STAMP
    keys Escape
    if wait_for "Afbreken?" 5; then
      stamp; delays="$delays $(( STAMP - t0 ))"
      keys j
      wait_for "afgebroken" >/dev/null
    else
      voids=$(( voids + 1 ))
      echo "  Escape case: the copy ended before the question came (the run is void)" >&2
    fi
  else
    voids=$(( voids + 1 ))
    echo "  Escape case: the copy ended before its progress showed (the run is void)" >&2
  fi
  stop
  rm -f "$root/c/lang/lang(Kopie).bin"
done
rm -rf "$root/c/lang"
d=$(echo "$delays" | tr ' ' '\n' | awk 'NF' | sort -n | head -1)
printf "  %-34s zavro %6d ms   (target under 100 ms; best of:%s; void runs %d)\n" "Escape to the question, 4 GiB copy" \
  "${d:--1}" "$delays" "$voids"
if [ -z "$d" ]; then
  echo "  Escape to the question: no run timed it" >&2
  status=1
fi
# What the terminal and the polling of its screen add: F1 on an idle panel.
echoes=""
start groot groot.bin && for _ in 1 2 3; do
  keys_then_shown "ZAVRO filebrowser" F1 && echoes="$echoes $TOOK"
  keys Escape
  wait_gone "ZAVRO filebrowser"
  sleep 0.2
done
stop
e=$(echo "$echoes" | tr ' ' '\n' | awk 'NF' | sort -n | head -1)
printf "  %-34s zavro %6d ms   (what the terminal and the polling add)\n" "F1 to the help, idle panel" "${e:--1}"
rm -rf "$root/c/groot"

# 2 GiB sparse: 16 MiB of data in four places.
mkdir -p "$root/c/dun"
truncate -s 2G "$root/c/dun/dun.img"
for at in 0 500 1000 2000; do
  head -c 4M /dev/urandom | dd of="$root/c/dun/dun.img" bs=1M seek="$at" conv=notrunc status=none
done
# Each copy goes before the next run: one still listed would pass for the
# next run's result at once.
zs="" cs="" used=0
for _ in 1 2 3; do
  zs="$zs $(paste_copy dun dun.img)"
  [ -e "$root/c/dun/dun(Kopie).img" ] && used=$(du -k "$root/c/dun/dun(Kopie).img" | cut -f1)
  drop "$root/c/dun/dun(Kopie).img"
  cs="$cs $(tool_in_pane dun "cp --sparse=always dun.img kopie.img")"
  drop "$root/c/dun/kopie.img"
done
z=$(echo "$zs" | best) c=$(echo "$cs" | best)
b=$(for _ in 1 2 3; do timed cp --sparse=always "$root/c/dun/dun.img" "$root/c/dun/kopie.img"; drop "$root/c/dun/kopie.img"; done | best)
line "copy of a 2 GiB sparse file" "$z" "cp" "$c" "2" "$b"
echo "    the copy takes $(( used / 1024 )) MiB on disk (the source $(( $(du -k "$root/c/dun/dun.img" | cut -f1) / 1024 )) MiB)"
rm -rf "$root/c/dun"

# 10,000 small files (1 KiB) in ten folders.
make_tree() {
  mkdir -p "$1"
  for f in 0 1 2 3 4 5 6 7 8 9; do
    mkdir "$1/map$f"
    (cd "$1/map$f" && head -c 1000K /dev/urandom | split -b 1024 -a 3 - f)
  done
}
mkdir -p "$root/c/klein"
make_tree "$root/c/klein/boom"
zs="" cs=""
for _ in 1 2 3; do
  zs="$zs $(paste_copy klein boom)"
  drop "$root/c/klein/boom(Kopie)"
  cs="$cs $(tool_in_pane klein "cp -a boom kopie")"
  drop "$root/c/klein/kopie"
done
z=$(echo "$zs" | best) c=$(echo "$cs" | best)
b=$(for _ in 1 2 3; do timed cp -a "$root/c/klein/boom" "$root/c/klein/kopie"; drop "$root/c/klein/kopie"; done | best)
line "copy of 10,000 small files" "$z" "cp -a" "$c" "1.2" "$b"

# Their move onto a tmpfs ('v' "2" "D:\"), up to the panel without them.
move_tree() {
  start klein boom || { echo -1; return; }
  keys v
  sleep 0.2
  keys 2
  sleep 0.2
  keys 'D:\'
  sync
  sleep 0.2
  keys_then_gone "boom" Enter && echo "$TOOK"
  stop
}

# Their delete ('d' "j") of a copy made for the run in c/wis.
delete_tree() {
  cp -a "$root/c/klein/boom" "$root/c/klein/weg"
  mkdir -p "$root/c/wis" && mv "$root/c/klein/weg" "$root/c/wis/weg"
  start wis weg || { echo -1; return; }
  sync
  sleep 0.2
  keys_then_gone "weg" d j && echo "$TOOK"
  stop
  drop "$root/c/wis/weg"
}

# The move, and back for the next run.
if [ "$tmpfs" = 1 ]; then
  zs="" cs=""
  for _ in 1 2 3; do
    zs="$zs $(move_tree)"
    mv "$root/d/boom" "$root/c/klein/boom"
    cs="$cs $(tool_in_pane klein "mv boom '$root/d/boom'")"
    mv "$root/d/boom" "$root/c/klein/boom"
  done
  z=$(echo "$zs" | best) c=$(echo "$cs" | best)
  b=$(for _ in 1 2 3; do timed mv "$root/c/klein/boom" "$root/d/boom"; mv "$root/d/boom" "$root/c/klein/boom"; done | best)
  line "move of 10,000 files onto tmpfs" "${z:--1}" "mv" "$c" "1.2" "$b"
else
  echo "  move of 10,000 files onto tmpfs: no tmpfs could be mounted: skipped"
fi

# The delete, the tree made again for each run.
zs="" cs=""
for _ in 1 2 3; do
  zs="$zs $(delete_tree)"
  cp -a "$root/c/klein/boom" "$root/c/klein/weg"
  cs="$cs $(tool_in_pane klein "rm -rf weg")"
  drop
done
z=$(echo "$zs" | best) c=$(echo "$cs" | best)
b=$(for _ in 1 2 3; do cp -a "$root/c/klein/boom" "$root/c/klein/weg"; timed rm -rf "$root/c/klein/weg"; drop; done | best)
line "delete of 10,000 files" "${z:--1}" "rm -rf" "$c" "1.2" "$b"
rm -rf "$root/c/klein" "$root/c/wis"

# 'g' on 100,000 files in 100 folders.
mkdir -p "$root/c/tel/veel"
for f in $(seq -w 0 99); do
  mkdir "$root/c/tel/veel/map$f"
  (cd "$root/c/tel/veel/map$f" && seq -f 'f%04g' 0 999 | xargs touch)
done
du -sb "$root/c/tel/veel" >/dev/null
zs=""
for _ in 1 2 3; do
  start tel veel || break
  # The count on the header row ("100000 bestand(en)"); the footer's "0 bestand(en)" was there before.
  keys_then_shown "00 bestand(en)" g && zs="$zs $TOOK"
  stop
done
z=$(echo "$zs" | tr ' ' '\n' | awk 'NF' | sort -n | head -1)
c=$(for _ in 1 2 3; do tool_in_pane tel "du -sb veel >/dev/null"; done | best)
b=$(for _ in 1 2 3; do stamp; t0=$STAMP; du -sb "$root/c/tel/veel" >/dev/null; stamp; echo $(( STAMP - t0 )); done | best)
line "'g' on 100,000 files" "${z:--1}" "du -sb" "$c" "1.5" "$b"
exit "${status:-0}"
