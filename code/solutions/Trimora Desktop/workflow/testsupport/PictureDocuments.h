// Small documents with pictures for the workflow's tests, made by the engine tests' own builders:
// a presentation (Open XML) and a Word 97-2003 document, and a picture that carries more metadata
// pieces than one picture may.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "PresentationBuilder.h"
#include "WordBytes.h"

// A presentation whose slide shows the pictures side by side (JPEG files as "imageN.jpeg", others
// as "imageN.png").
inline void writePresentation(const std::filesystem::path& path, const std::vector<std::string>& pictures) {
    PresentationBuilder builder;
    std::string tree, rels;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        const bool jpeg = pictures[i].rfind("\xFF\xD8", 0) == 0;
        const std::string name = "media/image" + n + (jpeg ? ".jpeg" : ".png");
        tree += pptxfix::pic("rIdPicture" + n, pptxfix::xfrm("a", 4.0 * static_cast<double>(i), 0, 4, 3));
        rels += relXml("rIdPicture" + n, "image", "../" + name);
        builder.add("ppt/" + name, pictures[i]);
        if (jpeg)
            builder.overrides += "<Override PartName=\"/ppt/" + name + "\" ContentType=\"image/jpeg\"/>";
    }
    builder.addSlide(tree, rels);
    builder.write(path);
}

// A Word 97-2003 document whose one drawing shows the pictures.
inline void writeWordDocument(const std::filesystem::path& path, const std::vector<std::string>& pictures) {
    wordtest::Doc doc;
    doc.text = "A\r";
    doc.drawing.pictures = pictures;
    doc.drawing.drawings = {{}};
    for (std::uint32_t i = 1; i <= pictures.size(); ++i)
        doc.drawing.drawings[0].push_back(i);
    wordtest::write(path, doc);
}

// A small PNG carrying 1001 private chunks: refused for its metadata, so it stays as it is.
inline std::string pictureOverMetadataLimit() {
    std::string picture = pptxfix::png(64, 64);
    std::string pieces;
    for (int i = 0; i < 1001; ++i)
        pieces += pptxfix::pngChunk("prVt", "x");
    picture.insert(33, pieces); // after the signature and the header chunk
    return picture;
}
