// Test hook: makes the next calls of one file operation fail with a chosen errno, so tests can
// show "access denied" and "disk full" while running as root. Process-wide; for tests only.
#pragma once

namespace os {

// SetAcl: a file's ACL cannot be set (a file system that keeps none: EOPNOTSUPP).
enum class FaultPoint { OpenFile, Write, Rename, Delete, CreateTempFile, Stat, CreateDirectory, ListDirectory, Seek, StartThread, SetAcl, Count };

// The next `times` calls at the point fail with err (0 clears), after `after` calls that pass.
void injectFault(FaultPoint point, int err, int times = 1, int after = 0);
void clearFaults();
// Called by the layer: returns the errno to fail with, or 0.
int takeFault(FaultPoint point);

} // namespace os
