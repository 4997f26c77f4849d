// Text put into an XML attribute value in double quotes: "&", "<", ">" and the double quote as
// entities, so a setting can never end the attribute or the element it stands in.
#pragma once

#include <string>

std::u16string xmlAttributeText(std::u16string_view text);
