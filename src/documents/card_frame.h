// The lines that every train card shares, the built-in scenario's and one
// made for an author's scenario alike: the frame of a card's header, the
// table's heading and rules, its empty row and the separators between cards.
#pragma once

#include <string_view>

namespace sb::card_frame {

inline constexpr std::string_view kFrameTop =
    "  ___________________                                               ______________";
inline constexpr std::string_view kFrameClose =
    "                                                                   |______________|";
inline constexpr std::string_view kBoxesTop =
    "  ___________________                ___________________";
inline constexpr std::string_view kBoxTitles =
    " |  CLASSIFICAZIONE  |              |  MASSA BLOCCATA   |       ";
inline constexpr std::string_view kBoxesBottom =
    " |___________________|              |___________________|";
inline constexpr std::string_view kTableTop =
    "  ________________________________________________________________________________";
inline constexpr std::string_view kHeading1 =
    " | Vel.| Vel.| Progr Km |  No |   Localita' di  Servizio   |     Orario     | Rec |";
inline constexpr std::string_view kHeading2 =
    " | Lim.|Marc.|          |  Rs |                            |                |     |";
inline constexpr std::string_view kRule =
    " |_____|_____|__________|_____|____________________________|________________|_____|";
inline constexpr std::string_view kEmptyRow =
    " |     |     |          |     |                            |                |     |";
// After the first card, and after each later one.
inline constexpr std::string_view kLongSeparator =
    ".................................................................................";
inline constexpr std::string_view kSeparator =
    "........................................................................";

}  // namespace sb::card_frame
