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
# The Windows build trees beside the native one, whose C examples run on the zips' libraries.
windows_builds=$(dirname "$native")
work=$native/package-tests
rm -rf "$work"
mkdir -p "$work"

# The filter's class identifier, as the header for hosts states it.
filter_clsid=$(sed -n 's|^// \({[0-9A-F-]*}\): the source filter.*|\1|p' "$repo/include/ILuSeamless.h")
filter_key="HKLM\\Software\\Classes\\CLSID\\$filter_clsid"
# The filter mapper's entry, in the category of DirectShow filters (CLSID_LegacyAmFilterCategory).
mapper_key="HKLM\\Software\\Classes\\CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\$filter_clsid"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\LuSeamless'
# The Media Foundation scheme handler's class and its entry for luseamless: URLs.
handler_clsid=$(sed -n 's|^// \({[0-9A-F-]*}\): the scheme handler.*|\1|p' \
    "$repo/include/LuSeamlessMediaFoundation.h")
handler_key="HKLM\\Software\\Classes\\CLSID\\$handler_clsid"
scheme_key='HKLM\Software\Microsoft\Windows Media Foundation\SchemeHandlers\luseamless:'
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

# lsplay.exe in FOLDER (a Windows path) renders the demo beside it, with lsplay's further
# options; the file must equal the native render.
lsplay_renders_demo() {
    local folder=$1 output=$work/lsplay.wav
    rm -f "$output"
    in_wine "$folder\\lsplay.exe" "$folder\\demo\\demo.xml" -o "$output" "${render_args[@]}" \
        "${@:2}" && cmp "$reference" "$output"
}
# The module in FOLDER (a Windows path) serves luseamless: URLs in the view of bitness VIEW.
expect_scheme_handler() {
    expect_value "LuSeamless playlists" "$2" "$scheme_key" "$handler_clsid" &&
        expect_value "$1\\LuSeamless.ax" "$2" "$handler_key\\InprocServer32" ""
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
    "$tree_win32"/{LuSeamless.ax,rbdec.dll,lsplay.exe,luseamless.dll} \
    "$tree_win64"/{LuSeamless.ax,rbdec.dll,lsplay.exe,luseamless.dll}
check "the zips hold the same files" same_files "$tree_win64" "${tree_files[@]}"
check "the zips hold the filter, the C library, decoder, lsplay, headers, notices and demo" \
    same_files "$tree_win32" LuSeamless.ax rbdec.dll lsplay.exe include/ILuSeamless.h \
    include/LuSeamlessMediaFoundation.h luseamless.dll lib/luseamless.dll.a include/luseamless.h \
    INTEGRATION.txt \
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
check "win64: each module serves luseamless: URLs in its own view" eval \
    'expect_scheme_handler "$folder32" 32 && expect_scheme_handler "$folder64" 64'
check "win64: the 32-bit lsplay.exe reads the installed demo with Media Foundation" \
    lsplay_renders_demo "$folder32" --media-foundation
check "win64: the 64-bit lsplay.exe reads the installed demo with Media Foundation" \
    lsplay_renders_demo "$folder64" --media-foundation

echo "the user's" >"$programs32/notes.txt"
echo "the user's" >"$programs64/demo/mine.xml"
check "win64: uninstall.exe /S runs" in_wine_until_done "$folder32\\uninstall.exe" /S
check "win64: no class, mapper, scheme or uninstall key is left in either view" eval \
    'expect_no_key "$filter_key" 32 64 && expect_no_key "$mapper_key" 32 64 &&
     expect_no_key "$handler_key" 32 64 && expect_no_key "$scheme_key" 32 64 &&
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
check "win32: the module serves luseamless: URLs" expect_scheme_handler "$folder" 32
check "win32: uninstall.exe /S removes the files and keys" eval \
    'in_wine_until_done "$folder\\uninstall.exe" /S && [ ! -e "$programs" ] &&
     expect_no_key "$filter_key" 32 && expect_no_key "$scheme_key" 32 &&
     expect_no_key "$uninstall_key" 32'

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
    check "$arch zip: regsvr32 registers the unpacked filter and scheme handler" eval \
        'in_wine regsvr32 /s "$tree/LuSeamless.ax" &&
         expect_value "$module" "${arch#win}" "$filter_key\\InprocServer32" "" &&
         expect_scheme_handler "${module%\\*}" "${arch#win}"'
    check "$arch zip: lsplay.exe renders the unpacked demo as the native tool does" \
        lsplay_renders_demo "${module%\\*}"
    # The C example of that build, beside the unpacked library, which finds rbdec.dll there.
    check "$arch zip: the C example on the unpacked luseamless.dll renders the demo as the native tool does" \
        eval 'cp "$windows_builds/$arch/bin/luseamless-wav.exe" "$tree/" &&
              rm -f "$work/library.wav" &&
              in_wine "$tree/luseamless-wav.exe" "${module%\\*}\\demo\\demo.xml" "$work/library.wav" \
                  "${render_args[@]}" && cmp "$reference" "$work/library.wav" &&
              rm "$tree/luseamless-wav.exe"'
    check "$arch zip: regsvr32 /u removes the registration" eval \
        'in_wine regsvr32 /u /s "$tree/LuSeamless.ax" && expect_no_key "$filter_key" "${arch#win}" &&
         expect_no_key "$scheme_key" "${arch#win}"'
    drop_prefix
done

# --- The .debs, and the same layout from cmake --install ---
arch_lib=lib/x86_64-linux-gnu
deb_of() { echo "$dist/${1}_${version}_amd64.deb"; }
debs_of() { local package; for package in "$@"; do deb_of "$package"; done; }
debs=(luseamless libluseamless1 libluseamless-dev gstreamer1.0-luseamless)
doc_files() { echo "share/doc/$1/copyright share/doc/$1/changelog.gz"; }
# shellcheck disable=SC2046
declare -A deb_files=(
    [luseamless]="bin/luseamless libexec/luseamless/luseamless libexec/luseamless/rbdec.so
        share/man/man1/luseamless.1.gz $(doc_files luseamless) share/doc/luseamless/demo/demo.xml
        share/doc/luseamless/demo/intro.aac share/doc/luseamless/demo/loop-a.aac
        share/doc/luseamless/demo/loop-b.aac share/doc/luseamless/demo/outro.aac"
    [libluseamless1]="$arch_lib/libluseamless.so.1 $arch_lib/libluseamless.so.1.0.0
        $arch_lib/luseamless/rbdec.so $(doc_files libluseamless1)
        share/lintian/overrides/libluseamless1"
    [libluseamless-dev]="include/luseamless.h $arch_lib/libluseamless.so
        $arch_lib/pkgconfig/luseamless.pc $(doc_files libluseamless-dev)
        share/doc/libluseamless-dev/examples/luseamless-wav.c
        share/doc/libluseamless-dev/examples/luseamless-sdl.c
        share/doc/libluseamless-dev/examples/luseamless.py
        share/doc/libluseamless-dev/examples/render.py"
    [gstreamer1.0-luseamless]="$arch_lib/gstreamer-1.0/libgstluseamless.so
        $(doc_files gstreamer1.0-luseamless)"
)
listed_paths() {
    local package
    for package in "$@"; do
        dpkg-deb --contents "$(deb_of "$package")" | awk '$1 !~ /^d/ { print $6 }'
    done | sed 's|^\./usr/||' | LC_ALL=C sort
}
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
# The C example, built with the flags pkg-config gives for the library installed below PREFIX
# (in the root SYSROOT, if given, as if that were /), and the Python example on that library,
# render the demo as the build does.
examples_build_and_run() {
    local prefix=$1 sysroot=${2-} output=$work/example.wav
    local examples=$prefix/share/doc/libluseamless-dev/examples flags
    rm -f "$work/luseamless-wav" "$output"
    flags=$(PKG_CONFIG_LIBDIR=$prefix/$arch_lib/pkgconfig PKG_CONFIG_SYSROOT_DIR=$sysroot \
        pkg-config --cflags --libs luseamless) || return 1
    # shellcheck disable=SC2086
    cc -std=c99 -Wall -Werror -o "$work/luseamless-wav" "$examples/luseamless-wav.c" $flags -lm &&
        LD_LIBRARY_PATH=$prefix/$arch_lib "$work/luseamless-wav" "$repo/examples/demo/demo.xml" \
            "$output" "${render_args[@]}" && cmp "$reference" "$output" || return 1
    rm -f "$output"
    LUSEAMLESS_LIBRARY=$prefix/$arch_lib/libluseamless.so.1 python3 "$examples/render.py" \
        "$repo/examples/demo/demo.xml" "$output" "${render_args[@]}" && cmp "$reference" "$output"
}
# GStreamer finds the plugin below PREFIX with nothing but its system plugin path, blacklists
# nothing there, and the element plays the demo's values.
plugin_found() {
    local prefix=$1 plugins=$1/$arch_lib/gstreamer-1.0 registry=$work/gst-registry.bin
    rm -f "$registry" "$work/gst.raw"
    env -u GST_PLUGIN_PATH GST_REGISTRY="$registry" GST_PLUGIN_SYSTEM_PATH="$plugins" \
        gst-inspect-1.0 luseamlesssrc >/dev/null || { echo "gst-inspect-1.0 finds no luseamlesssrc"; return 1; }
    if env -u GST_PLUGIN_PATH GST_REGISTRY="$registry" GST_PLUGIN_SYSTEM_PATH="$plugins" \
        gst-inspect-1.0 -b | grep -F "$prefix"; then
        echo "GStreamer blacklisted the files above"
        return 1
    fi
    env -u GST_PLUGIN_PATH GST_REGISTRY="$registry" \
        GST_PLUGIN_SYSTEM_PATH="$plugins:/usr/$arch_lib/gstreamer-1.0" gst-launch-1.0 -q \
        luseamlesssrc location="$repo/examples/demo/demo.xml" duration=60000000000 \
        fade=5000000000 ! audio/x-raw,format=S16LE ! filesink location="$work/gst.raw" &&
        cmp <(tail -c +45 "$reference") "$work/gst.raw"
}

for package in "${debs[@]}"; do
    # shellcheck disable=SC2086
    check "$package.deb: holds its files" diff <(listed_paths "$package") \
        <(printf '%s\n' ${deb_files[$package]} | LC_ALL=C sort)
done
check "the .debs: each but the library needs its exact version, and each its libraries" eval \
    'for package in luseamless libluseamless-dev gstreamer1.0-luseamless; do
         dpkg-deb --field "$(deb_of $package)" Depends | grep -qF "libluseamless1 (= $version)" ||
             { echo "$package does not depend on libluseamless1 (= $version)"; exit 1; }
     done
     dpkg-deb --field "$(deb_of luseamless)" Depends | grep -q libsndfile1 &&
     dpkg-deb --field "$(deb_of libluseamless1)" Depends | grep -q libtinyxml &&
     dpkg-deb --field "$(deb_of gstreamer1.0-luseamless)" Depends | grep -q libgstreamer1.0-0'
# shellcheck disable=SC2046
check "libluseamless-dev.deb: luseamless.pc names the prefix /usr" eval \
    'dpkg-deb --fsys-tarfile "$(deb_of libluseamless-dev)" |
         tar -xO ./usr/lib/x86_64-linux-gnu/pkgconfig/luseamless.pc | grep -qx "prefix=/usr"'
check "the .debs: lintian reports no error and no warning" \
    lintian --fail-on error,warning $(debs_of "${debs[@]}")

# A scratch root whose dpkg knows what this system has installed, so that it checks the
# packages' dependencies for real.
fresh_root() {
    root=$work/$1
    rm -rf "$root"
    mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
    cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
}
in_root() { dpkg --root="$root" --force-script-chrootless --force-not-root "$@"; }
nothing_left() {
    local left
    left=$(cd "$root" && find usr -mindepth 1 2>/dev/null)
    [ -z "$left" ] || { echo "left in the root:"; echo "$left"; return 1; }
}

fresh_root deb-root
# shellcheck disable=SC2046
check ".debs: dpkg installs them together into a scratch root" in_root -i $(debs_of "${debs[@]}")
check ".debs: the installed luseamless renders the installed demo as the build does" \
    tree_works "$root/usr"
check ".debs: the C and Python examples build and run on the installed library" \
    examples_build_and_run "$root/usr" "$root"
check ".debs: GStreamer finds the installed plugin by its system path and plays the demo" \
    plugin_found "$root/usr"
check ".debs: dpkg purges them and leaves nothing" eval \
    'in_root --purge "${debs[@]}" && nothing_left'

fresh_root deb-one-by-one
check ".debs one by one: the development files need the library" eval \
    '! in_root -i "$(deb_of libluseamless-dev)" && ! in_root -i "$(deb_of luseamless)"'
check ".debs one by one: the library, then its development files, run the examples" eval \
    'in_root --purge libluseamless-dev luseamless && in_root -i "$(deb_of libluseamless1)" &&
     in_root -i "$(deb_of libluseamless-dev)" && examples_build_and_run "$root/usr" "$root"'
check ".debs one by one: the plugin beside the library" eval \
    'in_root -i "$(deb_of gstreamer1.0-luseamless)" && plugin_found "$root/usr"'
check ".debs one by one: the tool beside the library" eval \
    'in_root -i "$(deb_of luseamless)" && tree_works "$root/usr"'
check ".debs one by one: the library stays while a package needs it" eval \
    '! in_root -r libluseamless1'
check ".debs one by one: each purged in turn leaves nothing" eval \
    'in_root --purge gstreamer1.0-luseamless && in_root --purge luseamless &&
     in_root --purge libluseamless-dev && tree=$(cd "$root" && find usr ! -type d) &&
     diff <(LC_ALL=C sort <<<"$tree" | sed "s|^usr/||") <(listed_paths libluseamless1) &&
     in_root --purge libluseamless1 && nothing_left'

check ".debs: the tool and the library unpacked anywhere with dpkg -x run" eval \
    'mkdir -p "$work/some where" && dpkg -x "$(deb_of luseamless)" "$work/some where/unpacked" &&
     dpkg -x "$(deb_of libluseamless1)" "$work/some where/unpacked" &&
     tree_works "$work/some where/unpacked/usr"'

prefix=$work/cmake-prefix
check "cmake --install to a prefix gives the layout of the .debs" eval \
    'cmake --install "$native" --prefix "$prefix" >/dev/null &&
     diff <(installed_paths "$prefix") <(listed_paths "${debs[@]}")'
check "cmake --install: the installed luseamless renders the installed demo as the build does" \
    tree_works "$prefix"
check "cmake --install: the examples build and run on the installed library" \
    examples_build_and_run "$prefix"
check "cmake --install: GStreamer finds the installed plugin by its system path" \
    plugin_found "$prefix"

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
