#!/usr/bin/env bash
# make install into a scratch DESTDIR: every file where it belongs, and a tree a module author
# can build against: the example module is compiled with the installed headers and pkg-config
# file, and the installed vorn loads it and its own table module from its module folder.
# Usage: install_test.sh VORN (the build folder is that of VORN).
set -u
build=$(cd "$(dirname "$1")" && pwd)
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
prefix=/opt/vorn-test
root=$work/root$prefix
fail=0

DESTDIR=$work/root cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; exit 1; }

want="bin/vorn lib/libvornapi.so lib/vorn/modules/grafel.vmod lib/pkgconfig/vorn.pc
      share/man/man1/vorn.1 share/applications/vorn.desktop share/mime/packages/vorn.xml
      share/icons/hicolor/scalable/apps/vorn.svg share/icons/hicolor/48x48/apps/vorn.png
      share/icons/hicolor/256x256/apps/vorn.png"
for h in "$src"/host/*.h; do want="$want include/vorn/host/$(basename "$h")"; done
for f in $want; do
  [ -f "$root/$f" ] || { echo "not installed: $f"; fail=1; }
done
[ -x "$root/bin/vorn" ] || { echo "bin/vorn is not executable"; fail=1; }
grep -q "^\.TH VORN 1" "$root/share/man/man1/vorn.1" || { echo "vorn.1 is not a man page"; fail=1; }

# [ The desktop program: a valid entry opening patchers in windows, their type, the icon ]
entry=$root/share/applications/vorn.desktop
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" >"$work/validate" 2>&1 || { echo "vorn.desktop is not valid:"; cat "$work/validate"; fail=1; }
else
  echo "desktop-file-validate is not installed: the entry is not validated"
fi
grep -qx 'Exec=vorn --window %f' "$entry" || { echo "vorn.desktop does not open files with vorn --window"; fail=1; }
grep -qx 'MimeType=application/x-vorn-patcher;' "$entry" || { echo "vorn.desktop names no patcher type"; fail=1; }
grep -q '<glob pattern="\*.vpat"/>' "$root/share/mime/packages/vorn.xml" &&
  grep -q 'type="application/x-vorn-patcher"' "$root/share/mime/packages/vorn.xml" ||
  { echo "vorn.xml does not give *.vpat the patcher type"; fail=1; }
# A PNG's width and height: big-endian words at bytes 16 and 20, after its signature.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'; }
for size in 48 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/vorn.png
  [ "$(head -c 4 "$icon" | tail -c 3)" = "PNG" ] && [ "$(png_size "$icon")" = "${size}x${size}" ] ||
    { echo "the ${size} px icon is no PNG of that size: $(png_size "$icon")"; fail=1; }
done
grep -q '<svg' "$root/share/icons/hicolor/scalable/apps/vorn.svg" || { echo "vorn.svg is no SVG"; fail=1; }

# The tree is not at its prefix: vorn.pc finds its prefix from where it lies.
flags=$(PKG_CONFIG_PATH=$root/lib/pkgconfig pkg-config --cflags --libs vorn) \
  || { echo "pkg-config does not read vorn.pc"; exit 1; }
cc -std=c11 -Wall -Wextra -pedantic -Werror -shared -fPIC $flags \
   "$src/examples/module/hello.c" -o "$work/hello.vmod" || { echo "the example module does not build"; exit 1; }

printf 'new h hello\nsend h bang\nsend h 21\nnew t table @size 3\nattr t size\n' >"$work/run.vorn"
cat >"$work/want" <<'OUT'
post h: hello, 1
post h: 42
t.size: 3
OUT
env -u VORN_MODULE_PATH "$root/bin/vorn" --module "$work/hello.vmod" "$work/run.vorn" >"$work/got" 2>"$work/err"
status=$?
diff -u "$work/want" "$work/got" || fail=1
[ "$status" -eq 0 ] || { echo "the installed vorn exited with $status"; cat "$work/err"; fail=1; }
exit $fail
