#include "ConsoleStreams.h"

// Linux needs no console setup, so construction and destruction do nothing.
ConsoleStreams::ConsoleStreams() = default;

ConsoleStreams::~ConsoleStreams() = default;
