// The failures of a mail's attachment processing; each is shown as one message.
#pragma once

#include "engine/errors/Exception.h"

TRM_DECLARE_EXCEPTION(TRMAddinException, Exception, u"Addin Exception");
// Nothing was changed: detaching, picking the candidates or starting the desktop program failed.
TRM_DECLARE_EXCEPTION(TRMAddinNotOptimizedException, TRMAddinException, u"Addin Not Optimized Exception");
// Replacing the attachments failed.
TRM_DECLARE_EXCEPTION(TRMAddinMismatchException, TRMAddinException, u"Addin Attachment mismatch Exception");
// Some attachments were optimised, others not; the processing itself never raises it.
TRM_DECLARE_EXCEPTION(TRMAddinSomeOptimizedException, TRMAddinException, u"Addin Some Optimized Exception");
// Optimising would exceed the disk quota; the processing itself never raises it.
TRM_DECLARE_EXCEPTION(TRMQuotaException, TRMAddinException, u"Addin Quota Exception");

// The message shown for an exception that leaves the processing: 1024 when nothing was changed,
// 1023 when some attachments were optimised, 1026 for the disk quota, 1025 for every other
// failure.
int messageIdOf(const std::exception& e);
