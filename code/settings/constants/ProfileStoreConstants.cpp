/*
 * Builds the escape set once, on the first call.
 */
#include "settings/constants/ProfileStoreConstants.h"

const std::set<char16_t>& fileNameEscapeSet() {
    static const std::set<char16_t> set{u'<', u'>', u':', u'"', u'/', u'\\', u'|', u'?', u'*'};
    return set;
}
