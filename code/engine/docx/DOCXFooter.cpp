/*
 * Forwards construction to DOCXBase, whose collect does the picture work unchanged.
 */
#include "engine/docx/DOCXFooter.h"

DOCXFooter::DOCXFooter(std::u16string partName, const ISettings* settings, qvng::IProgress* progress)
    : DOCXBase(std::move(partName), settings, progress) {}

DOCXFooter::~DOCXFooter() = default;
