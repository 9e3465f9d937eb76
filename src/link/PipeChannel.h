#pragma once

#include "BytePipe.h"
#include "LinkChannel.h"

#include <QIODevice>

// The link's end of a BytePipe as a channel. Its device reads what the unit
// sent and blocks in waitForReadyRead on the pipe's condition variable.
class PipeChannel final : public LinkChannel {
public:
    explicit PipeChannel(std::shared_ptr<BytePipe> pipe);
    ~PipeChannel() override;

    OpenResult Open() override;
    void Close() override;
    QIODevice &Device() override { return m_end; }
    int QueueLength() override;
    bool Purge() override;
    QString ErrorString() const override { return m_end.errorString(); }
    bool AccessDenied(QString &) const override { return false; }
    bool InUse() const override { return false; }
    int ErrorNumber() const override { return 0; }

private:
    class End final : public QIODevice {
    public:
        explicit End(std::shared_ptr<BytePipe> pipe) : m_pipe(std::move(pipe)) {}
        bool isSequential() const override { return true; }
        qint64 bytesAvailable() const override;
        bool waitForReadyRead(int msecs) override;
        BytePipe &Pipe() { return *m_pipe; }
        using QIODevice::setErrorString;

    protected:
        qint64 readData(char *data, qint64 maxSize) override;
        qint64 writeData(const char *data, qint64 size) override;

    private:
        std::shared_ptr<BytePipe> m_pipe;
    };

    End m_end;
};
