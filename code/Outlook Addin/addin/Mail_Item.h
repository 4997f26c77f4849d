// The wrapper of one mail window (inspector) the add-in has seen: the per-mail switch (optimise
// the attachments on send), the inspector's Close and Activate events and, before Outlook 2007,
// the window's own toolbar with the toggle and settings buttons. Owned by the add-in object's
// list; user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Outlook Addin/host/OutlookHost.h"

class COAddin;

class Mail_Item {
public:
    // A ribbon-kind wrapper (Outlook 2007 and later) or a legacy one with its toolbar. The
    // inspector's sinks are advised at once (a legacy wrapper whose toolbar cannot be made
    // advises none and is never detached by Close).
    Mail_Item(std::shared_ptr<outlook::IInspector> inspector, COAddin& owner, bool switchOn, bool ribbonKind);
    ~Mail_Item();
    Mail_Item(const Mail_Item&) = delete;
    Mail_Item& operator=(const Mail_Item&) = delete;

    // The inspector's window; 0 once detached.
    HostWindow window() const;
    bool isAttached() const { return !detached_; }
    bool isRibbonKind() const { return ribbonKind_; }
    bool getSwitch() const { return switch_; }
    void setSwitch(bool on);

    // Lets go of the inspector (its Close, the send, the destructor); runs once.
    void detach();
    void onActivate();
    void onToggleClick();
    void onSettingsClick();

private:
    void createToolbar();
    void refreshToggle();
    void removeToolbar();

    std::shared_ptr<outlook::IInspector> inspector_;
    COAddin& owner_;
    bool switch_;
    bool ribbonKind_;
    bool detached_ = false;
    HostWindow window_ = 0;
    std::uint32_t closeCookie_ = 0;
    std::uint32_t activateCookie_ = 0;
    std::shared_ptr<outlook::ILegacyCommandBar> bar_;
    std::shared_ptr<outlook::ICommandBarButton> toggle_;
    std::shared_ptr<outlook::ICommandBarButton> settings_;
    std::uint32_t toggleCookie_ = 0;
    std::uint32_t settingsCookie_ = 0;
};
