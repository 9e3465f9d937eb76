/*
 * Chooses the channel for a port name: the pipe registered under that name, else a serial port of
 * that name.
 */
#include "LinkChannel.h"

#include "PipeChannel.h"
#include "SerialChannel.h"

std::unique_ptr<LinkChannel> LinkChannel::ForPort(const QString &name)
{
    if (std::shared_ptr<BytePipe> pipe = BytePipe::Find(name))
        return std::make_unique<PipeChannel>(std::move(pipe));
    return MakeSerialChannel(name);
}
