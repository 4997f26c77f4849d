// What the PDF optimiser library exports carries QVPDFOPT_API; the version script keeps
// everything else inside.
#pragma once

#if defined(QVPDFOPT_BUILDING)
#define QVPDFOPT_API __attribute__((visibility("default")))
#else
#define QVPDFOPT_API
#endif
