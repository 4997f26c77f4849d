// The handler of a header part of a Word document: its pictures only (objects and nested packages
// of headers are not collected).
#pragma once

#include "engine/docx/DOCXBase.h"

class DOCXHeader : public DOCXBase {
public:
    DOCXHeader(std::u16string partName, const ISettings* settings, qvng::IProgress* progress);
    ~DOCXHeader() override;

    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>&) override {}
};
