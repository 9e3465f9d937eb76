/*
 * Predicts, without a real line, what each device command must give against the simulated unit
 * under one injected fault: the result number, the unit's memory afterwards, the window's image
 * and origin, the failed tries and the milliseconds spent waiting. LineModel stands for the line.
 * It keeps its own copy of the unit's memory, counts every frame sent, and decides from the fault
 * whether each try fails, adding that try's wait to the cost. Each Predict function walks a
 * command's steps in order: open, presence, reads, proof of the image, writes and read-back. It
 * begins from Start's untouched state and returns through Finish at the first step that fails, so
 * the later steps leave no trace. ReadProven is shared by reading, writing and radio codes.
 */
#include "SoakModel.h"

#include "DeviceCommands.h"
#include "KelmData.h"

#include <algorithm>

namespace {
constexpr int BlockSize = 16;
// Each block gets this many tries, so a block that never answers costs three Failed calls before
// its range is marked failed.
constexpr int Tries = 3;
constexpr int ReplyTimeoutMs = 250;
constexpr int PresenceTimeoutMs = 350;
// A try on a hung-up line also waits for its write to give up.
constexpr int DeadLineTryMs = 350;
using Addr::HeadLast;
// The quiet time the link waits for after a failed try, before its next command.
constexpr int SettleMs = 250;

// Each code takes two bytes, at its address and the next one, so the five codes fill bytes 4 to
// 13.
const int RadioCodeAddresses[RadioCodeCount] = { 4, 6, 8, 10, 12 };

// Both ends are included: first 0 and last 3 copy four bytes.
void CopyRange(const ImageBuffer &from, ImageBuffer &to, int first, int last)
{
    std::copy(from.begin() + first, from.begin() + last + 1, to.begin() + first);
}
}

ImageBuffer ToImage(const QByteArray &memory)
{
    ImageBuffer image {};
    // A short array leaves the rest of the image zero, and a long one is cut at ImageSize.
    std::copy(memory.begin(), memory.begin() + std::min<qsizetype>(memory.size(), ImageSize), image.begin());
    return image;
}

QByteArray FromImage(const ImageBuffer &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), ImageSize);
}

bool LineModel::IsAt(SimFault::Kind kind, int address) const
{
    // A negative fault value matches every address, as ForgetWrites with -1 does.
    return Is(kind) && (m_fault.sim->value < 0 || m_fault.sim->value == address);
}

bool LineModel::Frame()
{
    // Frames are counted across the whole command. A HangUp with value 5 lets frames 1 to 5
    // through and fails every later one, whichever block it belongs to.
    ++m_frames;
    return !(Is(SimFault::HangUp) && m_frames > m_fault.sim->value);
}

void LineModel::Failed(int waitMs)
{
    ++m_failedTries;
    // Every failed try also pays the quiet time, so a BadChecksum try, which waits 0, still costs
    // 250 ms.
    m_costMs += waitMs + SettleMs;
}

bool LineModel::Presence()
{
    if (!Frame()) {
        // On a hung-up line the presence try waits 100 ms longer than an unanswered one.
        Failed(PresenceTimeoutMs + 100);
        return false;
    }
    if (Is(SimFault::SilentPresence)) {
        Failed(PresenceTimeoutMs);
        return false;
    }
    return true;
}

bool LineModel::ReadBlock(ImageBuffer &image, int address, int length)
{
    for (int attempt = 0; attempt < Tries; ++attempt) {
        if (!Frame()) {
            Failed(DeadLineTryMs);
            continue;
        }
        if (IsAt(SimFault::SilentBlock, address) || IsAt(SimFault::ShortRead, address)) {
            Failed(ReplyTimeoutMs);
            continue;
        }
        // Drip is charged per try, before the checksum check. With 16 bytes and value 1 that is
        // (32+3)*2 = 70 ms.
        if (Is(SimFault::Drip))
            m_costMs += (2 * length + 3) * (m_fault.sim->value + 1);
        if (IsAt(SimFault::BadChecksum, address)) {
            Failed(0);
            continue;
        }
        for (int i = 0; i < length; ++i)
            image[address + i] = quint8(m_memory[address + i]);
        return true;
    }
    return false;
}

bool LineModel::WriteBlock(const ImageBuffer &image, int address, int length)
{
    for (int attempt = 0; attempt < Tries; ++attempt) {
        if (!Frame()) {
            Failed(DeadLineTryMs);
            continue;
        }
        if (IsAt(SimFault::SilentBlock, address)) {
            Failed(ReplyTimeoutMs);
            continue;
        }
        // The NakWrites counter is per block address and lasts for the whole command. With value
        // 2, the first two tries at an address are refused and the third is accepted.
        if (Is(SimFault::RefuseWrites) || (Is(SimFault::NakWrites) && ++m_writeTries[address] <= m_fault.sim->value)) {
            Failed(0);
            continue;
        }
        // Acknowledged all the same: only the verification can tell.
        if (IsAt(SimFault::ForgetWrites, address))
            return true;
        // Only an accepted write changes the model's memory, and that memory is what Finish
        // reports as the unit's.
        for (int i = 0; i < length; ++i)
            m_memory[address + i] = char(image[address + i]);
        return true;
    }
    return false;
}

bool LineModel::ReadRange(ImageBuffer &image, int first, int last)
{
    bool all = true;
    for (int address = first; address <= last; address += BlockSize)
        all = ReadBlock(image, address, std::min(BlockSize, last - address + 1)) && all;
    return all;
}

bool LineModel::WriteRange(const ImageBuffer &image, int first, int last)
{
    bool all = true;
    for (int address = first; address <= last; address += BlockSize)
        all = WriteBlock(image, address, std::min(BlockSize, last - address + 1)) && all;
    return all;
}

namespace {
Expected Start(const QByteArray &unit, const ImageBuffer &edited, Origin origin)
{
    Expected e;
    e.memory = unit;
    e.edited = edited;
    e.origin = origin;
    return e;
}

Expected Finish(Expected e, const LineModel &line, int result)
{
    e.result = result;
    e.memory = line.Memory();
    e.costMs = line.CostMs();
    e.failedTries = line.FailedTries();
    return e;
}

// A whole image is relied on only when its product type and CRC are right;
// when not, it is read once more, and two reads alike mean the unit holds it.
enum class Proof { Proven, UnitCrcWrong, Unproven, WrongType, ReadFailed };

Proof ReadProven(LineModel &line, ImageBuffer &image)
{
    const auto good = [](const ImageBuffer &read) {
        return read[Addr::ProductType] == KelmProductType && KelmData::CheckImageCrc(read);
    };
    // The first read goes into a scratch buffer so it can be compared with the second. The second
    // read fills the caller's image directly.
    ImageBuffer first {};
    if (!line.ReadRange(first, 0, ImageSize - 1))
        return Proof::ReadFailed;
    if (good(first)) {
        image = first;
        return Proof::Proven;
    }
    if (!line.ReadRange(image, 0, ImageSize - 1))
        return Proof::ReadFailed;
    if (good(image))
        return Proof::Proven;
    if (image[Addr::ProductType] != KelmProductType)
        return Proof::WrongType;
    // Two reads that agree mean the unit really holds an image with a bad CRC. If they differ,
    // nothing is known.
    return image == first ? Proof::UnitCrcWrong : Proof::Unproven;
}
}

Expected PredictRead(const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited, Origin origin,
                     const FieldLists &lists)
{
    Expected e = Start(unit, edited, origin);
    LineModel line(unit, fault);
    ImageBuffer read {};
    // Here a line that does not open gives 11409, while PredictRadioCodes folds the same failure
    // into 11306.
    if (!line.Open())
        return Finish(e, line, 11409);
    if (!line.Presence())
        return Finish(e, line, 11408);
    if (!line.ReadRange(read, Addr::FactoryAreaFirst, Addr::FactoryAreaLast))
        return Finish(e, line, 11408);
    const Proof proof = ReadProven(line, read);
    if (proof == Proof::ReadFailed)
        return Finish(e, line, 11306);
    if (proof == Proof::WrongType)
        return Finish(e, line, 11431);
    // A bad CRC is reported, but the image is taken all the same.
    CopyRange(read, e.edited, 0, ImageSize - 1);
    e.origin = Origin::ReadFromUnit;
    std::vector<FieldShown> shown;
    // Decode is called after the image and origin are already taken, so a refused list field gives
    // 11418 with the image still changed.
    if (FieldForm::Decode(read, Origin::ReadFromUnit, lists, QLocale(), shown))
        return Finish(e, line, 11418);
    return Finish(e, line, proof == Proof::Proven ? 0 : 11434);
}

namespace {
enum class WriteMode { Configure, Restore };

Expected PredictWriteImage(const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited, Origin origin,
                           bool timeScheduleChecked, WriteMode mode)
{
    Expected e = Start(unit, edited, origin);
    LineModel line(unit, fault);
    ImageBuffer &image = e.edited;
    ImageBuffer read {};
    if (!line.Open())
        return Finish(e, line, 11409);
    if (!line.Presence())
        return Finish(e, line, 11408);
    if (!line.ReadRange(read, 0, HeadLast) || !line.ReadRange(read, Addr::FactoryAreaFirst, Addr::FactoryAreaLast))
        return Finish(e, line, 11408);
    if (read[Addr::ProductType] != KelmProductType)
        return Finish(e, line, 11431);

    // The unit's own bytes go into the image before anything is written.
    CopyRange(read, image, Addr::FactoryAreaFirst, Addr::FactoryAreaLast);
    const bool version1 = read[Addr::ProgramVersionMajor] == 1;
    // Major and minor combine into one number, so version 2.7 becomes 519 for the comparisons with
    // VersionEquipmentType and VersionTimeSchedule.
    const int version = 256 * read[Addr::ProgramVersionMajor] + read[Addr::ProgramVersionMinor];
    // A restored image keeps its own head; a configuration takes the unit's.
    int headFirst = -1;
    if (mode == WriteMode::Restore) {
        headFirst = 0;
        if (version1) {
            // A version 1 unit has bytes 4 to 7 copied over bytes 0 to 3 before the head is
            // written.
            std::copy(image.begin() + 4, image.begin() + 8, image.begin());
        } else if (version < VersionEquipmentType) {
            image[0] = read[0];
            headFirst = 1;
        }
    } else if (version1 || version < VersionEquipmentType) {
        // Byte 0 is not sent to this unit: the image keeps the unit's own.
        CopyRange(read, image, 0, HeadLast);
    } else {
        // Byte 0 comes from the edited image and the rest of the head from the unit. Later only
        // the range headFirst to 0 is written, which is byte 0 alone.
        CopyRange(read, image, 1, HeadLast);
        headFirst = 0;
    }
    if (version1) {
        // These copies must come before the CRC below, because the CRC has to cover them.
        image[16] = image[18];
        image[17] = image[19];
        image[32] = image[34];
        image[33] = image[35];
    }
    image[Addr::Crc] = KelmData::ImageCrc(image);
    // This refusal comes before the backup read and before any write, so the unit is left as it
    // was.
    if (version < VersionTimeSchedule && timeScheduleChecked)
        return Finish(e, line, 11504);

    ImageBuffer backup {};
    switch (ReadProven(line, backup)) {
    case Proof::ReadFailed:
        return Finish(e, line, 11408);
    case Proof::WrongType:
        return Finish(e, line, 11431);
    case Proof::Unproven:
        return Finish(e, line, 11434);
    case Proof::UnitCrcWrong:
        // Such a copy is no backup; the person at the window says No.
        return Finish(e, line, DeviceResult::LoggedBackupFailed);
    case Proof::Proven:
        break;
    }

    bool written = true;
    if (headFirst >= 0)
        written = line.WriteRange(image, headFirst, mode == WriteMode::Restore ? HeadLast : 0) && written;
    written = line.WriteRange(image, 14, Addr::Crc) && written;
    written = line.WriteRange(image, Addr::ClockStampFirst, Addr::ClockStampLast) && written;
    if (!written)
        return Finish(e, line, 11407);

    if (!line.ReadRange(read, 0, ImageSize - 1))
        return Finish(e, line, 11406);
    // The read-back is compared only over the bytes this command may write: 0 to the CRC, and the
    // clock stamps.
    if (!KelmData::CompareImages(image, read, 0, Addr::Crc)
        || !KelmData::CompareImages(image, read, Addr::ClockStampFirst, Addr::ClockStampLast))
        return Finish(e, line, 11406);
    return Finish(e, line, 0);
}
}

Expected PredictWrite(const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited, Origin origin,
                      bool timeScheduleChecked)
{
    return PredictWriteImage(unit, fault, edited, origin, timeScheduleChecked, WriteMode::Configure);
}

Expected PredictRestore(const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited, Origin origin)
{
    return PredictWriteImage(unit, fault, edited, origin, edited[Addr::TimeScheduleEnabled] != 0, WriteMode::Restore);
}

Expected PredictRadioCodes(const QByteArray &unit, const SoakFault &fault, const ImageBuffer &edited, Origin origin,
                           bool accept, const RadioCodeTexts &newCodes)
{
    // The window's image and origin are never touched by this command.
    Expected e = Start(unit, edited, origin);
    LineModel line(unit, fault);
    ImageBuffer image {};
    // The && skips Presence when Open fails. Either failure ends at 11306 below.
    bool readGood = line.Open() && line.Presence();
    if (readGood) {
        if (!line.ReadRange(image, Addr::FactoryAreaFirst, Addr::FactoryAreaFirst))
            return Finish(e, line, 11408);
        const Proof proof = ReadProven(line, image);
        if (proof == Proof::WrongType)
            return Finish(e, line, 11431);
        readGood = proof != Proof::ReadFailed;
        // The new CRC is never sealed over an image that is not proven.
        if (readGood && proof != Proof::Proven)
            return Finish(e, line, 11434);
    }
    if (!readGood)
        return Finish(e, line, 11306);
    if (!accept)
        return Finish(e, line, DeviceResult::LoggedDeclined);

    for (int i = 0; i < RadioCodeCount; ++i)
        KelmData::TextToRadioCode(newCodes[i], image[RadioCodeAddresses[i]], image[RadioCodeAddresses[i] + 1]);
    // As in a restore, a version 1 unit gets bytes 4 to 7 copied over bytes 0 to 3 after the new
    // codes are placed.
    if (image[Addr::ProgramVersionMajor] == 1)
        std::copy(image.begin() + 4, image.begin() + 8, image.begin());
    image[Addr::Crc] = KelmData::ImageCrc(image);
    // Only the head and the single CRC byte are written. Every other byte of the unit stays as it
    // was read.
    if (!line.WriteRange(image, 0, HeadLast) || !line.WriteRange(image, Addr::Crc, Addr::Crc))
        return Finish(e, line, 11407);
    // The codes and the CRC that covers them are read back.
    ImageBuffer read {};
    if (!line.ReadRange(read, 0, HeadLast) || !line.ReadRange(read, Addr::Crc, Addr::Crc))
        return Finish(e, line, 11406);
    const bool same = KelmData::CompareImages(read, image, 0, HeadLast) && read[Addr::Crc] == image[Addr::Crc];
    return Finish(e, line, same ? 0 : 11406);
}
