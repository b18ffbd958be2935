#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What outlives every save slot: the slot saved last, the hero's names and
// which pages have been read. It lives in the system file with the scene
// flags and the seen picture prefixes, read when a pass of the game starts
// and written back when it ends.

constexpr int kPageCount = 16384;
// The last page's mark says the game has been completed.
constexpr int kCompletedPage = kPageCount - 1;
constexpr size_t kHeroNameSize = 64;  // with the terminating zero
constexpr int32_t kNoSaveSlot = -1;
// 0-based indexes of the save slots.
constexpr int32_t kSaveSlotCount = 99;

struct SystemDataRecord {
    int32_t LastSaveSlot;  // 0-based, kNoSaveSlot when none
    char HeroFamilyName[kHeroNameSize];
    char HeroGivenName[kHeroNameSize];
    // Bit n is byte n / 8, most significant bit first.
    uint8_t PageReadMap[kPageCount / 8];
};

// The record as the system file holds it: the slot (int32), the two names,
// the map.
constexpr size_t kSystemRecordSize = 4 + 2 * kHeroNameSize + kPageCount / 8;
static_assert(kSystemRecordSize == 2180);

extern SystemDataRecord SystemData;

// The system file, in the program directory.
constexpr const char* kSystemFileName = "save00.dat";
// Each name of the file's two lists is at most this long, without its terminator.
constexpr size_t kSystemListNameLimit = 31;

// The start-up's values: no slot saved, nothing read, the default names. The
// text layer is given the hero's names from here.
void ResetSystemData();

// Sets the page's bit; pages outside 0..kPageCount - 1 are ignored.
void MarkPageRead(int page);
// 1 when the page's bit is set; 0 for pages outside the map.
int IsPageRead(int page);
// 1 when SeenCgPrefixes holds the prefix, ASCII case ignored; 0 when it does
// not or when no list exists.
int IsCgSeen(const char* prefix);

// The bytes of a system file: the record, the scene flags, the seen prefixes,
// each list ended by an empty name. Names over kSystemListNameLimit bytes are
// left out: the file would hold what its reader skips.
std::string BuildSystemFile(const SystemDataRecord& data, const std::vector<std::string>& sceneFlags,
                            const std::vector<std::string>* seenPrefixes);

// Reads the bytes of a system file into data and the two lists. Only what
// checks out is taken: a record part shorter than the record leaves data as
// it is; a name without its terminator inside its field keeps the old name; a
// last slot outside kNoSaveSlot..kSaveSlotCount - 1 becomes kNoSaveSlot. Each
// list gets the names that end before the bytes do (names over
// kSystemListNameLimit bytes skipped), appended to what it holds.
void ReadSystemFile(std::string_view bytes, SystemDataRecord& data, std::vector<std::string>& sceneFlags,
                    std::vector<std::string>& seenPrefixes);
