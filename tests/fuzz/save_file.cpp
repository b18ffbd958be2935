// Save files: the input is the file of slot 1. Its header and thumbnail are
// read as the save and load dialog reads them, its record is checked against
// a compiled script of four pages, and it is loaded into the live state,
// which must happen exactly when the record checks out. A loaded file is
// written back from the state it made and checked again: the same record
// comes back (the writer keeps no messages).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/FuzzSupport.h"
#include "common/PlayerFiles.h"
#include "common/ScriptSupport.h"
#include "draw/surface/DibView.h"
#include "foundation/LittleEndian.h"
#include "script/GuiScriptStateGroup.h"
#include "script/HistoryList.h"
#include "script/SaveFile.h"
#include "script/SceneEntry.h"
#include "textscript/ScriptVariable.h"

namespace {

constexpr int kSlot = 1;

// The script the pages of the saves refer to: page breaks 1 to 4.
GuiScriptStateGroup& Script() {
    static GuiScriptStateGroup* script = [] {
        auto* s = new GuiScriptStateGroup;
        // Four one-character messages in CP932, as bytes that every build reads alike.
        s->Compile("\x88\xEA\r\n\r\n\x93\xF1\r\n\r\n\x8E\x4F\r\n\r\n\x8E\x6C\r\n\r\n", "start.txt");
        return s;
    }();
    return *script;
}

void FreshState() {
    fuzz::FreshScriptState();
    ResumePage = -1;
    for (SceneEntry* e : {&SceneDisplay, &SceneChl, &SceneBgm, &SceneSe1, &SceneSe2}) *e = SceneEntry{};
    static HistoryEntries history;
    history.clear();
    HistoryList = &history;
    CurrentScriptHost = &Script();
}

std::vector<std::pair<std::string, int32_t>> Snapshot() {
    std::vector<std::pair<std::string, int32_t>> out;
    for (ScriptVariable* v = VariableSnapshot.First(); v; v = ScriptVariableTable::Next(v))
        out.emplace_back(v->name, v->value);
    return out;
}

bool SameRecord(const SaveFileContents& a, const SaveFileContents& b) {
    if (std::strncmp(a.comment, b.comment, kSaveCommentSize) != 0 || a.page != b.page ||
        std::memcmp(&a.time, &b.time, sizeof a.time) != 0)
        return false;
    for (size_t i = 0; i < kSceneEntryCount; ++i)
        if (a.scene[i].kind != b.scene[i].kind || a.scene[i].Name() != b.scene[i].Name()) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietProcess();
    fuzz::WorkInTempDir();
    FreshState();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    fuzz::WriteFile(SaveFilePath(kSlot), bytes);

    uint8_t slotHeader[kSaveSlotHeaderSize];
    if (ReadSaveHeader(kSlot, slotHeader))
        FUZZ_CHECK(std::memchr(slotHeader + kSaveCommentOffset, '\0', kSaveCommentSize),
                   "a slot header whose comment does not end in its field");
    static uint8_t thumbnail[kSaveThumbnailSize];
    if (ReadSaveThumbnail(kSlot, thumbnail) && ReadLe32(thumbnail) != 0) {
        DibView view;
        FUZZ_CHECK(view.Attach(reinterpret_cast<const BITMAPINFO*>(thumbnail), kSaveThumbnailSize) == 1 &&
                       view.Width() == kThumbnailWidth && view.Height() == kThumbnailHeight && view.BitCount() == 32,
                   "a thumbnail that is not the 140 x 105 32-bit picture");
    }

    auto contents = std::make_unique<SaveFileContents>();
    const char* fault = ParseSaveFile(data, size, &Script(), *contents);
    std::string error;
    const int loaded = LoadSaveFile(kSlot, &error);
    FUZZ_CHECK(loaded == (fault ? 0 : 1), "the file loads (%d) though its record says '%s'", loaded,
               fault ? fault : "fine");
    if (!loaded) return 0;
    FUZZ_CHECK(ResumePage == (contents->page > 0 ? contents->page : -1), "resumes at page %d of a save of page %d",
               ResumePage, contents->page);

    auto header = std::make_unique<SaveFileHeader>();
    std::memcpy(header->comment, contents->comment, kSaveCommentSize);
    header->time = contents->time;
    header->page = contents->page;
    std::memcpy(header->thumbnail, data + kSaveThumbnailOffset, kSaveThumbnailSize);
    std::string written;
    FUZZ_CHECK(BuildSaveFile(*header, written), "a loaded save cannot be written back");
    auto again = std::make_unique<SaveFileContents>();
    const char* writtenFault = ParseSaveFile(written.data(), written.size(), &Script(), *again);
    FUZZ_CHECK(!writtenFault, "the save written back is refused: %s", writtenFault);
    FUZZ_CHECK(SameRecord(*contents, *again), "the save written back holds another record");
    FUZZ_CHECK(again->messages.empty() && again->variables == Snapshot(),
               "the save written back holds other messages or variables than the state");
    FUZZ_CHECK(std::memcmp(written.data() + kSaveThumbnailOffset, data + kSaveThumbnailOffset, kSaveThumbnailSize) == 0,
               "the save written back holds another thumbnail");
    return 0;
}
