// The file-manager context menu: which Trimora commands a selection gets and running the one the
// user picks. The host hands over the selected paths (Initialize), lets the extension fill its
// menu (QueryContextMenu) and invokes a command by its offset from the first id (InvokeCommand).
// One object per menu, used from one thread.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extension/ContextMenu.h"
#include "extension/SupportedFileRule.h"
#include "extension/TRMShellCommand.h"
#include "extension/WarningBox.h"
#include "platform/os/Win32Error.h"

class CExtension {
public:
    // The icon-theme name of the popups' icon.
    static constexpr std::string_view kMenuIconName = "trimora";

    // The host's rule for supported files; it must outlive the extension.
    explicit CExtension(const ISupportedFileRule& supportedFiles) : supportedFiles_(supportedFiles) {}

    // Takes the selected paths in selection order. E_INVALIDARG when there are none (the earlier
    // selection stays) or when a path is empty (the paths before it stay).
    os::HRESULT Initialize(const std::vector<std::u16string>& paths);

    // Inserts the visible popup with its commands at insertionIndex, between two separators,
    // numbering the items from firstId. Returns the number of ids used (popup, commands and the
    // two separators), or 0 when it adds nothing: a folder in the selection, a path whose status
    // cannot be read (a missing path counts as a file), or a failed insertion.
    os::HRESULT QueryContextMenu(ContextMenu& menu, std::size_t insertionIndex, unsigned firstId);

    // Runs the command at verbOffset (its id minus firstId) on the selection. E_INVALIDARG when
    // no command is there (a popup's own offset among them). When the command fails the warning
    // is shown and the result is still S_OK.
    os::HRESULT InvokeCommand(unsigned verbOffset, IWarningBox& owner);

    // The offset under which a menu filled by this object offered the command named action;
    // nothing when none did.
    std::optional<unsigned> verbOffsetOf(std::string_view action) const;

private:
    using Commands = std::vector<std::shared_ptr<TRMShellCommand>>;
    struct Insertion {
        unsigned firstId;
        unsigned nextId;
        bool hasSupportedFile;
    };

    bool insertMenuItems(ContextMenu& menu, const Commands& commands, Insertion& at, std::size_t position,
                         unsigned& inserted);
    bool selectionHasNoFolder() const;
    bool selectionHasSupportedFile() const;

    const ISupportedFileRule& supportedFiles_;
    std::vector<std::u16string> paths_;
    std::map<unsigned, std::shared_ptr<TRMShellCommand>> verbs_;
};
