/*
 * Keeps the one SystemData record in memory and converts it, with the scene flags and the seen
 * prefixes, to and from the bytes of the system file. BuildSystemFile and ReadSystemFile are
 * mirror images over a fixed-size record followed by two zero-terminated lists, so a change of
 * layout has to be made in both. ResetSystemData supplies the defaults that ReadSystemData starts
 * from, and these stay wherever the file gives nothing usable. The page functions work directly on
 * the record's bitmap.
 */
#include "script/SystemData.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "draw/text/TextRecord.h"
#include "foundation/Cp932.h"
#include "foundation/DebugOutput.h"
#include "foundation/LittleEndian.h"
#include "host/SafeFile.h"
#include "script/GuiScriptStateGroup.h"

SystemDataRecord SystemData{};

namespace {

constexpr const char* kDefaultFamilyName = "Quendal";
constexpr const char* kDefaultGivenName = "Ferrin";

// The slot's 4 bytes come first, so the names stand at 4 and 68 and the map at 132; 132 + 2048
// gives the 2180 asserted below.
constexpr size_t kFamilyNameOffset = 4;
constexpr size_t kGivenNameOffset = kFamilyNameOffset + kHeroNameSize;
constexpr size_t kPageMapOffset = kGivenNameOffset + kHeroNameSize;
static_assert(kPageMapOffset + sizeof SystemDataRecord::PageReadMap == kSystemRecordSize);

const char* FamilyName() {
    return SystemData.HeroFamilyName;
}
const char* GivenName() {
    return SystemData.HeroGivenName;
}

// Has to be asked before PageMask and the map index are used: a negative page would give a
// negative shift and an index before the array.
bool InMap(int page) {
    return page >= 0 && page < kPageCount;
}
// Page 10, for example, is bit 2 of byte 1: 0x80 >> 2 = 0x20.
uint8_t PageMask(int page) {
    return static_cast<uint8_t>(0x80u >> (page % 8));
}

// A name field: the name up to its terminator, then zeros to the field's end.
void AppendNameField(std::string& out, const char (&field)[kHeroNameSize]) {
    // strnlen stops at the field's end, so a name that fills all 64 bytes without a terminator is
    // not read beyond it.
    cp932::AppendBounded(out, kHeroNameSize, std::string_view(field, strnlen(field, kHeroNameSize)));
}

void AppendName(std::string& out, std::string_view name) {
    out.append(name);
    out.push_back('\0');
}

void AppendList(std::string& out, const std::vector<std::string>& names) {
    // An empty name must not be written: ReadList would take it for the end of the list, and the
    // names after it would be lost or land in the next list.
    for (const std::string& name : names)
        if (!name.empty() && name.size() <= kSystemListNameLimit) AppendName(out, name);
    out.push_back('\0');
}

// A name field taken only when it ends inside the field.
void ReadNameField(const char* field, char (&name)[kHeroNameSize]) {
    if (std::memchr(field, '\0', kHeroNameSize)) std::memcpy(name, field, kHeroNameSize);
}

// Names up to the list's empty name; returns where the list ended, or the
// end of the bytes when it was cut short (the cut name is dropped).
size_t ReadList(std::string_view bytes, size_t at, std::vector<std::string>& names) {
    // The bytes "ab", 0, 0, "cd", 0, 0 read from 0 give "ab" and return 4, where the next list
    // starts with "cd".
    while (at < bytes.size()) {
        const size_t end = bytes.find('\0', at);
        // Returning the full size makes a following ReadList find nothing, so the cut list's
        // remains are not taken for the next list.
        if (end == std::string_view::npos) return bytes.size();
        const std::string_view name = bytes.substr(at, end - at);
        at = end + 1;
        if (name.empty()) return at;
        if (name.size() <= kSystemListNameLimit) names.emplace_back(name);
    }
    return at;
}

}  // namespace

void ResetSystemData() {
    SystemData = SystemDataRecord{};
    SystemData.LastSaveSlot = kNoSaveSlot;
    cp932::CopyBounded(SystemData.HeroFamilyName, kHeroNameSize, kDefaultFamilyName);
    cp932::CopyBounded(SystemData.HeroGivenName, kHeroNameSize, kDefaultGivenName);
    // The text layer gets functions, not copies, so names read from the file or changed later are
    // found at the next call.
    SetHeroNameSources(FamilyName, GivenName);
}

void MarkPageRead(int page) {
    if (InMap(page)) SystemData.PageReadMap[page / 8] |= PageMask(page);
}

int IsPageRead(int page) {
    return InMap(page) && (SystemData.PageReadMap[page / 8] & PageMask(page)) ? 1 : 0;
}

int IsCgSeen(const char* prefix) {
    if (!SeenCgPrefixes || !prefix) return 0;
    for (const std::string& seen : *SeenCgPrefixes)
        if (cp932::EqualsNoCase(seen, prefix)) return 1;
    return 0;
}

std::string BuildSystemFile(const SystemDataRecord& data, const std::vector<std::string>& sceneFlags,
                            const std::vector<std::string>* seenPrefixes) {
    std::string out;
    AppendLe32(out, static_cast<uint32_t>(data.LastSaveSlot));
    AppendNameField(out, data.HeroFamilyName);
    AppendNameField(out, data.HeroGivenName);
    out.append(reinterpret_cast<const char*>(data.PageReadMap), sizeof data.PageReadMap);
    AppendList(out, sceneFlags);
    // Without a list only its ending zero is written, which keeps the layout the same for the
    // reader.
    AppendList(out, seenPrefixes ? *seenPrefixes : std::vector<std::string>{});
    return out;
}

void ReadSystemFile(std::string_view bytes, SystemDataRecord& data, std::vector<std::string>& sceneFlags,
                    std::vector<std::string>& seenPrefixes) {
    if (bytes.size() < kSystemRecordSize) return;
    const int32_t slot = static_cast<int32_t>(ReadLe32(bytes.data()));
    data.LastSaveSlot = slot >= kNoSaveSlot && slot < kSaveSlotCount ? slot : kNoSaveSlot;
    ReadNameField(bytes.data() + kFamilyNameOffset, data.HeroFamilyName);
    ReadNameField(bytes.data() + kGivenNameOffset, data.HeroGivenName);
    std::memcpy(data.PageReadMap, bytes.data() + kPageMapOffset, sizeof data.PageReadMap);
    const size_t prefixesAt = ReadList(bytes, kSystemRecordSize, sceneFlags);
    ReadList(bytes, prefixesAt, seenPrefixes);
}

int GuiScriptStateGroup::ReadSystemData() {
    std::string bytes;
    if (!host::ReadFileWhole(kSystemFileName, bytes)) {
        struct stat st;
        // On a first run the file does not exist yet, so it is created from the values in memory
        // and the result is that of the write.
        if (stat(kSystemFileName, &st) != 0 && errno == ENOENT) return WriteSystemData();
        // There but unreadable: the values in memory stay, and the end of
        // the pass replaces the file.
        DebugPrintf("%s: 読めません。\n", kSystemFileName);
        return 0;
    }
    // Everything is read into copies first, so a damaged file changes nothing
    // that did not check out.
    SystemDataRecord data = SystemData;
    // ReadSystemFile appends without looking for duplicates, so names already in memory stay in
    // front, and a second read would add the file's names again.
    std::vector<std::string> flags = sceneFlags;
    std::vector<std::string> prefixes = SeenCgPrefixes ? *SeenCgPrefixes : std::vector<std::string>{};
    ReadSystemFile(bytes, data, flags, prefixes);
    SystemData = data;
    sceneFlags = std::move(flags);
    if (SeenCgPrefixes) *SeenCgPrefixes = std::move(prefixes);
    if (bytes.size() < kSystemRecordSize) DebugPrintf("%s: 短すぎます。元の値のままです。\n", kSystemFileName);
    return 1;
}

int GuiScriptStateGroup::WriteSystemData() const {
    const std::string bytes = BuildSystemFile(SystemData, sceneFlags, SeenCgPrefixes);
    std::string error;
    if (host::WriteFileWhole(kSystemFileName, bytes.data(), bytes.size(), &error)) return 1;
    DebugPrintf("%s\n", error.c_str());
    return 0;
}
