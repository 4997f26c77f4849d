// Tells which language the program's texts are in, as the code of its help folder ("en", "de").
#pragma once

#include <memory>
#include <string>

class IResourceLocaleAccessor {
public:
    virtual ~IResourceLocaleAccessor() = default;
    virtual std::u16string getLanguage() const = 0;
};

// The language code of the string table in force.
class ResourceLocaleAccessor : public IResourceLocaleAccessor {
public:
    std::u16string getLanguage() const override;
};

std::shared_ptr<IResourceLocaleAccessor> makeResourceLocaleAccessor();
