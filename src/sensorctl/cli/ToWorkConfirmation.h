#pragma once

#include "sensorctl/core/Outcome.h"

namespace cfg::cli {

inline constexpr char ToWorkQuestion[] =
    "The sensor leaves programming mode and the link with it is lost. Go on?";
inline constexpr char ToWorkDoneText[] =
    "the sensor is in operating mode; to link with it again, close its jumper P1 and restart it";

// The confirmation that the window asks for before its EXIT: given by --yes,
// or asked on the terminal. No terminal and no --yes is wrong usage; "no"
// is a failure of its own that sends nothing.
core::Outcome ConfirmToWork(bool yes);

}  // namespace cfg::cli
