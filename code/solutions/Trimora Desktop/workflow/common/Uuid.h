// Random (version 4) UUIDs as text, for names of work folders and probe files.
#pragma once

#include <optional>
#include <string>

// Lower-case with hyphens ("1b4e28ba-2fa1-41d2-883f-0016d3cca427"); nothing when the kernel gives
// no random bytes.
std::optional<std::u16string> newUuidText();
