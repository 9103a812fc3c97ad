#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the program needs.
# Idempotent: when all packages are present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libxcb1-dev
  # TGA and TIFF readers for the pictures that textures name
  qt6-image-formats-plugins
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-dejavu-core
  zlib1g-dev
  # the PNG decoder of the plain pictures compiled in (platform/draw/image.cpp)
  libpng-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth x11-utils x11-apps
  xdotool xclip openbox
  # xmodmap: the window tests bind the characters they type beyond ASCII
  x11-xserver-utils
  python3 python3-olefile python3-ezdxf python3-fonttools crudini
  librecad librecad-data
  poppler-utils xdg-utils
  libwmf-bin libwpg-tools hp2xx pstoedit
  libosmesa6-dev
  # the peer that the solid tests and benchmarks compare Boolean results with
  openscad
  clang libclang-rt-dev llvm
  # the linker of the sanitized test build (scripts/sanitizer-env.sh)
  lld
  # the optimised program's linker: it packs the relative relocations
  # (lld 14 cannot give them the C library's version mark)
  lld-16
  # The macro benchmark's yardstick: an embedded Lua (bench/ only).
  liblua5.4-dev
  # The peers of the 3-D exports: OpenCASCADE's Draw reads IGES (its
  # plug-ins load the libraries by the names the -dev packages give), and
  # view3dscene's tovrmlx3d reads VRML 1.0 and 2.0.
  occt-draw libocct-draw-dev libocct-data-exchange-dev view3dscene
  # The resource compiler that reads a saved menu script as a menu (tests).
  binutils-mingw-w64-x86-64
  # The peers that read and write the films the AVI tests compare (ffprobe,
  # ffmpeg); the program itself links none of their libraries.
  ffmpeg
  # Peers that read our BMP output and decode the pictures the image tests
  # compare against (PIL, ImageMagick's programs), and the contour finder
  # that the auto-trace tests check their corners with.
  python3-pil imagemagick python3-opencv python3-numpy
  # Automation over the session bus: the tests' private bus daemons, the
  # clients that call the program (python3-dbus, gdbus) and the check of
  # its introspection text against the bus's document type (introspect.dtd
  # of libdbus-1-dev, xmllint).
  dbus-daemon dbus-bin python3-dbus libglib2.0-bin libdbus-1-dev libxml2-utils
  # A client that waits for the user's clicks without blocking (its GLib loop).
  python3-gi
  # Scanning: the scan helper links the scanner library; its "test"
  # backend (libsane1) is what the scan tests scan from, sane-utils its
  # command-line front end for looking at a device by hand.
  libsane-dev libsane1 sane-utils
  # The profiler that lists the functions the start runs, which the
  # optimised build links together (scripts/gen-start-order.py).
  valgrind
  # The whole-process benchmark (bench/wholeprocess.py) sees the main
  # window map from the X server's own events.
  python3-xlib
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
