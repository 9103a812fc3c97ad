#!/usr/bin/env bash
# Writes the picture readers' seeds that ImageMagick makes (its convert,
# from a small picture of its own patterns) into fuzz/corpus/<target>/ as
# magick-*; scripts/fuzz.sh copies them beside the writers' seeds. Run it
# again only to change them: ImageMagick's output is not the same in every
# version, so they are checked in.
set -euo pipefail
cd "$(dirname "$0")/corpus"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 24x7 gradient:red-blue -fill green -draw 'rectangle 4,1 12,4' -depth 8 "$tmp/source.ppm"
make() {  # target name options
  local target=$1 name=$2
  shift 2
  mkdir -p "$target" fuzz_image
  convert "$tmp/source.ppm" "$@" "$target/$name"
  [ "$target" = fuzz_image ] || cp "$target/$name" "fuzz_image/$name"
}
make fuzz_pcx magick-rgb.pcx -type TrueColor
make fuzz_pcx magick-palette.pcx -colors 12 -type Palette
make fuzz_pcx magick-mono.pcx -monochrome
make fuzz_psd magick-rle.psd -depth 8
make fuzz_psd magick-grey.psd -colorspace Gray -depth 8
make fuzz_psd magick-deep.psd -depth 16
make fuzz_pict magick-direct.pct
make fuzz_pict magick-indexed.pct -colors 12 -type Palette
make fuzz_pict magick-mono.pct -monochrome
make fuzz_tga magick-rgb.tga
make fuzz_tga magick-rle.tga -compress RLE
make fuzz_tga magick-palette.tga -colors 12 -type Palette
make fuzz_tga magick-grey.tga -colorspace Gray
make fuzz_image magick.png -strip
make fuzz_image magick.gif
# A Photo CD pack is larger than the fuzzers' inputs: its head (the
# information sectors) is the seed; fuzz_pcd fills the rest out.
convert "$tmp/source.ppm" "$tmp/pack.pcd"
mkdir -p fuzz_pcd
head -c 8192 "$tmp/pack.pcd" > fuzz_pcd/magick-head.pcd
