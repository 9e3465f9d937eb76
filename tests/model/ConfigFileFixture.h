/*
 * Shared helpers for configuration-file tests: each ConfigFileTest gets its own temporary
 * directory, with helpers to name, write and read back files in it, plus builders for a counting
 * file image and an ImageBuffer filled with one value.
 */
#pragma once

#include "ConfigFile.h"
#include "KelmData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file image: byte i holds i (mod 256), byte 248 the product type.
inline QByteArray FileBytes(int length, quint8 productType = 7)
{
    QByteArray bytes(length, '\0');
    for (int i = 0; i < length; ++i)
        bytes[i] = char(i & 0xFF);
    if (length > 248)
        bytes[248] = char(productType);
    return bytes;
}

inline ImageBuffer Filled(quint8 value)
{
    ImageBuffer buffer;
    buffer.fill(value);
    return buffer;
}

class ConfigFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString Path(const QString &name) const { return dir.filePath(name); }

    // The EXPECT only records a failed open; the path is returned anyway, and the test's own
    // checks then fail.
    QString Make(const QString &name, const QByteArray &bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return Path(name);
    }

    QByteArray Contents(const QString &name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
