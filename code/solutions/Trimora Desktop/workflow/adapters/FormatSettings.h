// The adapters of every format over one profile, and the map from package kind to adapter that
// the Open XML drivers take.
#pragma once

#include <memory>

#include "engine/package/IOptimizableStream.h"
#include "workflow/adapters/ExcelProfileAdapter.h"
#include "workflow/adapters/JPEGSettingsAdapter.h"
#include "workflow/adapters/PPTSettingsAdapter.h"
#include "workflow/adapters/WordSettingsAdapter.h"

class FormatSettings {
public:
    explicit FormatSettings(const std::shared_ptr<const ITRMSettingsProfile>& profile)
        : ppt(profile), word(profile), excel(profile), jpeg(profile),
          packages{{package_kind::kPresentation, &ppt}, {package_kind::kDocument, &word}, {package_kind::kWorkbook, &excel}} {}
    FormatSettings(const FormatSettings&) = delete;
    FormatSettings& operator=(const FormatSettings&) = delete;

    // The Office adapter of a detected type's family (PowerPoint 1 and 4, Word 2 and 5, Excel 3
    // and 6); the JPEG adapter for every other type.
    const ISettings& forType(int detectedType) const {
        switch (detectedType) {
        case 1: case 4: return ppt;
        case 2: case 5: return word;
        case 3: case 6: return excel;
        default: return jpeg;
        }
    }

    const PPTSettingsAdapter ppt;
    const WordSettingsAdapter word;
    const ExcelProfileAdapter excel;
    const JPEGSettingsAdapter jpeg;
    const SettingsMap packages;
};
