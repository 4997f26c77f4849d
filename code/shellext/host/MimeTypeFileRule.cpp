#include "host/MimeTypeFileRule.h"

#include <algorithm>
#include <iterator>

#include <QMimeDatabase>

#include "host/OptimisedMimeTypes.h"
#include "settings/constants/ExtensionTable.h"

bool MimeTypeFileRule::isSupportedFile(const std::u16string& path) const {
    if (!isSupportedExtension(path))
        return false;
    // An exact type: OpenDocument files are zip archives to the database, and are not optimised.
    const std::string type = QMimeDatabase().mimeTypeForFile(QString::fromStdU16String(path)).name().toStdString();
    return std::find(std::begin(kOptimisedMimeTypes), std::end(kOptimisedMimeTypes), type) !=
           std::end(kOptimisedMimeTypes);
}
