// Streams over files and temporary files (C library buffered files, binary mode).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/streams/InputStream.h"
#include "engine/streams/OutputStream.h"

class TempFile;

// Opens the file at once; throws FileNotFoundException with [errno, path].
class FileInputStream : public InputStream {
public:
    explicit FileInputStream(std::u16string path);
    ~FileInputStream() override;
    void close() override;
    void open() override;
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override;
    int read() override;
    void seek(std::int32_t offset, int origin) override;
    std::uint32_t tell() override;

private:
    std::u16string path_;
    std::FILE* file_ = nullptr;
};

// "wb" or "ab"; throws FileCreateException with the errno. close() only flushes.
class FileOutputStream : public trmaengine::OutputStream {
public:
    FileOutputStream(const std::u16string& path, bool append = false);
    ~FileOutputStream() override;
    void close() override;
    void write(std::uint8_t byte) override;
    void write(const void* buffer, std::uint32_t count) override;

private:
    std::FILE* file_ = nullptr;
};

class TempFileInputStream : public InputStream {
public:
    explicit TempFileInputStream(TempFile& file);
    using InputStream::read;
    std::uint32_t read(void* buffer, std::uint32_t count) override { return stream_.read(buffer, count); }
    int read() override { return stream_.read(); }
    void seek(std::int32_t offset, int origin) override { stream_.seek(offset, origin); }
    std::uint32_t tell() override { return stream_.tell(); }
    void close() override { stream_.close(); }
    void open() override { stream_.open(); }

private:
    FileInputStream stream_;
};

// Empties the file and registers with it until destroyed.
class TempFileOutputStream : public trmaengine::OutputStream {
public:
    explicit TempFileOutputStream(TempFile& file);
    ~TempFileOutputStream() override;
    void close() override;
    void write(std::uint8_t byte) override;
    void write(const void* buffer, std::uint32_t count) override;
    // Writes everything buffered to disk and continues in append mode (used by TempFile::getSize).
    void reopen();

private:
    TempFile& file_;
    std::u16string path_;
    std::unique_ptr<FileOutputStream> stream_;
};

// Copies the whole file through the os layer (a complete copy or none; the target keeps its
// mode). Throws FileNotFoundException when the source is missing, otherwise IOException, each
// with [system error, source path].
void copyWholeFile(const std::u16string& from, const std::u16string& to);
