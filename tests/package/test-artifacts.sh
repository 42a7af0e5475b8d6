#!/usr/bin/env bash
# Tests the artifacts of scripts/package as a user meets them, each in a fresh folder or Wine
# prefix: the installer in a 64-bit prefix (over an older version of itself, both filters
# registered in both registry views, lsplay from both folders, silent uninstall) and in a
# 32-bit one; each zip unpacked and registered with regsvr32; the .deb's contents, an install
# into a scratch root and lintian; cmake --install of the native build. Every render of the
# installed demo must equal the native build's render, byte for byte.
#   tests/package/test-artifacts.sh DIST_FOLDER NATIVE_BUILD_TREE
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 DIST_FOLDER NATIVE_BUILD_TREE" >&2
    exit 2
fi
dist=$(realpath "$1")
native=$(realpath "$2")
repo=$(realpath "$(dirname "$0")/../..")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$native/CMakeCache.txt")
wine_run=$repo/cmake/wine-run.sh
work=$native/package-tests
rm -rf "$work"
mkdir -p "$work"

# The filter's class identifier, as the header for hosts states it.
filter_clsid=$(sed -n 's|^// \({[0-9A-F-]*}\): the source filter.*|\1|p' "$repo/include/ILuSeamless.h")
filter_key="HKLM\\Software\\Classes\\CLSID\\$filter_clsid"
# The filter mapper's entry, in the category of DirectShow filters (CLSID_LegacyAmFilterCategory).
mapper_key="HKLM\\Software\\Classes\\CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\$filter_clsid"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LuSeamless'
render_args=(-d 60 -f 5)

# shellcheck source=../support/checks.sh
source "$repo/tests/support/checks.sh"

# Runs a Windows program in the prefix ($prefix, $arch).
in_wine() { "$wine_run" --arch "$arch" --prefix "$prefix" "$@"; }
# The same, then waits for every process it started: an uninstaller runs on as a copy of
# itself after the program Wine started has ended.
in_wine_until_done() {
    in_wine "$@"
    local status=$?
    WINEPREFIX=$prefix wineserver -w
    return $status
}
# Names a new prefix; its first use makes it.
fresh_prefix() {
    arch=$1
    prefix=$work/prefix-$2
}
drop_prefix() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null
    rm -rf "$prefix" "$prefix.lock"
}

# The value (the default one for an empty NAME) of a registry key in the view of bitness VIEW.
reg_value() {
    local view=$1 key=$2 name=$3
    local select=(/ve)
    [ -n "$name" ] && select=(/v "$name")
    in_wine reg query "$key" "${select[@]}" "/reg:$view" 2>/dev/null |
        sed -n 's/^    .*    REG_[A-Z_]*    //p'
}
expect_value() {
    local expected=$1 actual
    shift
    actual=$(reg_value "$@")
    [ "$actual" = "$expected" ] || { echo "$2 $3 (view $1) is '$actual', not '$expected'"; return 1; }
}
expect_no_key() {
    local view
    for view in "${@:2}"; do
        if in_wine reg query "$1" "/reg:$view" >/dev/null 2>&1; then
            echo "$1 is still there (view $view)"
            return 1
        fi
    done
}

# The sorted files below FOLDER, relative to it.
files_of() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
same_files() {
    diff <(files_of "$1") <(printf '%s\n' "${@:2}" | LC_ALL=C sort | sed '/^$/d')
}

# PE files carry the version in their version resource: the UTF-16 string after ProductVersion.
product_version() { strings -el "$1" | grep -A1 -x ProductVersion | sed -n 2p; }
versions_agree() {
    local file status=0
    for file in "$@"; do
        if [ "$(product_version "$file")" != "$version" ]; then
            echo "$file: ProductVersion '$(product_version "$file")', not '$version'"
            status=1
        fi
    done
    return $status
}

# lsplay.exe in FOLDER (a Windows path) renders the demo beside it; the file must equal the
# native render.
lsplay_renders_demo() {
    local folder=$1 output=$work/lsplay.wav
    rm -f "$output"
    in_wine "$folder\\lsplay.exe" "$folder\\demo\\demo.xml" -o "$output" "${render_args[@]}" &&
        cmp "$reference" "$output"
}

reference=$work/reference.wav
if ! "$native/bin/luseamless" render "$repo/examples/demo/demo.xml" -o "$reference" \
    "${render_args[@]}" --quiet; then
    echo "the native render of the demo failed" >&2
    exit 1
fi

check "SHA256SUMS lists every artifact with its checksum" eval \
    '(cd "$dist" && sha256sum --quiet -c SHA256SUMS) &&
     diff <(cd "$dist" && ls | grep -vx SHA256SUMS) <(sed "s/^[0-9a-f]*  //" "$dist/SHA256SUMS" | sort)'

setup=$dist/LuSeamless-$version-setup.exe
for arch in win32 win64; do
    check "LuSeamless-$version-$arch.zip unpacks" \
        unzip -q "$dist/LuSeamless-$version-$arch.zip" -d "$work/zip-$arch"
    declare "tree_$arch=$work/zip-$arch/LuSeamless-$version-$arch"
done
mapfile -t tree_files < <(files_of "$tree_win32")

check "every Windows file carries version $version" versions_agree "$setup" \
    "$tree_win32"/{LuSeamless.ax,rbdec.dll,lsplay.exe} "$tree_win64"/{LuSeamless.ax,rbdec.dll,lsplay.exe}
check "the zips hold the same files" same_files "$tree_win64" "${tree_files[@]}"
check "the zips hold the filter, decoder, lsplay, header, notices and demo" same_files \
    "$tree_win32" LuSeamless.ax rbdec.dll lsplay.exe include/ILuSeamless.h INTEGRATION.txt \
    LICENSE.txt THIRD-PARTY-NOTICES.txt demo/demo.xml demo/intro.aac demo/loop-a.aac \
    demo/loop-b.aac demo/outro.aac

# --- The installer on 64-bit Windows, first over an older version of itself ---
older=$(echo "$version" | awk -F. '{ if ($3 > 0) print $1 "." $2 "." $3 - 1
    else if ($2 > 0) print $1 "." $2 - 1 ".0"; else print $1 - 1 ".0.0" }')
for arch in win32 win64; do
    cp -r "$work/zip-$arch/LuSeamless-$version-$arch" "$work/older-$arch"
    echo "a file the newer version does not have" >"$work/older-$arch/obsolete.txt"
done
check "an installer of version $older builds" "$repo/packaging/windows/make-installer.sh" \
    "$older" "$work/older-win32" "$work/older-win64" "$work/older-setup.exe"

fresh_prefix win64 installer-win64
programs32=$prefix/drive_c/Program\ Files\ \(x86\)/LuSeamless
programs64=$prefix/drive_c/Program\ Files/LuSeamless
folder32='C:\Program Files (x86)\LuSeamless'
folder64='C:\Program Files\LuSeamless'
check "win64: version $older installs silently" in_wine_until_done "$work/older-setup.exe" /S
check "win64: version $older is listed" expect_value "$older" 32 "$uninstall_key" DisplayVersion
check "win64: setup.exe /S installs over it" in_wine_until_done "$setup" /S
check "win64: one entry under Apps & features, of version $version" eval \
    '[ "$(in_wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s /reg:32 |
        grep -c "DisplayName    REG_SZ    LuSeamless\$")" = 1 ] &&
     expect_value "$version" 32 "$uninstall_key" DisplayVersion &&
     expect_no_key "$uninstall_key" 64'
check "win64: the 32-bit folder holds this version's files and the uninstaller" same_files \
    "$programs32" "${tree_files[@]}" uninstall.exe
check "win64: the 64-bit folder holds this version's files" same_files "$programs64" \
    "${tree_files[@]}"
check "win64: the installed files are the 32- and 64-bit builds" eval \
    'cmp "$programs32/LuSeamless.ax" "$tree_win32/LuSeamless.ax" &&
     cmp "$programs64/LuSeamless.ax" "$tree_win64/LuSeamless.ax" &&
     cmp "$programs64/rbdec.dll" "$tree_win64/rbdec.dll"'
check "win64: the uninstaller carries version $version" versions_agree "$programs32/uninstall.exe"
check "win64: the 32-bit filter is registered in the 32-bit view" expect_value \
    "$folder32\\LuSeamless.ax" 32 "$filter_key\\InprocServer32" ""
check "win64: the 64-bit filter is registered in the 64-bit view" expect_value \
    "$folder64\\LuSeamless.ax" 64 "$filter_key\\InprocServer32" ""
check "win64: the filter mapper lists the filter in both views" eval \
    'expect_value "$filter_clsid" 32 "$mapper_key" CLSID && expect_value "$filter_clsid" 64 "$mapper_key" CLSID'
check "win64: the 32-bit lsplay.exe renders the installed demo as the native tool does" \
    lsplay_renders_demo "$folder32"
check "win64: the 64-bit lsplay.exe renders the installed demo as the native tool does" \
    lsplay_renders_demo "$folder64"

echo "the user's" >"$programs32/notes.txt"
echo "the user's" >"$programs64/demo/mine.xml"
check "win64: uninstall.exe /S runs" in_wine_until_done "$folder32\\uninstall.exe" /S
check "win64: no class, mapper or uninstall key is left in either view" eval \
    'expect_no_key "$filter_key" 32 64 && expect_no_key "$mapper_key" 32 64 &&
     expect_no_key "$uninstall_key" 32 64'
check "win64: only the user's files are left" eval \
    'same_files "$programs32" notes.txt && same_files "$programs64" demo/mine.xml'
drop_prefix

# --- The installer on 32-bit Windows: the 32-bit filter only ---
fresh_prefix win32 installer-win32
programs=$prefix/drive_c/Program\ Files/LuSeamless
folder='C:\Program Files\LuSeamless'
check "win32: setup.exe /S installs" in_wine_until_done "$setup" /S
check "win32: Program Files holds the 32-bit files and the uninstaller" eval \
    'same_files "$programs" "${tree_files[@]}" uninstall.exe &&
     cmp "$programs/LuSeamless.ax" "$tree_win32/LuSeamless.ax" &&
     [ ! -e "$prefix/drive_c/Program Files (x86)" ]'
check "win32: the filter is registered" expect_value "$folder\\LuSeamless.ax" 32 \
    "$filter_key\\InprocServer32" ""
check "win32: lsplay.exe renders the installed demo as the native tool does" \
    lsplay_renders_demo "$folder"
check "win32: uninstall.exe /S removes the files and keys" eval \
    'in_wine_until_done "$folder\\uninstall.exe" /S && [ ! -e "$programs" ] &&
     expect_no_key "$filter_key" 32 && expect_no_key "$uninstall_key" 32'

# A filter that cannot register fails the installation, and the uninstaller still clears it.
cp -r "$tree_win32" "$work/broken-win32"
echo "no module" >"$work/broken-win32/LuSeamless.ax"
check "win32: an installer whose filter cannot register builds" \
    "$repo/packaging/windows/make-installer.sh" "$version" "$work/broken-win32" "$tree_win64" \
    "$work/broken-setup.exe"
check "win32: its setup.exe /S fails" eval '! in_wine_until_done "$work/broken-setup.exe" /S'
check "win32: its uninstall.exe /S removes what it left" eval \
    'in_wine_until_done "$folder\\uninstall.exe" /S && [ ! -e "$programs" ] &&
     expect_no_key "$uninstall_key" 32'
drop_prefix

# --- Each zip, unpacked, registered from its folder ---
for arch in win32 win64; do
    tree_var=tree_$arch
    tree=${!tree_var}
    fresh_prefix "$arch" "zip-$arch"
    module="Z:${tree//\//\\}\\LuSeamless.ax"
    check "$arch zip: regsvr32 registers the unpacked filter" eval \
        'in_wine regsvr32 /s "$tree/LuSeamless.ax" &&
         expect_value "$module" "${arch#win}" "$filter_key\\InprocServer32" ""'
    check "$arch zip: lsplay.exe renders the unpacked demo as the native tool does" \
        lsplay_renders_demo "${module%\\*}"
    check "$arch zip: regsvr32 /u removes the registration" eval \
        'in_wine regsvr32 /u /s "$tree/LuSeamless.ax" && expect_no_key "$filter_key" "${arch#win}"'
    drop_prefix
done

# --- The .deb, and the same layout from cmake --install ---
deb=$dist/luseamless_${version}_amd64.deb
linux_files=(bin/luseamless libexec/luseamless/luseamless libexec/luseamless/rbdec.so
    share/man/man1/luseamless.1.gz share/doc/luseamless/copyright
    share/doc/luseamless/changelog.gz share/doc/luseamless/demo/demo.xml
    share/doc/luseamless/demo/intro.aac share/doc/luseamless/demo/loop-a.aac
    share/doc/luseamless/demo/loop-b.aac share/doc/luseamless/demo/outro.aac
    share/lintian/overrides/luseamless)
listed_paths() { dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort; }
installed_paths() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }

# The tree below PREFIX works where it lies: the tool through its link renders the demo of
# the tree, and its man page covers every command the tool lists.
tree_works() {
    local prefix=$1 output=$work/installed.wav command
    rm -f "$output"
    "$prefix/bin/luseamless" render "$prefix/share/doc/luseamless/demo/demo.xml" -o "$output" \
        "${render_args[@]}" --quiet && cmp "$reference" "$output" || return 1
    for command in $("$prefix/bin/luseamless" --help |
        sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z0-9-]*\) .*/\1/p'); do
        zcat "$prefix/share/man/man1/luseamless.1.gz" | grep -q "^\.SS \"luseamless $command\"" ||
            { echo "the man page lacks the command $command"; return 1; }
    done
}

check ".deb: holds the tool, its decoder, the man page, the notices and the demo" \
    diff <(listed_paths) <(printf '%s\n' "${linux_files[@]}" | LC_ALL=C sort)
check ".deb: declares its library dependencies" eval \
    'dpkg-deb --field "$deb" Depends | grep -q libsndfile1'
check ".deb: lintian reports no error" lintian --fail-on error "$deb"

root=$work/deb-root
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
check ".deb: dpkg installs it into a scratch root" \
    dpkg --root="$root" --force-depends --force-script-chrootless --force-not-root -i "$deb"
check ".deb: the installed luseamless renders the installed demo as the build does" \
    tree_works "$root/usr"
check ".deb: dpkg removes it again" eval \
    'dpkg --root="$root" --force-script-chrootless --force-not-root --purge luseamless &&
     [ ! -e "$root/usr/bin/luseamless" ]'
check ".deb: unpacked anywhere with dpkg -x, it runs" eval \
    'mkdir -p "$work/some where" && dpkg -x "$deb" "$work/some where/unpacked" && tree_works "$work/some where/unpacked/usr"'

prefix=$work/cmake-prefix
check "cmake --install to a prefix gives the layout of the .deb" eval \
    'cmake --install "$native" --prefix "$prefix" >/dev/null &&
     diff <(installed_paths "$prefix") <(listed_paths)'
check "cmake --install: the installed luseamless renders the installed demo as the build does" \
    tree_works "$prefix"

# --- The corresponding source ---
# Every Debian source package in it unpacks, so its files are those its .dsc names.
source_packages_unpack() {
    local dsc status=0 count=0
    for dsc in "$work/source/LuSeamless-$version-source/third-party"/*.dsc; do
        [ -e "$dsc" ] || break
        count=$((count + 1))
        dpkg-source --no-copy -x "$dsc" "$work/source/unpacked-$count" >/dev/null || status=1
        rm -rf "$work/source/unpacked-$count"
    done
    [ $count -gt 0 ] || { echo "no source package"; return 1; }
    return $status
}
mkdir -p "$work/source"
check "the source tar holds our source and the Debian source packages compiled in" eval \
    'tar -xf "$dist/LuSeamless-$version-source.tar" -C "$work/source" &&
     cmp "$work/source/LuSeamless-$version-source/luseamless-$version/CMakeLists.txt" "$repo/CMakeLists.txt" &&
     source_packages_unpack'

checks_done && rm -rf "$work"
