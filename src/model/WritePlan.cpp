/*
 * Builds the image and the address ranges for writing a configuration or a backup to one unit. The
 * packed configuration is overlaid with the unit's factory area and, depending on mode and the
 * unit's program version, with its header bytes; a version-1 unit also gets mirrored alarm
 * settings. The CRC is computed last, over the finished image. The ranges are then laid out as
 * header, configuration through the CRC, and clock stamp, and Writes answers, for any address,
 * whether a range covers it.
 */
#include "WritePlan.h"

#include "KelmData.h"

#include <algorithm>

namespace {
using Addr::HeadLast;
constexpr int ConfigurationFirst = HeadLast + 1;

// Both ends are inclusive: first = 2, last = 4 copies bytes 2, 3 and 4.
void CopyRange(const ImageBuffer &from, ImageBuffer &to, int first, int last)
{
    std::copy(from.begin() + first, from.begin() + last + 1, to.begin() + first);
}
}

WritePlan WritePlan::Make(const ImageBuffer &packed, const ImageBuffer &unit, Mode mode, bool timeScheduleChecked)
{
    WritePlan plan;
    ImageBuffer &image = plan.image;
    image = packed;
    // The factory area is always the unit's own, whatever the packed image holds.
    CopyRange(unit, image, Addr::FactoryAreaFirst, Addr::FactoryAreaLast);
    const bool version1 = KelmData::IsVersion1(unit);
    const int version = KelmData::ProgramVersionNumber(unit);

    // -1 means no header range is written.
    int headFirst = -1;
    if (mode == Mode::Restore) {
        headFirst = 0;
        if (version1) {
            // A version-1 unit keeps copies of its door codes at 0..3.
            std::copy(image.begin() + Addr::DoorClosedRadioCode, image.begin() + Addr::InputClosedRadioCode,
                      image.begin() + AddrVersion1::DoorClosedRadioCodeCopy);
        } else if (version < VersionEquipmentType) {
            // This unit keeps its own equipment type byte; the header range then starts at byte 1,
            // past it.
            image[Addr::EquipmentType] = unit[Addr::EquipmentType];
            headFirst = 1;
        }
    } else if (version1 || version < VersionEquipmentType) {
        // Byte 0 is not written to this unit, so the image must carry the
        // unit's own: the CRC covers it and the verification compares it.
        CopyRange(unit, image, 0, HeadLast);
    } else {
        // In Configure, only the equipment type byte of the header is written; every other header
        // byte from 1 on is the unit's own.
        CopyRange(unit, image, 1, HeadLast);
        headFirst = Addr::EquipmentType;
    }
    if (version1) {
        // A version-1 unit also holds the door alarm settings at its own addresses, so the mirrors
        // get the same values.
        image[AddrVersion1::DoorClosedSendAlarm] = image[Addr::DoorClosedSendAlarm];
        image[AddrVersion1::DoorOpenedSendAlarm] = image[Addr::DoorOpenedSendAlarm];
        image[AddrVersion1::DoorClosedAlarmType] = image[Addr::DoorClosedAlarmType];
        image[AddrVersion1::DoorOpenedAlarmType] = image[Addr::DoorOpenedAlarmType];
        // The auto-reset time spans two bytes; either being nonzero raises the warning.
        if (image[Addr::AutoResetTime] != 0 || image[Addr::AutoResetTime + 1] != 0)
            plan.warnings.push_back(11501);
        if (image[Addr::PeekFunctionEnabled] != 0)
            plan.warnings.push_back(11502);
        if (image[Addr::IgnorePowerSwitch] != 0)
            plan.warnings.push_back(11503);
    }
    if (timeScheduleChecked) {
        // When the schedule box is checked, exactly one of the two flags is set.
        if (version >= VersionTimeSchedule)
            plan.clockNote = true;
        else
            plan.scheduleNotSupported = true;
    }
    // The CRC comes after every merge and mirror, since each changes bytes it covers.
    image[Addr::Crc] = KelmData::ImageCrc(image);

    if (headFirst >= 0)
        plan.ranges.push_back({headFirst, mode == Mode::Restore ? HeadLast : Addr::EquipmentType});
    // The configuration range ends at the CRC address, so the CRC byte is written with it.
    plan.ranges.push_back({ConfigurationFirst, Addr::Crc});
    plan.ranges.push_back({Addr::ClockStampFirst, Addr::ClockStampLast});
    return plan;
}

bool WritePlan::Writes(int address) const
{
    // For any address inside an inclusive range; the comparison with the unit uses this to check
    // only bytes that were written.
    return std::any_of(ranges.begin(), ranges.end(),
                       [address](const Range &range) { return address >= range.first && address <= range.last; });
}
