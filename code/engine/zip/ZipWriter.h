// Writes new zip archives from files on disk: create, add each file under an entry name, close.
// Entries are deflated (level 8) unless their name marks an archive already compressed; local
// headers carry the real CRC and sizes (no data descriptors unless encrypted). Names are stored
// in code page 437, or in UTF-8 with the format's UTF-8 flag when 437 cannot hold them; a name an
// earlier entry already has (letter case aside) becomes "stem(N).ext". The archive is written to a
// temporary sibling and put in place by close (os::placeArchive: readable by no more people than
// the files it holds); discard, or a signal that ends the
// process (os::LiveTemporary), removes the sibling and leaves the target as it was. Every function answers a
// result code and nothing is thrown. There is no Zip64: an entry or archive that would pass
// 4 GiB, or a 65536th entry, is refused with ResultTooLarge. A handle is used by one thread at a
// time and is invalid after close.
#pragma once

#include <string>

class ZipWriter {
public:
    struct Handle;

    static constexpr int ResultOk = 0;
    static constexpr int ResultOpenFailed = 0x200;
    static constexpr int ResultWriteFailed = 0x400;
    static constexpr int ResultBadArgument = 0x10000;
    static constexpr int ResultFailedState = 0x40000;
    static constexpr int ResultClosed = 0x50000;
    static constexpr int ResultStoredSizeMismatch = 0x60000;
    static constexpr int ResultNotAWriter = 0x80000;
    static constexpr int ResultSeekFailed = 0x2000000;
    static constexpr int ResultTooLarge = 0x3000000;
    static constexpr int ResultHeaderMismatch = 0x4000000;
    static constexpr int ResultDeflateFailed = 0x5000000;

    // Null when the file cannot be created. A non-empty password encrypts every entry with the
    // traditional PKWARE cipher; the password is never stored beyond the handle.
    static Handle* create(const std::u16string& path, const char* password);
    // The entry name may use "\" or "/" between folders; at most 259 characters, and 259 bytes as
    // stored.
    static int addFile(Handle* handle, const std::u16string& entryName, const std::u16string& sourcePath);
    // Writes the central directory, closes the file, moves it into place and frees the handle.
    static int close(Handle* handle);
    // Drops what was written and frees the handle; a file already at the path stays as it was.
    static void discard(Handle* handle);
};
