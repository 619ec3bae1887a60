#!/usr/bin/env bash
# Regenerates assets/ from the published npm packages:
#   fonts/  Geist Mono Regular and Bold (npm "geist", OFL-1.1)
#   flags/  251 flags, 96x72 8-bit palette PNGs (npm "flag-icons", MIT)
#   icons/  the 19 Material glyphs the interface uses (npm "@material-design-icons/svg", Apache-2.0)
#   brand/  mark.png and tray.png, rasterised from our own drawings brand/mark.svg and brand/tray.svg, and
#           korvane.ico, the Windows application icon (16, 32, 48 and 256 px)
# The results and their licence texts are committed; the build only embeds them and needs none of these tools.
set -euo pipefail
cd "$(dirname "$0")/.."
out=assets

need() { command -v "$1" >/dev/null || { echo "gen-assets: $1 is missing (package $2)" >&2; exit 1; }; }
if ! command -v rsvg-convert >/dev/null || ! command -v pngquant >/dev/null || ! command -v convert >/dev/null; then
  sudo=""; [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends librsvg2-bin imagemagick pngquant npm >/dev/null
fi
need npm npm; need rsvg-convert librsvg2-bin; need convert imagemagick; need pngquant pngquant

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent geist@1.10.0 flag-icons@7.6.0 @material-design-icons/svg@0.14.15 >/dev/null)
for tgz in "$work"/*.tgz; do
  dir="$work/$(basename "$tgz" .tgz)"
  mkdir -p "$dir" && tar xzf "$tgz" -C "$dir"
done
geist="$work/geist-1.10.0/package"
flagpkg="$work/flag-icons-7.6.0/package"
mdi="$work/material-design-icons-svg-0.14.15/package"

# Fonts.
mkdir -p $out/fonts
cp "$geist/dist/fonts/geist-mono/GeistMono-Regular.ttf" "$geist/dist/fonts/geist-mono/GeistMono-Bold.ttf" $out/fonts/
cp "$geist/LICENSE.txt" $out/fonts/LICENSE.txt

# Flags: every ISO 3166-1 alpha-2 code, plus the European Union and Kosovo.
codes="ad ae af ag ai al am ao aq ar as at au aw ax az ba bb bd be bf bg bh bi bj bl bm bn bo bq br bs bt bv bw
by bz ca cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz de dj dk dm do dz ec ee eg eh er es et fi fj fk fm
fo fr ga gb gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy hk hm hn hr ht hu id ie il im in io iq ir is it je
jm jo jp ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma mc md me mf mg mh mk ml mm mn mo mp
mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nu nz om pa pe pf pg ph pk pl pm pn pr ps pt pw py qa
re ro rs ru rw sa sb sc sd se sg sh si sj sk sl sm sn so sr ss st sv sx sy sz tc td tf tg th tj tk tl tm tn to tr
tt tv tw tz ua ug um us uy uz va vc ve vg vi vn vu wf ws ye yt za zm zw eu xk"
rm -rf $out/flags && mkdir -p $out/flags
for c in $codes; do
  rsvg-convert -w 96 -h 72 -f png "$flagpkg/flags/4x3/$c.svg" -o "$work/$c.png"
  # Opaque flags lose their alpha channel, or anti-aliasing leaves see-through seams between stripes;
  # Nepal's flag is not rectangular and keeps it.
  [[ $c == np ]] || convert "$work/$c.png" -alpha off "$work/$c.png"
  pngquant --strip --speed 1 --nofs --force --output $out/flags/$c.png 256 "$work/$c.png"
done
cp "$flagpkg/LICENSE" $out/flags/LICENSE

# Icons: one file per glyph, named as the interface names it.
rm -rf $out/icons && mkdir -p $out/icons
while read -r name src; do
  cp "$mdi/$src.svg" "$out/icons/$name.svg"
done <<'LIST'
power filled/power_settings_new
shield filled/security
lock filled/lock
check filled/check
search filled/search
gear filled/settings
person filled/person
cross filled/close
chevron_right filled/chevron_right
alert filled/warning
arrow_back filled/arrow_back
open_in_new filled/open_in_new
refresh filled/refresh
verified_user filled/verified_user
autorenew filled/autorenew
exit_to_app filled/exit_to_app
system_update filled/system_update_alt
info outlined/info
help filled/help_outline
LIST
cp "$mdi/LICENSE" $out/icons/LICENSE

# Brand mark.
rsvg-convert -w 1024 -h 1024 -f png $out/brand/mark.svg -o "$work/mark.png"
cp "$work/mark.png" $out/brand/mark.png
# The notification-area artwork: the K of the mark on a dark square, opaque 8-bit RGB; the icon adds the green
# dot only while the tunnel is up, so green in the panel always means protected.
rsvg-convert -w 256 -h 256 -f png $out/brand/tray.svg -o "$work/tray.png"
convert "$work/tray.png" -alpha off -strip -define png:color-type=2 $out/brand/tray.png
# The application icon of the Windows program, each size drawn from the drawing.
for size in 16 32 48 256; do
  rsvg-convert -w $size -h $size -f png $out/brand/mark.svg -o "$work/app-$size.png"
done
convert "$work"/app-{16,32,48,256}.png $out/brand/korvane.ico

echo "gen-assets: $(ls $out/flags/*.png | wc -l) flags, $(ls $out/icons/*.svg | wc -l) icons, fonts and mark in $out/"
