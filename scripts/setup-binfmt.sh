#!/usr/bin/env bash
# Lets this machine execute the 32-bit host programs. Most x86_64 desktops run them natively and need nothing;
# machines whose kernel runs no 32-bit user code get qemu-i386 registered through binfmt_misc. Best effort:
# the tests fall back to starting qemu-i386 themselves when registration is not possible.
set -u

probe="$(dirname "$0")/../build/bin/pipe32kvi"
if [ -x "$probe" ]; then
  "$probe" >/dev/null 2>&1
  [ $? -ne 126 ] && exit 0  # 126: the kernel refused the format
fi

qemu=$(command -v qemu-i386 || true)
[ -n "$qemu" ] || { echo "qemu-i386 not found; 32-bit hosts will not run here"; exit 0; }

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo -n"
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  $sudo mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null || true
fi
if [ -e /proc/sys/fs/binfmt_misc/register ] && [ ! -e /proc/sys/fs/binfmt_misc/qemu-i386 ]; then
  printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':' \
    | $sudo tee /proc/sys/fs/binfmt_misc/register >/dev/null 2>&1 || echo "could not register qemu-i386 with binfmt_misc"
fi
exit 0
