/*
 * Binds one inspector to an on/off switch and, for a legacy window, to a toolbar whose toggle
 * mirrors that switch. A click runs through setSwitch and refreshToggle to the stored default,
 * while the inspector's Activate event reports back to the owner. The sinks capture a bare this,
 * so every advised cookie has to be given back in detach before the object dies.
 */
#include "Outlook Addin/addin/Mail_Item.h"

#include <cstdio>

#include "Outlook Addin/addin/COAddin.h"
#include "Outlook Addin/addin/OutlookSettings.h"
#include "Outlook Addin/strings/OutlookStringTable.h"
#include "utils/TextConversion.h"

namespace {

// The legacy buttons' faces (16 x 16, magenta transparent).
constexpr int kToggleFace = 202;
constexpr int kSettingsFace = 215;

// "TrimoraToggle%08x" with the low 32 bits of the wrapper's address: each wrapper's own buttons.
std::u16string buttonTag(const char* prefix, const void* wrapper) {
    // The longest text is "TrimoraSettings" plus eight digits and the terminator: 15 + 8 + 1 = 24
    // characters.
    char text[64];
    // For the address 0x7f12a0b0c0d0 the mask leaves a0b0c0d0, so the toggle's tag is
    // "TrimoraTogglea0b0c0d0".
    std::snprintf(text, sizeof text, "%s%08x", prefix,
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(wrapper) & 0xFFFFFFFFu));
    return qvutils::fromUTF8(text);
}

} // namespace

Mail_Item::Mail_Item(std::shared_ptr<outlook::IInspector> inspector, COAddin& owner, bool switchOn, bool ribbonKind)
    : inspector_(std::move(inspector)), owner_(owner), switch_(switchOn), ribbonKind_(ribbonKind) {
    window_ = inspector_->window();
    if (!ribbonKind_) {
        createToolbar();
        // Leaving here keeps both cookies at 0, which detach reads as nothing to unadvise.
        if (!toggle_ || !settings_)
            return;
    }
    closeCookie_ = inspector_->adviseClose([this] { detach(); });
    activateCookie_ = inspector_->adviseActivate([this] { onActivate(); });
}

Mail_Item::~Mail_Item() { detach(); }

HostWindow Mail_Item::window() const { return detached_ ? 0 : window_; }

void Mail_Item::setSwitch(bool on) {
    switch_ = on;
    if (!ribbonKind_)
        refreshToggle();
}

void Mail_Item::detach() {
    if (detached_)
        return;
    // Set before the teardown, so a call that comes back in during the steps below ends at the
    // guard.
    detached_ = true;
    removeToolbar();
    if (closeCookie_ != 0)
        inspector_->unadvise(closeCookie_);
    if (activateCookie_ != 0)
        inspector_->unadvise(activateCookie_);
    closeCookie_ = activateCookie_ = 0;
    // Released last, because both unadvise calls above still go through it.
    inspector_.reset();
}

void Mail_Item::onActivate() {
    if (detached_)
        return;
    // The owner holds one shown toggle state for ribbon windows, so the window coming to the front
    // has to push its own switch.
    if (ribbonKind_)
        owner_.setShownToggleState(switch_);
    else
        owner_.pruneDetachedWrappers();
}

void Mail_Item::onToggleClick() {
    setSwitch(!switch_);
    saveSwitchAsDefault(switch_);
}

void Mail_Item::onSettingsClick() {
    if (owner_.openSettingsPage() && settings_)
        settings_->setTooltip(settingsSupertip(*readOutlookSettings()));
}

void Mail_Item::createToolbar() {
    std::shared_ptr<outlook::ILegacyCommandBar> bar;
    if (os::failed(owner_.application().addLegacyCommandBar(inspector_, bar)) || !bar)
        return;
    // Kept before the buttons are made: if one of them fails, removeToolbar can still take the bar
    // away.
    bar_ = bar;
    std::shared_ptr<outlook::ICommandBarButton> toggle;
    std::shared_ptr<outlook::ICommandBarButton> settings;
    // Each failing call ends the creation: the wrapper then has no buttons.
    if (os::failed(bar->addButton(toggle)) || !toggle ||
        os::failed(toggle->setCaption(loadOutlookString(IDS_OPTIMIZE_ATTACHMENTS))) ||
        os::failed(toggle->setTag(buttonTag("TrimoraToggle", this))) || os::failed(toggle->setFace(kToggleFace)) ||
        os::failed(bar->addButton(settings)) || !settings ||
        os::failed(settings->setCaption(loadOutlookString(IDS_SETTINGS))) ||
        os::failed(settings->setTooltip(settingsSupertip(*readOutlookSettings()))) ||
        os::failed(settings->setTag(buttonTag("TrimoraSettings", this))) ||
        os::failed(settings->setFace(kSettingsFace)) || os::failed(bar->setVisible(true)))
        return;
    // Stored only after the whole chain succeeded, so the constructor's test of the two pointers
    // tells a complete toolbar from a failed one.
    toggle_ = toggle;
    settings_ = settings;
    refreshToggle();
    toggleCookie_ = toggle_->adviseClick([this] { onToggleClick(); });
    settingsCookie_ = settings_->adviseClick([this] { onSettingsClick(); });
}

void Mail_Item::refreshToggle() {
    if (!toggle_)
        return;
    toggle_->setTooltip(loadOutlookString(switch_ ? IDS_DISABLE_TIP : IDS_ENABLE_TIP));
    toggle_->setDown(switch_);
}

void Mail_Item::removeToolbar() {
    if (toggle_ && toggleCookie_ != 0)
        toggle_->unadvise(toggleCookie_);
    if (settings_ && settingsCookie_ != 0)
        settings_->unadvise(settingsCookie_);
    toggleCookie_ = settingsCookie_ = 0;
    toggle_.reset();
    settings_.reset();
    if (bar_)
        bar_->remove();
    bar_.reset();
}
