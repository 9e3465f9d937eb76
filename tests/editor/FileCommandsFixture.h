#pragma once

#include "FilesFixture.h"

using Kind = UserPrompt::Kind;
using Answer = UserPrompt::Answer;

// The window's collaborator is called FileCommands too: the fixture lives in a
// namespace of its own, which the tests of every file commands source open.
namespace FileCommandsTests {

// The started window with its messages forgotten, and the file commands as the
// person at the screen gives them.
class FileCommands : public FilesFixture
{
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        Start();
        prompt.Clear();
    }

    // Opens a valid file through the Open command and forgets its messages.
    void OpenFile(const QString &path, quint8 marker, int length = ImageSize)
    {
        ASSERT_TRUE(WriteImage(path, Image(marker), length));
        prompt.fileNames.enqueue(path);
        window->mnuFileOpenClick();
        ASSERT_EQ(window->Data().ConfigOrigin, Origin::Opened);
        prompt.Clear();
        prompt.fileQuestions.clear();
    }

    void SaveAs(const QString &chosen)
    {
        prompt.fileNames.enqueue(chosen);
        window->mnuFileSaveAsClick();
    }
};

} // namespace FileCommandsTests
