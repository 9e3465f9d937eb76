#pragma once

#include <QString>

namespace ToolkitTranslation {

// Loads the toolkit's own texts for the interface language, "sv" or "en":
// the words of file dialogs, the folder browser and message box buttons, and
// the command-line parser's messages. Our own catalogue first, then the
// system's; false when neither exists. Needs the application object.
bool Install(const QString &language);

} // namespace ToolkitTranslation
