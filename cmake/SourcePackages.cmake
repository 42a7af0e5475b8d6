# Debian source packages compiled by this build: each fetched at the version tested with `apt-get
# source`, its files checked against the SHA-256 sums below before it is unpacked (dpkg-source
# then checks the remaining files against the checked .dsc). When the archive no longer has a
# pinned version, the build takes its current one of the same upstream series and warns
# (FetchSourcePackage.cmake). The deb-src list that `apt-get source` needs is set up by
# scripts/bootstrap. A new version is a new line here.
#   package  version  file=sha256...
set(luseamless_source_pins
  "tinyxml|2.6.2-6+deb12u1|tinyxml_2.6.2-6+deb12u1.dsc=1f1500f6ff3c627327ebe3fffa702ab3ccc0cd8af0b2cd046bad5cde5f538f5f|tinyxml_2.6.2.orig.tar.gz=15bdfdcec58a7da30adc87ac2b078e4417dbe5392f3afb719f9ba6d062645593"
  "faad2|2.10.1-1|faad2_2.10.1-1.dsc=be4bbb80a523da5f6ce1e5a0646ebd924ec6dda24d0aa161b3c218c58e7e3eaf|faad2_2.10.1.orig.tar.gz=4c16c71295ca0cbf7c3dfe98eb11d8fa8d0ac3042e41604cfd6cc11a408cf264"
  "ffmpeg|7:5.1.9-0+deb12u1|ffmpeg_5.1.9-0+deb12u1.dsc=055f82fca9a92f1d47216be2c2488d09373c7ca154806fbc36b0127c191d5104|ffmpeg_5.1.9.orig.tar.xz=d9b593bb2ba93d4b50f74177e0cdcd41747e708596367deed0c30348a71dd176")

# Sources are shared by every build tree that names the same cache folder (the presets name one
# under build/), and only ever read once unpacked.
set(LUSEAMLESS_CACHE_DIR ${CMAKE_BINARY_DIR}/cache CACHE PATH
  "Folder of the fetched source packages and the built libavcodec, shared between build trees")

include(FetchSourcePackage)
include(SourcePackageNotices)
