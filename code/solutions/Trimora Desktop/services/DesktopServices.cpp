/*
 * Keeps one process-wide set of services, with every pointer null until the setter replaces the
 * whole set.
 */
#include "services/DesktopServices.h"

#include <utility>

namespace {
DesktopServices& installed() {
    static DesktopServices services;
    return services;
}
} // namespace

const DesktopServices& desktopServices() { return installed(); }

void setDesktopServices(DesktopServices services) { installed() = std::move(services); }
