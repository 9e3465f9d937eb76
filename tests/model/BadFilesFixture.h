/*
 * Gives each test its own temporary folder, removed with the fixture, helpers that write bytes to
 * a named file there and return its path, and images with every byte set to one value.
 */
#pragma once

#include "ConfigImage.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Damaged files made in a temporary folder.
class BadFiles : public ::testing::Test
{
protected:
    QTemporaryDir dir;

    QString Path(const QString &name) const { return dir.filePath(name); }
    QString Make(const QString &name, const QByteArray &bytes) const
    {
        EXPECT_TRUE(TestSupport::WriteAll(Path(name), bytes));
        return Path(name);
    }

    static ImageBuffer Filled(quint8 value)
    {
        ImageBuffer buffer;
        buffer.fill(value);
        return buffer;
    }
};
