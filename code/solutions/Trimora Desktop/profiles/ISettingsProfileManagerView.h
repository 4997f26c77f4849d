// The "Manage Profiles" dialog as its controller sees it.
#pragma once

#include <string>
#include <vector>

class ISettingsProfileManagerView {
public:
    virtual ~ISettingsProfileManagerView() = default;
    // The list shows exactly these names, in this order.
    virtual void showNames(const std::vector<std::u16string>& names) = 0;
    virtual void enableEdit(bool on) = 0;
    virtual void enableDelete(bool on) = 0;
    virtual void select(int index) = 0;
    // Runs the dialog modally and returns its result.
    virtual int showModal() = 0;
    // A change that the profile store refused, as a text ready to show; the dialog stays.
    virtual void showStoreError(const std::u16string& message) = 0;
};
