#pragma once

#include "FilesFixture.h"

using Kind = UserPrompt::Kind;
using Answer = UserPrompt::Answer;

namespace {

// The started window with its messages forgotten, and the file commands as the
// person at the screen gives them. In the test files' own unnamed namespace,
// where it hides the window's collaborator of the same name.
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
        ASSERT_EQ(window->Data().ConfigOrigin, OriginOpened);
        prompt.Clear();
        prompt.fileQuestions.clear();
    }

    void SaveAs(const QString &chosen)
    {
        prompt.fileNames.enqueue(chosen);
        window->mnuFileSaveAsClick();
    }
};

} // namespace
