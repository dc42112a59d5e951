#!/bin/sh
# The built package's control fields and contents: exactly the files we
# install, owned by root with the usual modes, each of the kind it claims to
# be, and the desktop entry, metainfo, icons and program agreeing with each other.
#
#   contents.sh DEB_DIR VERSION CAPTION METAINFO_NAME ICON_SIZE...
set -eu

[ $# -ge 5 ] || { echo "usage: $0 DEB_DIR VERSION CAPTION METAINFO_NAME ICON_SIZE..." >&2; exit 2; }
debdir=$1
version=$2
caption=$3
metainfo_name=$4
shift 4
sizes=$*

set -- "$debdir"/deviv_*.deb
deb=$1
[ -f "$deb" ] || { echo "FAIL: no package in $debdir" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {  # expect_field NAME VALUE
    actual=$(field "$1")
    [ "$actual" = "$2" ] || fail "$1 is '$actual', expected '$2'"
}
expect_field Package deviv
expect_field Version "$version"
expect_field Architecture "$(dpkg --print-architecture)"
expect_field Section graphics
expect_field Priority optional
maintainer=$(field Maintainer)
echo "$maintainer" | grep -q '^[^<>]*[^ ] <[^@<> ]*@[^@<> ]*>$' || fail "Maintainer '$maintainer' is not 'Name <address>'"
synopsis=$(field Description | head -n 1)
[ -n "$synopsis" ] && [ ${#synopsis} -le 80 ] || fail "Description synopsis '$synopsis' is empty or too long"
[ "$(field Description | wc -l)" -gt 1 ] || fail "Description has no long description"
depends=$(field Depends)
echo "Depends: $depends"
# dpkg-shlibdeps gives each library package a minimum version; a hand-written
# line would not have them.
for library in libqt6widgets6 libqt6gui6 libqt6core6 libqt6dbus6 libx11-6 libxi6 libxrandr2 libc6 libstdc++6; do
    echo "$depends" | tr ',' '\n' | awk -v lib="$library" '$1 == lib && $2 == "(>=" { found = 1 } END { exit !found }' ||
        fail "Depends does not name $library with a minimum version"
done

# The file list: every entry root-owned, directories and the program 0755,
# other files 0644, and exactly these files.
dpkg-deb -c "$deb" > "$scratch/listing"
awk '$2 != "root/root" { print "FAIL: " $6 " is owned by " $2; bad = 1 } END { exit bad }' \
    "$scratch/listing" >&2 || failures=$((failures + 1))
awk '{ kind = substr($1, 1, 1); path = $6
       if (kind == "d") want = "drwxr-xr-x"
       else if (path == "./usr/bin/deviv") want = "-rwxr-xr-x"
       else want = "-rw-r--r--"
       if ($1 != want) { print "FAIL: " path " has mode " $1 ", expected " want; bad = 1 } }
     END { exit bad }' "$scratch/listing" >&2 || failures=$((failures + 1))

{
    echo ./usr/bin/deviv
    echo ./usr/share/applications/deviv.desktop
    echo "./usr/share/metainfo/$metainfo_name"
    for size in $sizes; do
        echo "./usr/share/icons/hicolor/${size}x${size}/apps/deviv.png"
    done
    echo ./usr/share/icons/hicolor/scalable/apps/deviv.svg
    echo ./usr/share/man/man1/deviv.1.gz
    echo ./usr/share/doc/deviv/copyright
    echo ./usr/share/doc/deviv/changelog.gz
} | sort > "$scratch/expected"
awk 'substr($1, 1, 1) != "d" { print $6 }' "$scratch/listing" | sort > "$scratch/actual"
if ! diff -u "$scratch/expected" "$scratch/actual" > "$scratch/diff"; then
    fail "the package's files are not the expected ones (- expected, + in the package):"
    cat "$scratch/diff" >&2
fi

# What each file is.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
share=$root/usr/share
kind() { file -b "$1"; }
expect_kind() {  # expect_kind PATH PATTERN
    [ -e "$1" ] || { fail "${1#"$root"} is missing"; return 0; }
    k=$(kind "$1")
    echo "$k" | grep -Eq "$2" || fail "${1#"$root"} is '$k', expected /$2/"
}
expect_kind "$root/usr/bin/deviv" '^ELF .*executable.*, stripped$'
for size in $sizes; do
    expect_kind "$share/icons/hicolor/${size}x${size}/apps/deviv.png" "^PNG image data, $size x $size, "
done
expect_kind "$share/icons/hicolor/scalable/apps/deviv.svg" '^SVG Scalable Vector Graphics image'
expect_kind "$share/man/man1/deviv.1.gz" '^gzip compressed data, max compression'
expect_kind "$share/doc/deviv/changelog.gz" '^gzip compressed data, max compression'
if [ -e "$share/man/man1/deviv.1.gz" ]; then
    gzip -cd "$share/man/man1/deviv.1.gz" | grep -q "^\.TH DEVIV 1 .*\"deviv $version\"" ||
        fail "the man page's title line does not carry version $version"
fi
if [ -e "$share/doc/deviv/changelog.gz" ]; then
    first=$(gzip -cd "$share/doc/deviv/changelog.gz" | head -n 1)
    echo "$first" | grep -q "^deviv ($version) " || fail "the changelog starts '$first', not with version $version"
fi
if [ -e "$share/doc/deviv/copyright" ]; then
    head -n 1 "$share/doc/deviv/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in the machine-readable format"
    grep -qx 'License: MIT' "$share/doc/deviv/copyright" || fail "the copyright file does not name the MIT license"
fi

# The desktop entry, the metainfo, the icons and the program name each other.
desktop=$share/applications/deviv.desktop
metainfo=$share/metainfo/$metainfo_name
if [ -e "$desktop" ] && [ -e "$metainfo" ]; then
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(key Name)" = "$caption" ] || fail "the desktop entry's Name is '$(key Name)', not the window caption '$caption'"
    [ -x "$root/usr/bin/$(key Exec)" ] || fail "the desktop entry's Exec '$(key Exec)' is not an installed program"
    for size in $sizes scalable; do
        [ "$size" = scalable ] && dir=scalable ext=svg || dir=${size}x$size ext=png
        [ -e "$share/icons/hicolor/$dir/apps/$(key Icon).$ext" ] ||
            fail "no $dir icon named by the desktop entry's Icon '$(key Icon)'"
    done
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [ "$launchable" = deviv.desktop ] || fail "the metainfo launches '$launchable'"
    name=$(sed -n 's:.*<name>\(.*\)</name>.*:\1:p' "$metainfo")
    [ "$name" = "$caption" ] || fail "the metainfo's name is '$name', not '$caption'"
    releases=$(sed -n 's:.*<release version="\([^"]*\)".*:\1:p' "$metainfo" | head -n 1)
    [ "$releases" = "$version" ] || fail "the metainfo's latest release is '$releases', not $version"
    id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
    [ "$id.metainfo.xml" = "$metainfo_name" ] || fail "the metainfo's id '$id' does not match its file name"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package $deb: control fields and $(wc -l < "$scratch/actual") files as expected"
