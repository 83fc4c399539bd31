#!/bin/bash
# Zibo, a tile puzzle game, started from the handheld's ports menu.
# The port manager's control file tells where the ports live and sets up the gamepad.

XDG_DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}
if [ -d "/opt/system/Tools/PortMaster/" ]; then
  controlfolder="/opt/system/Tools/PortMaster"
elif [ -d "/opt/tools/PortMaster/" ]; then
  controlfolder="/opt/tools/PortMaster"
elif [ -d "$XDG_DATA_HOME/PortMaster/" ]; then
  controlfolder="$XDG_DATA_HOME/PortMaster"
else
  controlfolder="/roms/ports/PortMaster"
fi
# PortMaster's own files, only on the device; they set directory, sdl_controllerconfig and more.
# shellcheck source=/dev/null
source "$controlfolder/control.txt"
# shellcheck source=/dev/null
[ -f "$controlfolder/mod_${CFW_NAME}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
get_controls

# shellcheck disable=SC2154
GAMEDIR="/$directory/ports/zibo"
CONFDIR="$GAMEDIR/conf"
cd "$GAMEDIR" || exit 1
exec > "$GAMEDIR/log.txt" 2>&1
echo "Zibo port: starting in $GAMEDIR on ${CFW_NAME:-unknown firmware}"

# Our SDL 1.2 (sdl12-compat) and mixer libraries; the device's own SDL2 shows the picture.
export LD_LIBRARY_PATH="$GAMEDIR/libs.${DEVICE_ARCH:-aarch64}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
# shellcheck disable=SC2154
export SDL_GAMECONTROLLERCONFIG="$sdl_controllerconfig"
# Any scaling to the device's screen stays sharp.
export SDL12COMPAT_SCALE_METHOD=nearest

# The game keeps its settings and highscores in the folder it runs from: conf/, inside
# the port, so they survive firmware updates. It finds its archives in data/ there.
mkdir -p "$CONFDIR"
if ln -sfn ../data "$CONFDIR/data" 2>/dev/null && [ -f "$CONFDIR/data/gfx.ksa" ]; then
  rundir="$CONFDIR"
else
  # A card without symbolic links (FAT): play in the game folder, keep the saves in conf/.
  rundir="$GAMEDIR"
  for f in zibo.cfg zibo.hi; do
    [ -f "$CONFDIR/$f" ] && cp -f "$CONFDIR/$f" "$GAMEDIR/$f"
  done
fi

# Gamepad to keys: d-pad and left stick are the arrows, A is Return, X and Start are D
# (pause). Select+Start ends the game, which saves as when a window is closed.
$GPTOKEYB "zibo" -c "$GAMEDIR/zibo.gptk" &
gptk_pid=$!
type pm_platform_helper >/dev/null 2>&1 && pm_platform_helper "$GAMEDIR/zibo"

cd "$rundir" || exit 1
# -zoom 1: the SIMPLE filter fills the 640 x 480 screen; SETTINGS can pick another filter.
"$GAMEDIR/zibo" -zoom 1
status=$?
echo "Zibo port: game ended with status $status"

if [ "$rundir" = "$GAMEDIR" ]; then
  for f in zibo.cfg zibo.hi; do
    [ -f "$GAMEDIR/$f" ] && mv -f "$GAMEDIR/$f" "$CONFDIR/$f"
  done
fi
kill "$gptk_pid" 2>/dev/null
type pm_finish >/dev/null 2>&1 && pm_finish
exit $status
