// The presentation part (ppt/presentation.xml): slide size, slides and masters in order.
#pragma once

#include <string>
#include <vector>

#include "engine/ooxml/XMLPart.h"

class PresentationPart : public XMLPart {
public:
    PresentationPart(std::u16string partName, ZipCompression& zip);

    // Also reads the slide list through the part's relationships. A part without sldSz fails with
    // qvXMLException, since nothing downstream can place a picture without the slide size.
    void load() override;
    double slideWidth();   // inches
    double slideHeight();  // inches
    void slides(std::vector<std::u16string>& out);
    void slideMasters(std::vector<std::u16string>& out);

private:
    double slideWidth_ = 0.0;
    double slideHeight_ = 0.0;
    std::vector<std::u16string> slideIds_;
    std::vector<std::u16string> slideParts_;
    std::vector<std::u16string> masterParts_;
};
