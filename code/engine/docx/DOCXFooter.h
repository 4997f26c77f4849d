// The handler of a footer part of a Word document: its pictures only (objects and nested packages
// of footers are not collected).
#pragma once

#include "engine/docx/DOCXBase.h"

class DOCXFooter : public DOCXBase {
public:
    DOCXFooter(std::u16string partName, const ISettings* settings, qvng::IProgress* progress);
    ~DOCXFooter() override;

    void collectNestedPackages(std::vector<std::shared_ptr<NestedInfo>>&) override {}
};
