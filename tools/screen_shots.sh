#!/bin/sh
# A screenshot of every screen of both lines, each at a tablet's 2048x1536 (4:3), a phone's
# 1280x720 (16:9) and a long phone's 2400x1080 (20:9), reached by screen presses from a fresh data
# folder. Needs a display: run under xvfb-run when there is none, for example
#   xvfb-run -a -s "-screen 0 2560x1600x24" tools/screen_shots.sh /tmp/shots
# A second argument picks screens by a pattern of their names (tools/screen_shots.sh /tmp/shots 'shop*').
# The screens that wait out a hunt's clock (extra time, failed, time up) take a minute each.
set -e
out=${1:-/tmp/skyhunt-screens}
only=${2:-*}
game=${SKYHUNT_GAME:-$(dirname "$0")/../build/release/skyhunt}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot NAME FRAMES "START OPTIONS" "SCRIPT LINES" (lines separated by ';', times in seconds)
shot() {
  # shellcheck disable=SC2254 # the pattern is the caller's
  case "$1" in $only) ;; *) return 0 ;; esac
  printf '%s\n' "$4" | tr ';' '\n' >"$work/$1.txt"
  for size in 2048x1536 1280x720 2400x1080; do
    rm -rf "$work/data" && mkdir "$work/data"
    # shellcheck disable=SC2086 # the start options are words
    "$game" $3 --script "$work/$1.txt" --size $size --frames "$2" --seed 1 --data-dir "$work/data" \
      --screenshot "$out/${1}_$size.png" >"$work/$1.log" 2>&1 || {
      echo "$1 at $size failed:" >&2
      tail -5 "$work/$1.log" >&2
    }
  done
}

menu="--scene MainMenu"
# The bird line's menus.
shot main_menu 60 "$menu" ""
shot menu_exit 70 "$menu" "0.5 press Quit"
shot menu_settings 70 "$menu" "0.5 press Settings"
shot settings 90 "$menu" "0.5 press Settings;0.9 press MoreSettings"
shot settings_controls 100 "$menu" "0.5 press Settings;0.9 press MoreSettings;1.2 press SettingsControls"
shot bird_selection 100 "$menu" "0.5 press \"Environment 1\";1.0 key 27"
shot level_selection 120 "$menu" "0.5 press \"Environment 1\";1.0 press Crow;1.5 key 27"
shot shop 80 "$menu" "0.5 press Shop"
shot shop_secondary 90 "$menu" "0.5 press Shop;1.0 press SecondaryTab"
shot shop_grenades 90 "$menu" "0.5 press Shop;1.0 press GrenadeTab"
shot shop_confirm 110 "$menu" "0.5 press Shop;0.9 press PrimaryTab;1.1 press \"PrimaryItems AK47\";1.4 press BuyAK47"
shot shop_not_enough 130 "$menu" "0.5 press Shop;0.9 press PrimaryTab;1.1 press \"PrimaryItems AK47\";1.4 press BuyAK47;1.8 press BuyPrimaryYes"
shot shop_free_cash 150 "$menu" "0.5 press Shop;0.9 press PrimaryTab;1.1 press \"PrimaryItems AK47\";1.4 press BuyAK47;1.8 press BuyPrimaryYes;2.1 press NotEnoughFreeCash"
shot daily_reward 80 "$menu" "0.5 press \"Daily Reward\""
shot daily_reward_claimed 110 "$menu" "0.5 press \"Daily Reward\";1.0 press ClaimReward"
shot free_cash 80 "$menu" "0.5 press FreeCashButton"
shot free_cash_video 100 "$menu" "0.5 press FreeCashButton;1.0 press WatchButton"
# The bird hunt.
hunt="--hunt 1:1:0"
down='0.5 call "Crow 1" Damage 100;0.5 call "Crow 2" Damage 100;0.5 call "Crow 3" Damage 100;0.5 call "Crow 4" Damage 100'
shot hunt 30 "$hunt" ""
shot hunt_pause 60 "$hunt" "0.5 press PauseButton"
shot hunt_settings 90 "$hunt" "0.5 press PauseButton;0.9 press PauseSettings"
shot level_complete 480 "$hunt" "$down"
shot level_selection_won 720 "$hunt" "$down;3.5 press CompleteNext"
shot extra_time 3700 "$hunt" ""
shot level_failed 3760 "$hunt" "61.0 press SkipButton"
# The classic line.
shot classic_menu 60 "--scene Menu" ""
shot classic_tips 70 "--scene Menu" "0.5 press TipsButton"
shot classic_exit 70 "--scene Menu" "0.5 press ExitButton"
shot classic_settings 80 "--scene Menu" "0.5 press ClassicSettings"
shot classic_settings_controls 90 "--scene Menu" "0.5 press ClassicSettings;1.0 press SettingsControls"
shot classic_animal 60 "--scene AnimalSelection" ""
shot classic_day_or_night_short 60 "--scene EnvoirnmentSelection" ""
shot classic_day_or_night 60 "--scene LevelSelection" ""
shot classic_day_levels 70 "--scene LevelSelection" "0.5 press DayButton"
shot classic_night_levels 70 "--scene LevelSelection" "0.5 press NightButton"
shot classic_forest_day 60 "--scene DayLevelSelection" ""
shot classic_forest_night 60 "--scene NightLevelSelection" ""
shot classic_weapon 60 "--scene WeaponSelection" ""
shot classic_weapon_no_coins 120 "--scene WeaponSelection" "0.5 press NextWeapon;0.9 press BuyGun2;1.4 key 27"
shot classic_hunt 30 "--scene ClassicHunt" ""
shot classic_hunt_pause 60 "--scene ClassicHunt" "0.5 press PauseButton"
shot classic_complete 150 "--scene ClassicHunt" '0.5 call "Stag 1" Damage 1000;0.5 call "Stag 2" Damage 1000;0.5 call "Stag 3" Damage 1000;0.5 call "Stag 4" Damage 1000;0.5 call "Stag 5" Damage 1000;0.5 call "Stag 6" Damage 1000'
shot classic_time_up 3660 "--scene ClassicHunt" ""
shot classic_game_over 3700 "--scene ClassicHunt" "60.5 call GameMaster Skip"
shot forest_hunt 30 "--scene Forest" ""
shot forest_pause 60 "--scene Forest" "0.5 press PauseButton"
ls "$out"
