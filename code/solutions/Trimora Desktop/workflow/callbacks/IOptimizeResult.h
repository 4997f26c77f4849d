// The current file's status text, as the per-file optimiser reports it to the progress controller.
#pragma once

#include <string>

class Exception;

class IOptimizeResult {
public:
    virtual ~IOptimizeResult() = default;
    virtual void setResultText(const std::u16string& text) = 0;
    // A text of the string table.
    virtual void setResultMessage(int stringId) = 0;
    // The text made from an exception (its message).
    virtual void reportException(const Exception& e) = 0;
    // A string-table format filled with the code ("Error code [%1]") and the text ("[%2]").
    virtual void reportFormatted(int stringId, int code, const std::u16string& text) = 0;
};
