#!/usr/bin/env bash
# The shell completions of b90, as each shell offers them: bash and zsh typed into a real
# terminal (tmux), bash's function also called with the words set as bash sets them, and fish
# through `complete -C`.
# usage: completion_test.sh PROGRAMS_FOLDER   (the folder with b90.*-completion)
set -u
folder=$(realpath "$1")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
source "$here/check.sh"

for shell in fish zsh tmux; do
  if ! command -v "$shell" >/dev/null; then
    echo "skipped: $shell is not installed (apt-get install fish zsh tmux)"
    [ "${CI:-}" = true ] && exit 1
    exit 77
  fi
done

touch "my photo.jpg" -- "-dash.txt" plain.txt

# bash: WORDS...: the completion function on those words, the last one being completed; one
# reply a line.
bash_offers() {
  bash --norc -c 'source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); _b90
    printf "%s\n" "${COMPREPLY[@]}"' bash "$folder/b90.bash-completion" "$@"
}
printf 'my photo.jpg\n' >photo
printf '0\n64\n76\n80\n1000\n' >widths
sed 's/^/--wrap=/' widths >wrap_widths
printf '76\n' >widths_7
printf '%s\n' -dash.txt >dash
printf '%s\n' --decode >decode
check "bash: a name with a space is one name" 0 photo "" -- bash_offers b90 my
# Where = breaks words, bash passes "b90 --wrap=" as b90, --wrap and =, the cursor on the =.
check "bash: --wrap=, split at the equals sign" 0 widths "" -- bash_offers b90 --wrap =
check "bash: --wrap=7, split at the equals sign" 0 widths_7 "" -- bash_offers b90 --wrap = 7
check "bash: --wrap= as one word" 0 wrap_widths "" -- bash_offers b90 --wrap=
check "bash: -w and a width" 0 widths "" -- bash_offers b90 -w ""
check "bash: after -- a dash starts a file" 0 dash "" -- bash_offers b90 -- -
check "bash: an option" 0 decode "" -- bash_offers b90 --de

# fish: what `complete -C` lists for a command line.
fish_offers() { fish --no-config -c "source $folder/b90.fish-completion; complete -C '$1'"; }
printf '%s\t%s\n' --decode 'decode (forgiving: every non-digit byte is skipped)' \
  --wrap 'encode with lines of COLS characters; 0 for one line' \
  --check 'report whether the text is exactly what the encoder writes' \
  --strict 'decode, but stop at the first fault the check would report' \
  --help 'print the help and exit' --version 'print the version and exit' | sort >fish_long
fish_long_offers() { fish_offers 'b90 --' | sort; }
check "fish: the long options and what they do" 0 fish_long "" -- fish_long_offers
printf '%s\t%s\n' 0 'encode with lines of COLS characters; 0 for one line' \
  64 'encode with lines of COLS characters; 0 for one line' \
  76 'encode with lines of COLS characters; 0 for one line' \
  80 'encode with lines of COLS characters; 0 for one line' \
  1000 'encode with lines of COLS characters; 0 for one line' >fish_widths
check "fish: the widths of --wrap" 0 fish_widths "" -- fish_offers 'b90 --wrap '

# on_screen SHELL SETUP TYPED WORDS...: starts SHELL (a command line) in a real terminal (tmux),
# runs SETUP in it, types TYPED and a tab; every word must then show on the screen. It is looked
# at again for up to ten seconds, as a shell may take its time.
sessions=0
on_screen() {
  # A server of its own each time: the last one may still be exiting.
  sessions=$((sessions + 1))
  local shell=$1 setup=$2 typed=$3 session=b90-completion-$$-$sessions screen word missing
  shift 3
  tmux -L "$session" -f /dev/null new-session -d -x 200 -y 40 \
    "env -i HOME=$PWD TERM=xterm PATH=/usr/bin:/bin $shell"
  tmux -L "$session" send-keys -l "$setup; clear"
  tmux -L "$session" send-keys Enter
  sleep 0.5
  tmux -L "$session" send-keys -l "$typed"
  tmux -L "$session" send-keys Tab
  for _ in $(seq 20); do
    sleep 0.5
    screen=$(tmux -L "$session" capture-pane -p)
    missing=""
    for word in "$@"; do
      grep -qF -- "$word" <<<"$screen" || missing+=" '$word'"
    done
    [ -z "$missing" ] && break
  done
  tmux -L "$session" kill-server
  [ -z "$missing" ] || { echo "missing$missing in:"; echo "$screen"; return 1; }
}

# bash: TYPED WORDS...: an interactive bash with the completion sourced, which lists all the
# candidates at the first tab.
bash_has() {
  on_screen "INPUTRC=/dev/null bash --norc --noprofile -i" \
    "source $folder/b90.bash-completion; bind 'set show-all-if-ambiguous on'" "$@"
}
check "bash, typed: the widths of --wrap=" 0 /dev/null "" -- bash_has 'b90 --wrap=' 0 64 76 80 1000
check "bash, typed: --wrap=7 completes in place" 0 /dev/null "" -- \
  bash_has 'b90 --wrap=7' 'b90 --wrap=76'
check "bash, typed: the widths of -w" 0 /dev/null "" -- bash_has 'b90 -w ' 64 76 80 1000
check "bash, typed: a name with a space" 0 /dev/null "" -- bash_has 'b90 my' 'b90 my\ photo.jpg'

# zsh: TYPED WORDS...: zsh -f with compinit and the completion in its path.
zsh_has() {
  mkdir -p zsh_functions
  cp "$folder/b90.zsh-completion" zsh_functions/_b90
  on_screen "zsh -f" "fpath=($PWD/zsh_functions \$fpath); autoload -Uz compinit; compinit -u -D" "$@"
}
check "zsh: the long options and what they do" 0 /dev/null "" -- \
  zsh_has 'b90 --' --decode --wrap --check --strict --help --version \
  'decode (forgiving: every non-digit byte is skipped)' 'print the version and exit'
check "zsh: the widths of --wrap" 0 /dev/null "" -- zsh_has 'b90 --wrap=' 64 76 80 1000
check "zsh: files" 0 /dev/null "" -- zsh_has 'b90 my' 'b90 my\ photo.jpg'

summary
