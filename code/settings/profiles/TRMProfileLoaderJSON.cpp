/*
 * Turns profiles into JSON text and back, and keeps each one as a file whose name is the escaped
 * profile name. Every access by name goes through profileFilePath(), which gives an empty path for
 * a name that cannot be stored. Reading is lenient: parseProfile() starts from a fresh profile and
 * replaces just the values it finds, while isProfileText() applies stricter rules so that
 * checkFile() can report a damaged file. The constructor settles the folder, migrating first and
 * creating afterwards, and the other methods work on that folder.
 */
#include "settings/profiles/TRMProfileLoaderJSON.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "engine/errors/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/Trash.h"
#include "platform/os/Text.h"
#include "settings/constants/ProfileStoreConstants.h"
#include "settings/profiles/ProfileNameEscaping.h"
#include "settings/profiles/ProfileValueRules.h"

namespace {

// These two numbers choose the profile folders. They have nothing to do with VerMajor inside a
// file, which is kept as it was read.
constexpr int currentMajorVersion = 9;
constexpr int previousMajorVersion = 8;
// Profile files are a few hundred bytes; anything this large is not one.
constexpr std::int64_t maxProfileFileSize = TRMProfileLoaderJSON::kMaxFileSize;

// Decimal digits and the minus sign are ASCII, so widening each char gives the right UTF-16 unit:
// 9 becomes u"9".
std::u16string decimal(int value) {
    std::u16string text;
    for (char c : std::to_string(value))
        text += static_cast<char16_t>(c);
    return text;
}

std::u16string childPath(const std::u16string& folder, const std::u16string& name) {
    return folder + u"/" + name;
}

// The size test comes first because the subtraction would wrap around for a text shorter than the
// suffix.
bool endsWith(const std::u16string& text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Removes a folder of plain files left by an interrupted migration.
void removeFlatFolder(const std::u16string& folder) {
    // Handles direct entries only. That is enough for the staging folder, since the migration
    // copies no subfolders into it. If the listing fails, removing the folder is still tried.
    std::vector<std::u16string> names;
    if (os::listDirectory(folder, names) == os::ERROR_SUCCESS_)
        for (const auto& name : names)
            os::deleteFile(childPath(folder, name));
    os::removeDirectory(folder);
}

// --- reading ---------------------------------------------------------------------------------

using JsonValue = rapidjson::Value;

// Looks at the first member alone, so {"ScreenWidth": 1280, "ScreenHeight": 800} counts as a
// ScreenWidth entry and its height is not seen. The count is tested before MemberBegin() is
// dereferenced, and the lengths before memcmp, which keeps the comparison inside both strings.
bool firstMemberIs(const JsonValue& element, std::string_view key) {
    if (!element.IsObject() || element.MemberCount() == 0)
        return false;
    const JsonValue& name = element.MemberBegin()->name;
    return name.GetStringLength() == key.size() && std::memcmp(name.GetString(), key.data(), key.size()) == 0;
}

// The last element naming the key decides; an integer entry whose value is not a 32-bit integer
// is passed over.
std::int32_t readIntEntry(const JsonValue* array, std::string_view key, std::int32_t value) {
    if (!array)
        return value;
    // For example, the entries 50 and then 70 give 70, while 50 and then "high" give 50. Without a
    // usable entry the value passed in, the default, comes back.
    for (const auto& element : array->GetArray())
        if (firstMemberIs(element, key) && element.MemberBegin()->value.IsInt())
            value = element.MemberBegin()->value.GetInt();
    return value;
}

// Only JSON true reads as true.
bool readBoolEntry(const JsonValue* array, std::string_view key, bool value) {
    if (!array)
        return value;
    // The last matching entry decides here too, but a wrong type is not passed over:
    // {"AllowResizing": 1} reads as false even where the default is true.
    for (const auto& element : array->GetArray())
        if (firstMemberIs(element, key))
            value = element.MemberBegin()->value.IsTrue();
    return value;
}

// Null stands for a family that is absent or not an array, and the entry readers answer it with
// their defaults. The pointer leads into the document, so it is valid only while that document
// lives and is unchanged.
const JsonValue* familyArray(const JsonValue& root, const char* key) {
    auto it = root.FindMember(key);  // the first member of that name
    return it != root.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

// A missing or non-integer version reads as 0 rather than as the version a new profile starts
// with.
std::int32_t readVersion(const JsonValue& root, const char* key) {
    auto it = root.FindMember(key);
    return it != root.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

bool isKey(std::string_view key, std::initializer_list<std::string_view> keys) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A family is an array of one-member objects; the entries the reader knows hold their type.
bool isFamily(const JsonValue& family) {
    if (!family.IsArray())
        return false;
    for (const auto& element : family.GetArray()) {
        if (!element.IsObject() || element.MemberCount() == 0)
            return false;
        // Checks the same first member that firstMemberIs() reads. Keys that are not listed below
        // are accepted with any value, so an unknown entry does not make the file invalid.
        const auto& entry = *element.MemberBegin();
        const std::string_view key(entry.name.GetString(), entry.name.GetStringLength());
        if (isKey(key, {"JPEGQuality", "ScreenWidth", "ScreenHeight"}) && !entry.value.IsInt())
            return false;
        if (isKey(key, {"AllowResizing", "AllowJPEGConversion", "DeletePrivateAppData", "SubsetEmbeddedFonts",
                        "DeleteCroppedAreas", "FlattenEmbeddedObjects", "AllowQuantization",
                        "OptimizeImagesOnSlideMasters", "RemoveEXIF"}) &&
            !entry.value.IsBool())
            return false;
    }
    return true;
}

// The settings passed in carry the defaults of the family, and each reader gets the present value
// as its fallback, so an entry that is missing leaves its field alone.
ImageSettings readImageSettings(const JsonValue* array, ImageSettings settings) {
    settings.setJPEGQualityLevel(readIntEntry(array, "JPEGQuality", settings.jpegQuality));
    settings.screenWidth = readIntEntry(array, "ScreenWidth", settings.screenWidth);
    settings.screenHeight = readIntEntry(array, "ScreenHeight", settings.screenHeight);
    // The size is judged as a pair once both numbers are known, because a width from the file may
    // meet a height from the defaults. A pair that is not allowed is replaced as a whole, never
    // one side only.
    if (!isAllowedScreenSize(settings.screenWidth, settings.screenHeight)) {
        settings.screenWidth = 1280;
        settings.screenHeight = 800;
    }
    settings.allowResizing = readBoolEntry(array, "AllowResizing", settings.allowResizing);
    settings.allowJPEGConversion = readBoolEntry(array, "AllowJPEGConversion", settings.allowJPEGConversion);
    return settings;
}

// Unlike readImageSettings(), this starts from the defaults of OfficeImageOptions itself, not from
// values in the profile. A null array returns exactly those defaults.
OfficeImageOptions readOfficeImageOptions(const JsonValue* array) {
    OfficeImageOptions options;
    options.deleteCroppedAreas = readBoolEntry(array, "DeleteCroppedAreas", options.deleteCroppedAreas);
    options.flattenEmbeddedObjects = readBoolEntry(array, "FlattenEmbeddedObjects", options.flattenEmbeddedObjects);
    options.allowQuantization = readBoolEntry(array, "AllowQuantization", options.allowQuantization);
    return options;
}

// --- writing ---------------------------------------------------------------------------------

using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Writes one object with a single member, such as {"ScreenWidth": 1280}, which is the shape
// firstMemberIs() looks for. It has to be called between StartArray() and EndArray().
void appendIntEntry(JsonWriter& w, const char* key, std::int32_t value) {
    w.StartObject();
    w.Key(key);
    w.Int(value);
    w.EndObject();
}

void appendBoolEntry(JsonWriter& w, const char* key, bool value) {
    w.StartObject();
    w.Key(key);
    w.Bool(value);
    w.EndObject();
}

// The keys must match those in readImageSettings() letter for letter. A key that differs would be
// ignored on reading, and the default would quietly take the place of the saved value.
void writeImageSettings(JsonWriter& w, const ImageSettings& s) {
    appendIntEntry(w, "JPEGQuality", s.jpegQuality);
    appendIntEntry(w, "ScreenWidth", s.screenWidth);
    appendIntEntry(w, "ScreenHeight", s.screenHeight);
    appendBoolEntry(w, "AllowResizing", s.allowResizing);
    appendBoolEntry(w, "AllowJPEGConversion", s.allowJPEGConversion);
}

// Counterpart of readOfficeImageOptions(); a new option needs a line in both, and its key in the
// type check of isFamily().
void writeOfficeImageOptions(JsonWriter& w, const OfficeImageOptions& o) {
    appendBoolEntry(w, "DeleteCroppedAreas", o.deleteCroppedAreas);
    appendBoolEntry(w, "FlattenEmbeddedObjects", o.flattenEmbeddedObjects);
    appendBoolEntry(w, "AllowQuantization", o.allowQuantization);
}

// Never returns, and save() depends on that: it dereferences the profile right after the null
// check that calls this.
[[noreturn]] void throwCreateFailure(os::Win32Error error, const std::u16string& what) {
    throw FileCreateException(new HRESULTErrorDetail(os::hresultFromWin32(static_cast<long>(error)), what));
}

} // namespace

TRMProfileLoaderJSON::TRMProfileLoaderJSON() {
    try {
        // Set before the migration, so that the loader has its path even when the migration fails;
        // save() can then still create the folder.
        folder_ = profilesFolderPath(currentMajorVersion);
        // After a failed migration the folder is not made, so that the next start tries again.
        if (migrateVersion8Profiles() && !folder_.empty())
            os::createDirectories(folder_);
    } catch (const std::bad_alloc&) {
        // Running out of memory is passed on, unlike the other exceptions.
        throw;
    } catch (...) {
        // A profiles folder we cannot use must not stop the program; listing reports it.
    }
}

TRMProfileLoaderJSON::~TRMProfileLoaderJSON() = default;

// The two folders differ only in the number, so the migration gets both its source and its target
// from here.
std::u16string TRMProfileLoaderJSON::profilesFolderPath(int majorVersion) {
    const std::u16string appData = os::appDataFolder();
    if (appData.empty())
        return {};
    return appData + u"/Alderwyn/Trimora Desktop " + decimal(majorVersion) + u"/Profiles";
}

std::u16string TRMProfileLoaderJSON::profileFilePath(const std::u16string& name) const {
    // The empty result is the signal the other methods test before they touch the disk, so a name
    // that cannot be stored never reaches a file call.
    if (folder_.empty() || name.find(u'\0') != std::u16string::npos || !os::utf16ToUtf8(name))
        return {};
    return childPath(folder_, escapeProfileName(name) + u"." + std::u16string(profileFileExtension));
}

bool TRMProfileLoaderJSON::migrateVersion8Profiles() {
    const std::u16string target = profilesFolderPath(currentMajorVersion);
    // An existing target counts as migrated, even when it is empty. Having no application-data
    // folder also counts as success, since there is nothing to carry over.
    if (target.empty() || os::isDirectory(target))
        return true;
    const std::u16string source = profilesFolderPath(previousMajorVersion);
    if (!os::isDirectory(source))
        return true;

    // Copy into a staging folder and rename it into place, so that an interrupted copy is
    // simply done again at the next start instead of leaving half the profiles behind.
    const std::u16string staging = target + u".migrating";
    // Leftovers of an earlier attempt are cleared first, so that files since deleted from the
    // source do not come along.
    if (os::exists(staging))
        removeFlatFolder(staging);
    if (os::createDirectories(staging) != os::ERROR_SUCCESS_)
        return false;
    std::vector<std::u16string> names;
    bool copied = os::listDirectory(source, names) == os::ERROR_SUCCESS_;
    // The first failed copy ends the loop. Subfolders, and entries whose information cannot be
    // read, are skipped and do not count as failures.
    for (std::size_t i = 0; copied && i < names.size(); ++i) {
        os::FileInfo info;
        const std::u16string from = childPath(source, names[i]);
        if (os::fileInfo(from, info) != os::ERROR_SUCCESS_ || info.isDirectory)
            continue;
        copied = os::copyFile(from, childPath(staging, names[i]), true) == os::ERROR_SUCCESS_;
    }
    // The rename is tried only after a complete copy. If either step fails, the staging folder is
    // removed and the target is not made, which lets a later start try again.
    if (!copied || os::moveFileNoReplace(staging, target) != os::ERROR_SUCCESS_) {
        removeFlatFolder(staging);
        return false;
    }

    // Rewrite every file in the current layout: defaults filled in, qualities clamped, sizes
    // corrected, versions kept.
    TRMProfileLoaderJSON current;
    // The constructor of current calls this function again, but the target exists by now, so the
    // inner call returns at once and the recursion ends there.
    for (const auto& name : current.enumerate()) {
        // The try block is inside the loop so that one file that cannot be written does not keep
        // the rest from being rewritten.
        try {
            current.save(name, current.load(name));
        } catch (const IOException&) {
            // The copied file stays as it was; it is read with the same rules anyway.
        }
    }
    return true;
}

std::vector<std::u16string> TRMProfileLoaderJSON::enumerate() {
    std::vector<std::u16string> result;
    // Once set, the flag stays set for the life of this loader: later calls return an empty list
    // without looking at the disk again.
    if (folderUnavailable_)
        return result;
    std::vector<std::u16string> names;
    if (folder_.empty() || !os::isDirectory(folder_) || os::listDirectory(folder_, names) != os::ERROR_SUCCESS_) {
        folderUnavailable_ = true;
        return result;
    }
    // The entry's kind and the dot before the extension are not checked.
    const std::size_t suffixLength = profileFileExtension.size() + 1;
    for (const auto& name : names)
        if (name.size() >= suffixLength && endsWith(name, profileFileExtension))
            result.push_back(unescapeProfileName(name.substr(0, name.size() - suffixLength)));
    return result;
}

// Does not return null. A missing, oversized or damaged file gives the defaults, so a caller that
// has to tell these cases apart uses checkFile().
std::shared_ptr<ITRMSettingsProfile> TRMProfileLoaderJSON::load(const std::u16string& name) {
    const std::u16string path = profileFilePath(name);
    std::string text;
    if (path.empty() || os::readWholeFile(path, text, maxProfileFileSize) != os::ERROR_SUCCESS_)
        text.clear();  // read like an empty file: the defaults, version 0.0
    return parseProfile(text);
}

TRMProfileLoaderJSON::FileState TRMProfileLoaderJSON::checkFile(const std::u16string& name,
                                                               os::Win32Error& readError) const {
    const std::u16string path = profileFilePath(name);
    std::string text;
    readError = path.empty() ? os::ERROR_INVALID_NAME : os::readWholeFile(path, text, maxProfileFileSize);
    // This error code is taken to mean that the file is over the size limit, so it must be tested
    // before the general failure below.
    if (readError == os::ERROR_NOT_ENOUGH_MEMORY)
        return FileState::TooLarge;
    if (readError != os::ERROR_SUCCESS_)
        return FileState::Unreadable;
    // Tested separately because empty text is a JSON parse error and would otherwise be reported
    // as NotAProfile.
    if (text.empty())
        return FileState::Empty;
    return isProfileText(text) ? FileState::Readable : FileState::NotAProfile;
}

// Stricter than parseProfile(), which passes over or replaces values of the wrong type. Missing
// keys are no fault, so "{}" is accepted, and unknown members are ignored. With a repeated family
// every copy is checked, although only the first is read.
bool TRMProfileLoaderJSON::isProfileText(std::string_view text) {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return false;
    // Read through the const object: its iterators compare as one type, so C++20's reversed
    // comparison candidates cannot make RapidJSON's operator!= ambiguous.
    for (const auto& member : std::as_const(document).GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (isKey(key, {"VerMajor", "VerMinor"}) && !member.value.IsInt())
            return false;
        if (isKey(key, {"PDF", "Word", "PPT", "Excel", "JPEG"}) && !isFamily(member.value))
            return false;
    }
    return true;
}

std::shared_ptr<TRMUserSettingsProfile> TRMProfileLoaderJSON::parseProfile(std::string_view text) {
    auto profile = std::make_shared<TRMUserSettingsProfile>();
    rapidjson::Document document;
    // Iterative parsing: nesting depth cannot exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsObject()) {
        // Set explicitly so that text without a usable object can be told from a new profile by
        // its version.
        profile->setVerMajor(0);
        profile->setVerMinor(0);
        return profile;
    }
    profile->setVerMajor(readVersion(document, "VerMajor"));
    profile->setVerMinor(readVersion(document, "VerMinor"));

    const JsonValue* pdf = familyArray(document, "PDF");
    // The getter supplies the defaults of the fresh profile, which the reader then overlays with
    // the file's entries; the other families follow the same pattern.
    profile->setPDFImageSettings(readImageSettings(pdf, profile->getPDFImageSettings()));
    profile->setPDFDeletePrivateAppData(readBoolEntry(pdf, "DeletePrivateAppData", profile->getPDFDeletePrivateAppData()));
    profile->setPDFSubsetEmbeddedFonts(readBoolEntry(pdf, "SubsetEmbeddedFonts", profile->getPDFSubsetEmbeddedFonts()));

    const JsonValue* word = familyArray(document, "Word");
    profile->setWordImageSettings(readImageSettings(word, profile->getWordImageSettings()));
    profile->setWordOfficeSettings(readOfficeImageOptions(word));

    const JsonValue* ppt = familyArray(document, "PPT");
    profile->setPPTImageSettings(readImageSettings(ppt, profile->getPPTImageSettings()));
    profile->setPPTOfficeSettings(readOfficeImageOptions(ppt));
    profile->setPPTOptimizeImagesOnSlideMasters(
        readBoolEntry(ppt, "OptimizeImagesOnSlideMasters", profile->getPPTOptimizeImagesOnSlideMasters()));

    const JsonValue* excel = familyArray(document, "Excel");
    profile->setExcelImageSettings(readImageSettings(excel, profile->getExcelImageSettings()));
    profile->setExcelOfficeSettings(readOfficeImageOptions(excel));

    const JsonValue* jpeg = familyArray(document, "JPEG");
    profile->setJPEGImageSettings(readImageSettings(jpeg, profile->getJPEGImageSettings()));
    profile->setJPEGRemoveEXIF(readBoolEntry(jpeg, "RemoveEXIF", profile->getJPEGRemoveEXIF()));
    return profile;
}

// Writes the layout that parseProfile() reads: two version numbers, then one array per family with
// a one-member object for each value. A family or value added here needs its counterpart there and
// in isProfileText().
std::string TRMProfileLoaderJSON::profileText(const ITRMSettingsProfile& profile) {
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.SetIndent(' ', 4);
    w.StartObject();
    w.Key("VerMajor");
    // The version comes from the profile, not from this loader, so saving the built-in profile
    // writes 0.0.
    w.Int(profile.getVerMajor());
    w.Key("VerMinor");
    w.Int(profile.getVerMinor());

    w.Key("PDF");
    w.StartArray();
    writeImageSettings(w, profile.getPDFImageSettings());
    appendBoolEntry(w, "DeletePrivateAppData", profile.getPDFDeletePrivateAppData());
    appendBoolEntry(w, "SubsetEmbeddedFonts", profile.getPDFSubsetEmbeddedFonts());
    w.EndArray();

    w.Key("Word");
    w.StartArray();
    writeImageSettings(w, profile.getWordImageSettings());
    writeOfficeImageOptions(w, profile.getWordOfficeSettings());
    w.EndArray();

    w.Key("PPT");
    w.StartArray();
    writeImageSettings(w, profile.getPPTImageSettings());
    writeOfficeImageOptions(w, profile.getPPTOfficeSettings());
    appendBoolEntry(w, "OptimizeImagesOnSlideMasters", profile.getPPTOptimizeImagesOnSlideMasters());
    w.EndArray();

    w.Key("Excel");
    w.StartArray();
    writeImageSettings(w, profile.getExcelImageSettings());
    writeOfficeImageOptions(w, profile.getExcelOfficeSettings());
    w.EndArray();

    w.Key("JPEG");
    w.StartArray();
    writeImageSettings(w, profile.getJPEGImageSettings());
    appendBoolEntry(w, "RemoveEXIF", profile.getJPEGRemoveEXIF());
    w.EndArray();

    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void TRMProfileLoaderJSON::save(const std::u16string& name, const std::shared_ptr<ITRMSettingsProfile>& profile) {
    const std::u16string path = profileFilePath(name);
    if (path.empty())
        throwCreateFailure(os::ERROR_INVALID_NAME, u"profile \"" + name + u"\"");
    // Checked after the path so that the error can name the file.
    if (!profile)
        throwCreateFailure(os::ERROR_INVALID_PARAMETER, path);
    // A deployed profile may be saved before anything was listed: make the folder if needed.
    os::createDirectories(folder_);
    // The whole text is built before the file is touched. The result of creating the folder is not
    // looked at; if that failed, the write below fails and raises the error.
    const std::string text = profileText(*profile);
    if (const os::Win32Error error = os::writeFileAtomically(path, text); error != os::ERROR_SUCCESS_)
        throwCreateFailure(error, path);
}

bool TRMProfileLoaderJSON::rename(const std::u16string& oldName, const std::u16string& newName) {
    const std::u16string from = profileFilePath(oldName);
    const std::u16string to = profileFilePath(newName);
    if (from.empty() || to.empty() || !os::exists(from))
        return false;
    // Equal paths succeed without a move. Otherwise a profile already stored under the new name is
    // replaced, so a caller that must keep it has to ask exists() first.
    return from == to || os::moveFileReplace(from, to) == os::ERROR_SUCCESS_;
}

bool TRMProfileLoaderJSON::remove(const std::u16string& name) {
    const std::u16string path = profileFilePath(name);
    // A name that cannot be stored is a failure here, whereas a storable name without a file
    // counts as removed.
    if (path.empty())
        return false;
    if (!os::exists(path))
        return true;  // nothing stored under that name
    return os::moveToTrash(path) == os::ERROR_SUCCESS_;
}

bool TRMProfileLoaderJSON::canHoldName(const std::u16string& name) const {
    // The length test uses the escaped name with its extension, since that is what the file system
    // sees and escaping can change the length. Without a folder no name can be held.
    return !profileFilePath(name).empty() &&
           os::fileNameFits(escapeProfileName(name) + u"." + std::u16string(profileFileExtension));
}

bool TRMProfileLoaderJSON::exists(const std::u16string& name) {
    // A name that cannot be stored is reported as not existing, not as an error.
    const std::u16string path = profileFilePath(name);
    return !path.empty() && os::exists(path);
}
