#!/usr/bin/env bash
# zrt1ctl's bash completion as bash runs it: the words a command line is broken into, the
# completion function, and what it offers at the end of the line.
#
#   bash completion_test.sh COMPLETION_SCRIPT ZRT1CTL
set -uo pipefail
script=$1
zrt1ctl=$2
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
    echo "SKIP: bash-completion is not installed"
    exit 77
fi
# shellcheck disable=SC1090
source "$bash_completion"
# shellcheck disable=SC1090
source "$script"

# compopt works only while bash itself completes; here it records what was asked for.
compopt() { options+=" $*"; }

# What the completion offers for LINE with the cursor at its end, one word a line, sorted, then
# "(nospace)" when it asked bash not to add a space. The line is broken into words as bash does:
# at blanks, and at "=", which stands as a word of its own.
offers() {
    local line=$1 word= c i
    COMP_WORDS=()
    for ((i = 0; i < ${#line}; i++)); do
        c=${line:i:1}
        if [[ $c == ' ' || $c == '=' ]]; then
            [[ -n $word ]] && COMP_WORDS+=("$word")
            word=
            [[ $c == '=' ]] && COMP_WORDS+=("=")
        else
            word+=$c
        fi
    done
    [[ -n $word || $line == *' ' ]] && COMP_WORDS+=("$word")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    options=
    _zrt1ctl zrt1ctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort; fi
    if [[ $options == *nospace* ]]; then echo "(nospace)"; fi
}

passed=0
failed=0
check() {
    local line=$1 expected=$2 got
    got=$(offers "$line")
    if [ "$got" == "$expected" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        printf 'FAIL: "%s"\n--- expected\n%s\n--- got\n%s\n' "$line" "$expected" "$got"
    fi
}
lines() { printf '%s\n' "$@" | sort; }

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
touch "$files/unit7.json" "$files/unit8.json"

# The sub-commands are exactly those zrt1ctl's help lists.
commands=$("$zrt1ctl" --help | sed -n '/^Команды:/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort)
[ -n "$commands" ] || { echo "FAIL: no commands in zrt1ctl --help"; exit 1; }
check "zrt1ctl " "$commands"
check "zrt1ctl s" "$(lines scan set send status stroke-test)"
check "zrt1ctl --" "$(lines --help --version)"

# Options of a sub-command, and no sub-command after one.
check "zrt1ctl scan --" "$(lines --help --json --port --timeout --trace)"
check "zrt1ctl status " "$(lines -a -h --address --help --json --port --timeout --trace)"
check "zrt1ctl params --s" "--save"

# Ports by the port list's names, typed in any case, or device paths; addresses 1 to 32.
check "zrt1ctl status --port COM25" "$(lines COM25 COM250 COM251 COM252 COM253 COM254 COM255)"
check "zrt1ctl status --port com25" "$(lines COM25 COM250 COM251 COM252 COM253 COM254 COM255)"
check "zrt1ctl status --port=COM25" "$(lines COM25 COM250 COM251 COM252 COM253 COM254 COM255)"
check "zrt1ctl status --port /dev/nul" "/dev/null"
check "zrt1ctl status -a 3" "$(lines 3 30 31 32)"
check "zrt1ctl status --address 3" "$(lines 3 30 31 32)"
check "zrt1ctl status --timeout " ""

# Command names for send's argument and for watch --send; nothing but options after the one
# command, whatever options come between.
check "zrt1ctl send " "$(lines close open reset stop)"
check "zrt1ctl send --port COM3 -a 7 st" "stop"
check "zrt1ctl send stop o" ""
check "zrt1ctl send stop --j" "--json"
check "zrt1ctl watch --send " "$(lines close open reset stop)"

# Parameter names with their "=", as many as wanted, and the value left to the operator.
check "zrt1ctl set reach-" "$(lines reach-closed= reach-open=; echo "(nospace)")"
check "zrt1ctl set --port COM3 reach-open=10 hold-o" "$(lines hold-open=; echo "(nospace)")"
check "zrt1ctl set reach-open=" ""
check "zrt1ctl set reach-open=1" ""

# Files for --save and --load.
check "zrt1ctl set --load $files/unit" "$(lines "$files/unit7.json" "$files/unit8.json")"
check "zrt1ctl params --save $files/unit7" "$files/unit7.json"

echo "bash completion: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
