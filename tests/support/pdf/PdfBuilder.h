// Small PDFs for tests, written object by object with a correct cross-reference table, so each
// test shows in a few lines the structure it is about. Object bodies are PDF source text.
#pragma once

#include <string>
#include <vector>

namespace trmtest {

class PdfBuilder {
public:
    explicit PdfBuilder(std::string version = "1.4") : version_(std::move(version)) {}

    // Adds the next object and returns its number (the first is 1).
    int add(std::string body);
    // Adds a stream object; /Length is added to the dictionary entries.
    int addStream(const std::string& dictionaryEntries, const std::string& data);
    // Adds a page drawn by the content stream, with the resources (PDF source of a dictionary);
    // the extra entries go into the page's dictionary and the content stream's.
    void addPage(const std::string& resources, const std::string& content,
                 const std::string& pageEntries = {}, const std::string& contentEntries = {});

    // The catalog's page tree is this object instead of one made of the pages added.
    void setPageTree(int number) { pageTree_ = number; }

    // The file: the pages under one page tree, a catalog with the extra entries, and a trailer
    // with the extra entries (for example "/Info 5 0 R").
    std::string build(const std::string& catalogEntries = {}, const std::string& trailerEntries = {});

private:
    struct PageSpec {
        std::string resources, content, entries, contentEntries;
    };
    std::string version_;
    std::vector<std::string> objects_;
    std::vector<PageSpec> pages_;
    int pageTree_ = 0;
};

// "n 0 R"
std::string ref(int number);
// The bytes compressed with zlib, as /FlateDecode stream data.
std::string deflated(const std::string& bytes);

} // namespace trmtest
