/*
 * Puts stdout and stderr in binary mode. When either one is a console, it switches the console
 * output code page to UTF-8 and restores the saved page on destruction.
 */
#include "ConsoleStreams.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

ConsoleStreams::ConsoleStreams()
{
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    DWORD mode = 0;
    // The code page changes only when standard output or standard error is a console. Redirected
    // streams are left alone.
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)
        || GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    if (console && GetConsoleOutputCP() != CP_UTF8) {
        m_savedCodePage = GetConsoleOutputCP();
        SetConsoleOutputCP(CP_UTF8);
    }
}

ConsoleStreams::~ConsoleStreams()
{
    // Pending text is flushed while the UTF-8 page is still set.
    std::fflush(stdout);
    std::fflush(stderr);
    // A saved page of 0 means the page was never changed.
    if (m_savedCodePage != 0)
        SetConsoleOutputCP(m_savedCodePage);
}
