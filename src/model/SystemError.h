#pragma once

#include <QString>

// Why a system call failed, in the interface language. The C library's own
// words follow the locale of the environment, not the language the user
// chose; the common reasons come from the text table instead, and any other
// is named by its number with the library's English words.
namespace SystemError {
QString Text(int errorNumber);
// The reason of the last failed call (errno).
QString LastText();
}
