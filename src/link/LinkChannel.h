#pragma once

#include <QString>

#include <memory>

class QIODevice;

// The byte channel under KelmLink: the QEV's serial port, or a pipe to a
// simulated unit inside this process (--demo). The frames and transfers above
// it are the same for both. Reading and writing go through Device(), on which
// the reply wait blocks until input arrives.
class LinkChannel {
public:
    enum class OpenResult { Opened, CannotOpen, LineSettings };

    virtual ~LinkChannel() = default;

    // The pipe registered under the name, else the serial port of that name.
    static std::unique_ptr<LinkChannel> ForPort(const QString &name);

    // After LineSettings the channel is still held; Close releases it.
    virtual OpenResult Open() = 0;
    virtual void Close() = 0;
    virtual QIODevice &Device() = 0;
    // Bytes readable now, counting those the system holds but has not handed over yet.
    virtual int QueueLength() = 0;
    // Drops whatever waits to be read or sent.
    virtual bool Purge() = 0;
    // The system's words for the last failure.
    virtual QString ErrorString() const = 0;
    // After CannotOpen: true when the user may not use the port at all (as
    // against a port another program holds), with the group that owns it.
    virtual bool AccessDenied(QString &ownerGroup) const = 0;
    // After CannotOpen: true when the user may use the port but another
    // program holds it.
    virtual bool InUse() const = 0;
    // After CannotOpen: the system's error number, 0 where none is known.
    virtual int ErrorNumber() const = 0;
};
