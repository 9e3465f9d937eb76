#pragma once

#include "ConfigImage.h"

#include <vector>

// What Write To Device (or a restore) sends to one unit, worked out before
// anything is sent: the packed configuration with the unit's own bytes merged
// in and adapted to its program version, the address ranges written, in
// order, and what the technician is told first. The write carries it out; the
// comparison with the unit reads the same plan, so the two cannot differ.
struct WritePlan
{
    enum class Mode {
        Configure, // the unit keeps its radio codes; byte 0 only for units that take it
        Restore,   // a backup: its radio codes are written too
    };
    struct Range
    {
        int first;
        int last;
    };

    ImageBuffer image{};        // the bytes to write, CRC included
    std::vector<Range> ranges;  // written in this order
    std::vector<int> warnings;  // 11501..11503, for a version-1 unit
    bool scheduleNotSupported = false; // the unit cannot take the time schedule: nothing is written
    bool clockNote = false;     // the unit's clock waits for its power switch afterwards

    // packed: the configuration as the window packs it. unit: the unit's bytes
    // 0..13 and 240..255 (the rest is not looked at).
    static WritePlan Make(const ImageBuffer &packed, const ImageBuffer &unit, Mode mode, bool timeScheduleChecked);

    bool Writes(int address) const;
};
