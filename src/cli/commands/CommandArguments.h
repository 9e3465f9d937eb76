#pragma once

#include "CliCommand.h"

// The arguments and options several commands describe alike.
namespace CommandArguments {
inline constexpr const char *ConfigurationFile = "A configuration file (.Kelm, 256 or 2048 bytes).";
inline constexpr const char *ListingJson = "The listing as one JSON object.";
}
