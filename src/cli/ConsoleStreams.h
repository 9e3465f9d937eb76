#pragma once

// Readies standard output and standard error for kelm's UTF-8 text while it
// lives. Windows: the bytes go out as written (no CR added before LF, so a
// redirected listing is the same file as on Linux), and a console shows them
// in its UTF-8 code page, the console's own code page put back at the end.
// Linux: nothing to do.
class ConsoleStreams {
public:
    ConsoleStreams();
    ~ConsoleStreams();
    ConsoleStreams(const ConsoleStreams &) = delete;
    ConsoleStreams &operator=(const ConsoleStreams &) = delete;

private:
    unsigned m_savedCodePage = 0;
};
