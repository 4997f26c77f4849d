// Base of the drivers' named stream classes: a name and the OLEStream that reads it from the
// source and writes it to the output.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ole/OLEStream.h"

class OLEStorage;

class Stream {
public:
    explicit Stream(std::u16string name);
    virtual ~Stream();

    // Throws IOException "Error creating stream [name]" when the output stream cannot be made.
    virtual bool create(OLEStorage& storage);
    virtual OLEStream& oleStream();
    // Throws IOException "Error opening stream [name]" when the source has no such stream.
    virtual bool open(OLEStorage& storage);
    virtual std::uint32_t read(void* buffer, std::uint32_t count);
    virtual void seek(std::uint32_t position, int origin);
    virtual bool hasAtLeast(std::uint32_t count);
    virtual std::uint32_t position();
    virtual bool isOpen();
    virtual void write(const void* buffer, std::uint32_t count);

    void writeAt(const void* buffer, std::uint32_t position, std::uint32_t count);
    const std::u16string& name() const { return name_; }

private:
    OLEStream stream_;
    std::u16string name_;
};
