/*
 * Passes its arguments to DOCXBase and inherits the picture collection unchanged.
 */
#include "engine/docx/DOCXHeader.h"

DOCXHeader::DOCXHeader(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : DOCXBase(std::move(partName), settings, progress) {}

DOCXHeader::~DOCXHeader() = default;
