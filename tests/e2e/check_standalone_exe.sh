#!/usr/bin/env bash
# Checks that a Windows walk.exe is one file that runs with nothing beside
# it: it imports only DLLs that every Windows has (none of the mingw
# runtime's: libstdc++-6, libgcc_s_seh-1, libwinpthread-1), and, copied
# alone into an empty directory, it runs there and prints the walk.
#
# usage: check_standalone_exe.sh OBJDUMP WALK_EXE [EMULATOR [EMULATOR_ARGS...]]
set -u
objdump=$1
exe=$(realpath "$2")
shift 2
source "$(dirname "$0")/prologue.sh"

# The system's own DLLs, and msvcrt.dll, the C runtime Windows has shipped
# since Windows 2000 (mingw-w64's default); the api-ms-win-* sets are the
# Universal C runtime's, part of Windows 10 and later.
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr -d '\r')
if [[ -z $imports ]]; then
    fail "no imports read from $exe"
fi
while read -r dll; do
    [[ -z $dll ]] && continue
    case ${dll,,} in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ucrtbase.dll | api-ms-win-*.dll) pass ;;
        *) fail "$exe needs $dll beside it" ;;
    esac
done <<<"$imports"

mkdir "$work/alone"
cp "$exe" "$work/alone/walk.exe"
printf '10,90\r\n10,0\r\n0,0\r\n' >"$work/alone/019.dat"
out=$(cd "$work/alone" && "$@" ./walk.exe | od -An -c | tr -s ' ')
if [[ $out == " 1 0 \r \n 9 \r \n" ]]; then
    pass
else
    fail "walk.exe alone printed:$out"
fi

echo "imports: $(tr '\n' ' ' <<<"$imports")"
finish
