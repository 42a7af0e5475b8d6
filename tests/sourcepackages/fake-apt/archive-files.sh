# The files of a source package's version in the fake archive: .dsc, upstream tarball, Debian
# tarball, named as Debian names them (no epoch; the tarball without the Debian revision).
archive_files() {
  local package=$1 version=${2#*:}
  local upstream=${version%-*}
  echo "${package}_$version.dsc ${package}_$upstream.orig.tar.xz ${package}_$version.debian.tar.xz"
}
