// The game's product tables: its handle on the hiscore service, the seven game-mode names in
// mode order 0 to 6 and the fourteen medal names the start-up hands to the configuration.
#pragma once

inline constexpr char const* QMGAMEHANDLE = "ginnet-row";

inline constexpr int kNumGameModes = 7;
inline constexpr char const* QMGAMEMODENAMES[kNumGameModes] = {
    "ginnet-row_adventure",       "ginnet-row_beadmachine",     "ginnet-row_clothingdisplay",
    "ginnet-row_petsupplypuzzle", "ginnet-row_chickensearch",   "ginnet-row_chickenchorus",
    "ginnet-row_doughballrolling"};

inline constexpr int kNumGameMedals = 14;
inline constexpr char const* QMGAMEMEDALNAMES[kNumGameMedals] = {
    "ginnet-row_weddingdress",   "ginnet-row_snookums",         "ginnet-row_weddingcake",
    "ginnet-row_bouquets",       "ginnet-row_butterflies",      "ginnet-row_recycle",
    "ginnet-row_weddingrings",   "ginnet-row_finish",           "ginnet-row_beadingmaster",
    "ginnet-row_clothingdisplay", "ginnet-row_packaging",       "ginnet-row_chickenchaser",
    "ginnet-row_chickenconductor", "ginnet-row_doughballwrangler"};
