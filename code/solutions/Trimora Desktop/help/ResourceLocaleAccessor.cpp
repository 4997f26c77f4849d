/*
 * Asks loadString for the help language at each call instead of keeping the code in the accessor.
 */
#include "help/IResourceLocaleAccessor.h"

#include "settings/constants/StringResources.h"
#include "strings/DesktopStringIds.h"

std::u16string ResourceLocaleAccessor::getLanguage() const { return loadString(IDS_LANGUAGE_CODE); }

std::shared_ptr<IResourceLocaleAccessor> makeResourceLocaleAccessor() { return std::make_shared<ResourceLocaleAccessor>(); }
