#!/usr/bin/env bash
# Builds the release plug-ins, installs them for the current user (~/.vst3, ~/.lv2), and renders a
# short musical phrase through the installed VST3 at a few telling settings, with a spectrogram of
# each result. Everything lands in renders/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

# Paths inside the checkout reach the compiler cache relative to it, so clones in other folders
# share cached objects.
export CCACHE_BASEDIR="$PWD"

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSORROWMILL_LTO=ON \
    -DSORROWMILL_TESTS=OFF -DSORROWMILL_BENCHMARKS=OFF
ninja -C "$build" Sorrowmill_VST3 Sorrowmill_LV2 Sorrowmill_Standalone sorrowmill-render

artefacts="$build/Sorrowmill_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Sorrowmill.vst3" "$HOME/.lv2/Sorrowmill.lv2"
cp -r "$artefacts/VST3/Sorrowmill.vst3" "$HOME/.vst3/"
cp -r "$artefacts/LV2/Sorrowmill.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Sorrowmill.vst3 and $HOME/.lv2/Sorrowmill.lv2"

out=renders
mkdir -p "$out"

# A plucked arpeggio over a held fifth, six seconds at 48 kHz, stereo.
notes=(C3 G3 C4 E4 G4 E4 C4 G3 A2 E3 A3 C4 E4 C4 A3 E3)
parts=()
for i in "${!notes[@]}"; do
    part="$out/.note$i.wav"
    sox -q -n -r 48000 -c 2 -b 24 "$part" synth 0.375 pluck "${notes[$i]}" gain -6
    parts+=("$part")
done
sox -q "${parts[@]}" "$out/.arpeggio.wav"
sox -q -n -r 48000 -c 2 -b 24 "$out/.pad.wav" synth 6 sine C2 sine G2 fade 0.5 6 1 gain -20
sox -q -m "$out/.arpeggio.wav" "$out/.pad.wav" "$out/phrase.wav" reverb 30 gain -n -3
rm -f "$out"/.note*.wav "$out/.arpeggio.wav" "$out/.pad.wav"

render=("$build/tools/render/sorrowmill-render" --plugin "$HOME/.vst3/Sorrowmill.vst3" --compensate-latency)

sox "$out/phrase.wav" -n spectrogram -x 1200 -Y 400 -z 90 -t "phrase (input)" -o "$out/phrase.png"

# Renders the phrase with the given settings into NAME.wav and draws its spectrogram.
render_setting() {
    local name=$1
    shift
    "${render[@]}" "$@" "$out/phrase.wav" "$out/$name.wav"
    sox -V1 "$out/$name.wav" -n spectrogram -x 1200 -Y 400 -z 90 -t "Sorrowmill: $name" -o "$out/$name.png"
}

render_setting default
render_setting tooth-up-an-octave --set Tooth=45
render_setting tooth-down-cage-4 --set Tooth=-90 --set Cage=4
render_setting tooth-up-cage-64 --set Tooth=100 --set Cage=64
render_setting aether --set Tooth=20 --set Aether=6000 --set "Aether: Focus=1.5" --set "Aether: Aspect=0.6"

echo
echo "Rendered into $out/:"
ls -1 "$out"
