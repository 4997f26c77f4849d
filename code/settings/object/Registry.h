// The switches of the settings tree's root key, read once at construction: first the machine's,
// then the user's; a root key that exists decides both switches even where it lacks the value.
// Build one where a switch is needed and drop it.
#pragma once

class Registry {
public:
    Registry();
    virtual ~Registry() = default;

    // Documents of a newer Office version are optimised instead of refused.
    bool skipNewVersionTest = false;
    // The file-adding step shows no warning about omitted subfolders.
    bool disableWarningWhenAddingSubfolders = true;
};
