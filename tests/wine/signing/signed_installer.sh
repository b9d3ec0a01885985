#!/bin/sh
# Signed installers under Wine: an installer signed after it was built still verifies,
# installs silently and is read by qel l/t/x; a signed module loses its signature when an
# archive is joined to it (with a note), and the installer made from it can be signed.
#   signed_installer.sh QELSFX QELDRIVE QEL PREFIX ARCH OUTDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../driver/gui_session.sh"
gui_need_display sh "$0" "$@"

gui_scenario signing "$1" "$2" "$3" "$4" "$5" "$6" "signed readme" "second file"
cd "$work" || exit 1
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
  -subj "/CN=Qel Test Signer" >/dev/null 2>&1 || { echo "FAILED: no test certificate"; exit 1; }
sign() { osslsigncode sign -certs cert.pem -key key.pem -in "$1" -out "$2" >>"$out/sign.log" 2>&1; }
verifies() { osslsigncode verify -CAfile cert.pem "$1" >>"$out/verify.log" 2>&1 && echo yes || echo no; }
qel() { $GUI_WINE qel.exe "$@" 2>&1 | tr -d '\r'; }
same() { cmp -s "$1" "$2" && echo yes || echo no; }

# Build, then sign.
stored_installer
sign setup.exe signed.exe
expect "signed installer verifies" yes "$(verifies signed.exe)"
expect "qel l lists it" "readme.txt" "$(qel l signed.exe | grep -o 'readme.txt' | head -1)"
$GUI_WINE qel.exe t signed.exe >"$out/test.log" 2>&1
expect "qel t passes" 0 "$?"
$GUI_WINE qel.exe x -o listed signed.exe >"$out/extract.log" 2>&1
expect "qel x extracts it" yes "$(same listed/readme.txt payload/readme.txt)"
mkdir -p run && cp signed.exe run/
start_module "$work/run" signed.exe /s
module_exit_within 60
expect "signed installer exit code" 0 "$GUI_EXIT"
expect "signed installer installs" yes "$(same run/docs/notes.txt payload/docs/notes.txt)"

# A signed module: its signature is left out, said so, and the installer is signed after.
sign qelsfx.exe signed-module.exe
expect "signed module verifies" yes "$(verifies signed-module.exe)"
(cd "$work" && $GUI_WINE qel.exe a -m0 --sfx signed-module.exe from-signed.exe -C payload readme.txt docs) \
  >"$out/from-signed.log" 2>&1
expect "note about the module's signature" yes \
  "$(grep -q "signature is left out" "$out/from-signed.log" && echo yes || echo no)"
# The unsigned module's bytes come first, but for the header checksum, which is cleared.
head -c "$(stat -c %s qelsfx.exe)" from-signed.exe >stub.bin
checksum=$(($(od -An -tu4 -j60 -N4 qelsfx.exe) + 88 + 1))
expect "module bytes without the certificate" "" \
  "$(cmp -l qelsfx.exe stub.bin | awk -v c="$checksum" '$1 < c || $1 > c + 3 { print $1 }')"
sign from-signed.exe from-signed-signed.exe
expect "installer from a signed module signs and verifies" yes "$(verifies from-signed-signed.exe)"
mkdir -p run2 && cp from-signed-signed.exe run2/
start_module "$work/run2" from-signed-signed.exe /s
module_exit_within 60
expect "its exit code" 0 "$GUI_EXIT"
expect "it installs" yes "$(same run2/readme.txt payload/readme.txt)"

[ "$GUI_FAILURES" -eq 0 ]
